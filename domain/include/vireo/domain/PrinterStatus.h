#pragma once

#include <QString>

namespace vireo::domain::VireoLib {

// What Impressora_Online asks the platform about printers; tests put a fake in its place.
class PrinterStatus
{
public:
    virtual ~PrinterStatus() = default;
    // The current printer's entry in the platform's printer list; empty when none is current.
    virtual QString currentPrinter() const = 0;
    // Whether the printer of that name can be opened and its details read.
    virtual bool canQuery(const QString &name) const = 0;
};

// The printers Impressora_Online asks; nullptr restores the system's own. Not owned.
void setPrinterStatus(PrinterStatus *status);

// True when the current printer exists and can be queried.
bool Impressora_Online();

} // namespace vireo::domain::VireoLib
