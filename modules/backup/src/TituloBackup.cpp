/*
 * Builds and parses the archive title that carries the owner, the database version and two
 * counters. monta() writes fixed-width fields followed by a marked tail, and interpreta() reads
 * them back, flagging which parts it found.
 */
#include "vireo/backup/TituloBackup.h"

#include "qor/Clipper.h"

using namespace Qt::StringLiterals;

namespace vireo::backup {

namespace {

constexpr int kCnpj = 14;
constexpr int kDepartamento = 55;

} // namespace

QString TituloBackup::monta(const QString &cnpj, const QString &departamento, std::int32_t versao, std::int32_t alvara,
                            std::int32_t habitese)
{
    // Padding and cutting to 14 and 55 characters keep the tail at a fixed offset, which
    // interpreta() relies on.
    return prefixo() + cnpj.leftJustified(kCnpj, u' ', true) + departamento.leftJustified(kDepartamento, u' ', true)
           + u" - B."_s + QString::number(versao) + u"#A"_s + QString::number(alvara)
           + u"#H"_s + QString::number(habitese);
}

std::optional<TituloBackup> TituloBackup::interpreta(const QString &titulo)
{
    if (!titulo.contains(u"Backup do VireoPref"_s))
        return std::nullopt;
    TituloBackup t;
    const qsizetype fimFixo = prefixo().size() + kCnpj + kDepartamento;
    qsizetype inicio = 0;
    if (titulo.size() > 90) {
        t.temPrefeitura = true;
        t.cnpj = titulo.mid(prefixo().size(), kCnpj);
        t.departamento = titulo.mid(prefixo().size() + kCnpj, kDepartamento).trimmed();
        // Whatever the department holds, the rest starts where its 55 characters end.
        if (titulo.mid(fimFixo, 5) == u" - B."_s)
            inicio = fimFixo;
    }
    // Starting after the fixed fields keeps a "B." inside the department from being taken for the
    // version mark.
    const qsizetype b = titulo.indexOf(u"B."_s, inicio);
    if (b < 0)
        return t;
    t.temVersao = true;
    const qsizetype a = titulo.indexOf(u"#A"_s, b + 2);
    if (a < 0) {
        t.versao = titulo.mid(b + 2);
        return t;
    }
    t.temNumeros = true;
    // For a tail " - B.12#A42#H17" the version is "12", and "42" and "17" go to Val.
    t.versao = titulo.mid(b + 2, a - b - 2);
    const qsizetype h = titulo.indexOf(u"#H"_s, a + 2);
    if (h < 0) {
        t.alvara = qor::Val(titulo.mid(a + 2));
    } else {
        t.alvara = qor::Val(titulo.mid(a + 2, h - a - 2));
        t.habitese = qor::Val(titulo.mid(h + 2));
    }
    return t;
}

} // namespace vireo::backup
