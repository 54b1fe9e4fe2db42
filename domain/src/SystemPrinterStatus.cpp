/*
 * Answers from Qt's printer list on each call; a name that list lacks, or a printer in the Error
 * state, cannot be queried.
 */
#include "SystemPrinterStatus.h"

#include <QPrinterInfo>

namespace vireo::domain::VireoLib {

QString SystemPrinterStatus::currentPrinter() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool SystemPrinterStatus::canQuery(const QString &name) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    return !info.isNull() && info.state() != QPrinter::Error;
}

} // namespace vireo::domain::VireoLib
