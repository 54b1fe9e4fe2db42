/*
 * Connects the hooks of the error reporter and the backup code to message boxes. Where no widgets
 * can be shown, the text goes out as a warning instead.
 */
#include "qor/WidgetHandlers.h"

#include "qor/BackupFile.h"
#include "qor/ErrorReporter.h"

#include <QApplication>
#include <QMessageBox>

namespace qor {

namespace {

// Message boxes are widgets and need a QApplication; a plain QCoreApplication is not enough. Asked
// at each call, so the hooks may be installed before the application object exists.
bool haveWindows() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

void showError(const QString &title, const QString &text)
{
    if (!haveWindows()) {
        qWarning("%s", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

bool askForDisk(const QString &title, const QString &text)
{
    if (!haveWindows()) {
        // Nobody to ask: the run ends as if Cancel had been chosen.
        qWarning("%s", qPrintable(text));
        return false;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Closing the box without a choice counts as Cancel.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void installWidgetHandlers()
{
    ErrorReporter::setMessageBoxHook(showError);
    TBackupFile::setDiskPromptHook(askForDisk);
    TBackupFile::setEventPump([] { QCoreApplication::processEvents(); });
}

} // namespace qor
