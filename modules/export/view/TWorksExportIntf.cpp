#include "TWorksExportIntf.h"

#include "TfrmWorksExports.h"

#include "kvx/KvxClassRegistry.h"

namespace vireo::exportacao {

TWorksExportIntf::TWorksExportIntf() { setViewSlotCount(1); }

kvx::KvxViewForm *TWorksExportIntf::GetView(int viewIndex, QWidget *parent)
{
    if (!parent)
        return nullptr;
    if (viewIndex != 1)
        invalidViewIndex();
    return new TfrmWorksExports(parent);
}

} // namespace vireo::exportacao

// Registered under its own name, which the host asks for.
using TWorksExportIntf = vireo::exportacao::TWorksExportIntf;
KVX_REGISTER_MODULE(TWorksExportIntf);
