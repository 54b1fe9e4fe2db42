#include "qor/ErrorReporter.h"

#include <QApplication>
#include <QMessageBox>

namespace qor {

static ErrorReporter::BoxHook &boxHook()
{
    static ErrorReporter::BoxHook hook;
    return hook;
}

void ErrorReporter::setMessageBoxHook(BoxHook hook) { boxHook() = std::move(hook); }

void ErrorReporter::report(int code, const QString &text) const
{
    if (m_onError) {
        m_onError(code, text);
        return;
    }
    const QString title = QStringLiteral("Erro");
    if (boxHook()) {
        boxHook()(title, text);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // No widgets in this process (a command-line tool): the text goes to stderr.
        qWarning("%s", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

} // namespace qor
