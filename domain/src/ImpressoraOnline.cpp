/*
 * Tells whether the current printer can be queried. The answer comes from the PrinterStatus set by
 * the program, or from the system's when none is set.
 */
#include "vireo/domain/PrinterStatus.h"

#include "SystemPrinterStatus.h"

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

namespace {

PrinterStatus *g_printerStatus = nullptr;

} // namespace

// The pointer is not owned: the object must outlive its use here, and null restores the system's
// status.
void setPrinterStatus(PrinterStatus *status) { g_printerStatus = status; }

bool Impressora_Online()
{
    static SystemPrinterStatus system;
    const PrinterStatus &printers = g_printerStatus ? *g_printerStatus : system;
    const QString entry = printers.currentPrinter();
    if (entry.isEmpty())
        return false;
    QString name = entry;
    // Keeps what follows the joint: "Laser on LPT1" gives "LPT1". An entry without a joint is used
    // whole.
    for (const QString &joint : {u" on "_s, u" em "_s}) {
        const qsizetype at = entry.indexOf(joint);
        if (at >= 0) {
            name = entry.mid(at + joint.size());
            break;
        }
    }
    return !name.isEmpty() && printers.canQuery(name);
}

} // namespace vireo::domain::VireoLib
