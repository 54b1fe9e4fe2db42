#include "TTBIntf.h"

#include "TfrmTabCEP.h"

#include "kvx/KvxClassRegistry.h"

TTBIntf::TTBIntf() { setViewSlotCount(1); }

kvx::KvxViewForm *TTBIntf::GetView(int viewIndex, QWidget *parent)
{
    if (!parent)
        return nullptr;
    if (viewIndex != 1)
        invalidViewIndex();
    // Docked into the host's page, which frees it with the page.
    return new vireo::cep::TfrmTabCEP(nullptr, parent);
}

KVX_REGISTER_MODULE(TTBIntf);
