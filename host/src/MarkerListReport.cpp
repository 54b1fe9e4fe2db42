/*
 * Prints the list of available markers as a two-column table. The markers are written as HTML,
 * which a QTextDocument lays out and prints on the given device.
 */
#include "vireo/host/MarkerListReport.h"

#include <QPagedPaintDevice>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace vireo::host {

QString MarkerListReport::html(const std::vector<domain::Marcadores::Marcador> &markers)
{
    QString rows;
    for (const domain::Marcadores::Marcador &m : markers) {
        // Escaping keeps characters such as < visible as text. Both values go into one arg call,
        // so a "%2" inside a marker is not replaced in turn.
        rows += u"<tr><td style=\"font-family: monospace\">%1</td><td>%2</td></tr>\n"_s.arg(
            domain::Marcadores::texto(m.nome).toHtmlEscaped(), m.descricao.toHtmlEscaped());
    }
    return u"<html><body>\n<h3>Marcadores Disponíveis</h3>\n"
           u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\">\n"
           u"<thead><tr><th align=\"left\">Marcador</th><th align=\"left\">Descrição</th></tr></thead>\n"_s
           + rows + u"</table>\n</body></html>\n"_s;
}

void MarkerListReport::print(QPagedPaintDevice &device, const std::vector<domain::Marcadores::Marcador> &markers)
{
    QTextDocument document;
    document.setHtml(html(markers));
    document.print(&device);
}

} // namespace vireo::host
