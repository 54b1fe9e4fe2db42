#pragma once

#include <QString>

namespace qor {

// An edit that takes a guarded paste its own way (a data-aware edit puts its data set into
// editing first; a data-aware currency edit also writes the result into its column).
// CapturaClipBoard prefers this over the generic handling of line edits and spin boxes.
class PasteTarget
{
public:
    virtual ~PasteTarget() = default;
    // Replace the whole text of the edit by text, as a paste over a full selection would.
    virtual void colaSobreTudo(const QString &texto) = 0;
};

} // namespace qor
