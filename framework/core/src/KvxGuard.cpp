#include "kvx/KvxGuard.h"

#include "kvx/KvxError.h"
#include "kvx/Messages.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/os/IniError.h"

namespace kvx {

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
