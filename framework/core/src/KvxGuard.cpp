#include "kvx/KvxGuard.h"

#include "kvx/ErrorText.h"
#include "kvx/Messages.h"

#include "vireo/db/Abort.h"
#include "vireo/ui/UiMessages.h"

namespace kvx {

namespace {

// The platform's controls speak to the user through the framework's message windows (and so
// through a test's MessageRecorder) as soon as the framework is loaded, and their failures
// become text as the framework's own do.
[[maybe_unused]] const bool uiMessagesInstalled = [] {
    vireo::ui::UiMessages::setErrorHandler([](const QString &text) { ShowError(text); });
    vireo::ui::UiMessages::setConfirmHandler([](const QString &text) { return ShowConfirmation(text) == mrYes; });
    vireo::ui::UiMessages::setExceptionHandler([](const std::exception &error) { ShowException(error); });
    return true;
}();

} // namespace

void ShowException(const std::exception &error)
{
    const QString text = ErrorText(error);
    if (!text.isEmpty())
        ShowError(text);
}

bool RunGuarded(const std::function<void()> &operation)
{
    try {
        operation();
        return true;
    } catch (const vireo::db::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowException(e);
    }
    return false;
}

} // namespace kvx
