/*
 * Loads the program's icons and splash pictures from the Qt resources under /vireopref. Icons are
 * found by using the Glyph value as an index into a table of file names.
 */
#include "vireo/host/HostImages.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

// The order must match the Glyph values, since a name moved here would silently give another
// action's icon.
constexpr std::array<const char *, HostImages::GlyphCount> kGlyphFiles{
    "cadastro", "exportacao", "fim",   "dv",      "calculadora", "net",    "senha",   "usuarios",
    "cep",      "importacep", "config", "backup", "restauracao", "ajuda",  "sobre",   "confirma",
    "cancela",  "inclui",     "exclui", "fechar", "calcular",    "transportar"};

QImage picture(const char *name)
{
    return QImage(u":/vireopref/%1.png"_s.arg(QLatin1StringView(name)));
}

} // namespace

QIcon HostImages::icon(Glyph glyph)
{
    if (glyph < 0 || glyph >= GlyphCount)
        return QIcon();
    return QIcon(u":/vireopref/glyphs/%1.png"_s.arg(QLatin1StringView(kGlyphFiles[glyph])));
}

QList<QIcon> HostImages::all()
{
    QList<QIcon> icons;
    for (int i = 0; i < GlyphCount; ++i)
        icons << icon(Glyph(i));
    // The list position equals the Glyph value, so callers can use either as index.
    return icons;
}

QImage HostImages::splashPicture() { return picture("splash"); }
QImage HostImages::splashMask() { return picture("splash_mask"); }
QImage HostImages::splashHotPicture() { return picture("splash_hot"); }

} // namespace vireo::host
