#include "kvx/KvxGuard.h"

#include "kvx/KvxError.h"
#include "kvx/Messages.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/os/IniError.h"
#include "vireo/ui/UiMessages.h"

namespace kvx {

namespace {

// The platform's controls speak to the user through the framework's message windows (and so
// through a test's MessageRecorder) as soon as the framework is loaded.
[[maybe_unused]] const bool uiMessagesInstalled = [] {
    vireo::ui::UiMessages::setErrorHandler([](const QString &text) { ShowError(text); });
    vireo::ui::UiMessages::setConfirmHandler([](const QString &text) { return ShowConfirmation(text) == mrYes; });
    return true;
}();

} // namespace

void ShowException(const std::exception &error)
{
    if (dynamic_cast<const vireo::db::FbError *>(&error))
        ShowError(TrataErrosBDE(error));
    else if (const auto *e = dynamic_cast<const vireo::db::DataSetError *>(&error))
        ShowError(e->message());
    else if (const auto *e = dynamic_cast<const EKvxError *>(&error))
        ShowError(e->message());
    else if (const auto *e = dynamic_cast<const vireo::db::DbUsageError *>(&error))
        ShowError(e->message());
    else if (const auto *e = dynamic_cast<const vireo::os::IniError *>(&error))
        ShowError(e->message());
    else
        ShowError(QString::fromUtf8(error.what()));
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
