#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

namespace vireo::host {

// The program's pictures: the glyphs of its actions (the image list imlMain, by index), the
// start-up picture with its outline and hot picture (the product picture is drawn: see
// ProductPicture).
class HostImages
{
public:
    enum Glyph {
        Cadastro, Exportacao, Fim, Dv, Calculadora, Net, Senha, Usuarios, Cep, ImportaCep, Config,
        Backup, Restauracao, Ajuda, Sobre, Confirma, Cancela, Inclui, Exclui, Fechar, Calcular, Transportar,
        GlyphCount
    };

    static QIcon icon(Glyph glyph);
    // Every glyph, in the order of Glyph.
    static QList<QIcon> all();

    static QImage splashPicture();
    static QImage splashMask();
    static QImage splashHotPicture();
};

} // namespace vireo::host
