#pragma once

#include "kvx/KvxModuleInterface.h"

// The interface class of the postal-code package: one view, the lookup.
class TTBIntf : public kvx::KvxModuleInterface
{
    Q_OBJECT

public:
    TTBIntf();

protected:
    kvx::KvxViewForm *GetView(int viewIndex, QWidget *parent) override;
};
