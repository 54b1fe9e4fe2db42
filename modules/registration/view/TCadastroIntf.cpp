/*
 * Registers the registration module and builds its one view, TfrmCadastro, for view code 1, once a
 * parent widget is given.
 */
#include "TCadastroIntf.h"

#include "TfrmCadastro.h"

#include "kvx/KvxClassRegistry.h"

KVX_REGISTER_MODULE(TCadastroIntf);

TCadastroIntf::TCadastroIntf(QObject *parent) : KvxModuleInterface(parent) { setViewSlotCount(1); }

kvx::KvxViewForm *TCadastroIntf::GetView(int viewIndex, QWidget *parent)
{
    if (!parent)
        return nullptr;
    if (viewIndex != 1)
        invalidViewIndex();
    return new TfrmCadastro(nullptr, parent);
}
