/*
 * Shows errors and questions through replaceable handlers, with message boxes as the fallback, and
 * runs operations so that a standard exception ends as a message and a false result. The handlers
 * are shared by the whole process, so one that is set stays until an empty one replaces it.
 */
#include "vireo/ui/UiMessages.h"

#include "vireo/Error.h"
#include "vireo/db/Abort.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

// Built on first use, so a handler can be set even while other files' statics are being
// initialised.
UiMessages::ErrorHandler &errorHandler()
{
    static UiMessages::ErrorHandler h;
    return h;
}

UiMessages::ConfirmHandler &confirmHandler()
{
    static UiMessages::ConfirmHandler h;
    return h;
}

UiMessages::ExceptionHandler &exceptionHandler()
{
    static UiMessages::ExceptionHandler h;
    return h;
}

} // namespace

void UiMessages::setErrorHandler(ErrorHandler handler) { errorHandler() = std::move(handler); }
void UiMessages::setConfirmHandler(ConfirmHandler handler) { confirmHandler() = std::move(handler); }
void UiMessages::setExceptionHandler(ExceptionHandler handler) { exceptionHandler() = std::move(handler); }

void UiMessages::error(const QString &text)
{
    if (errorHandler()) {
        errorHandler()(text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), u"Erro"_s, text);
}

bool UiMessages::confirm(const QString &text)
{
    if (confirmHandler())
        return confirmHandler()(text);
    return QMessageBox::question(QApplication::activeWindow(), u"Confirmação"_s, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// An abort gives false with nothing shown. An exception not derived from std::exception passes
// through to the caller.
bool UiMessages::guard(const std::function<void()> &operation)
{
    try {
        operation();
        return true;
    } catch (const db::Abort &) {
        return false;
    } catch (const std::exception &e) {
        if (exceptionHandler())
            exceptionHandler()(e);
        else
            error(vireo::messageOf(e));
    }
    return false;
}

} // namespace vireo::ui
