// The plug-in with updverify's message window (see ErrorBox.h).
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

extern "C" {

Q_DECL_EXPORT QCoreApplication *updverify_create_application(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}

Q_DECL_EXPORT void updverify_show_error_box(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, vireo::updverify::forDisplay(text), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // extern "C"

namespace {
// The signatures the program looks up.
[[maybe_unused]] constexpr vireo::updverify::CreateApplication kCreate = updverify_create_application;
[[maybe_unused]] constexpr vireo::updverify::ShowErrorBox kShow = updverify_show_error_box;
} // namespace
