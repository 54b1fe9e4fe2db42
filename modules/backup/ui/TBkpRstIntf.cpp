// The backup module's interface: view 1 copies the register, view 2 restores it, both in
// the same window.
#include "TfrmBkpRst.h"

#include "kvx/KvxClassRegistry.h"

class TBkpRstIntf : public kvx::KvxModuleInterface
{
public:
    TBkpRstIntf() { setViewSlotCount(2); }

protected:
    kvx::KvxViewForm *GetView(int viewIndex, QWidget *parent) override
    {
        if (!parent)
            return nullptr;
        if (viewIndex != TfrmBkpRst::Copia && viewIndex != TfrmBkpRst::Restauracao)
            invalidViewIndex();
        return new TfrmBkpRst(viewIndex, parent);
    }
};

KVX_REGISTER_MODULE(TBkpRstIntf);
