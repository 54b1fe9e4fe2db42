#pragma once

#include "kvx/KvxModuleInterface.h"

namespace vireo::exportacao {

// The export module's interface: one view, the export view, docked into the host's page.
class TWorksExportIntf : public kvx::KvxModuleInterface
{
public:
    TWorksExportIntf();

protected:
    kvx::KvxViewForm *GetView(int viewIndex, QWidget *parent) override;
};

} // namespace vireo::exportacao
