#pragma once

#include "vireo/domain/Marcadores.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace vireo::host {

// The printed list of the markers templates may hold: a title, then two columns, the marker
// and its description, one row a marker. The same layout goes to a printer or a PDF file.
class MarkerListReport
{
public:
    static QString html(const std::vector<domain::Marcadores::Marcador> &markers);
    static void print(QPagedPaintDevice &device, const std::vector<domain::Marcadores::Marcador> &markers);
};

} // namespace vireo::host
