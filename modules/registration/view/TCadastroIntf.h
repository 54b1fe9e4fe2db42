#pragma once

#include "kvx/KvxModuleInterface.h"

// The registration module's interface: one view, the registration view.
class TCadastroIntf : public kvx::KvxModuleInterface
{
    Q_OBJECT

public:
    explicit TCadastroIntf(QObject *parent = nullptr);

    // Public for the tests of the view codes.
    kvx::KvxViewForm *GetView(int viewIndex, QWidget *parent) override;
};
