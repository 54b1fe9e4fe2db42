#pragma once

#include "vireo/domain/PrinterStatus.h"

namespace vireo::domain::VireoLib {

// The platform's printers, through Qt's printer list.
class SystemPrinterStatus : public PrinterStatus
{
public:
    QString currentPrinter() const override;
    bool canQuery(const QString &name) const override;
};

} // namespace vireo::domain::VireoLib
