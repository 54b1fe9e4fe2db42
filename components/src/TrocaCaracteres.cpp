#include "qor/TrocaCaracteres.h"

#include "qor/CodePages.h"

#include <QHash>

namespace qor {

const std::array<LinhaTroca, 57> &TabelaTroca()
{
    static constexpr std::array<LinhaTroca, 57> tabela = {{
        {0xB5, 0xC1, 'A'}, // Á
        {0xB7, 0xC0, 'A'}, // À
        {0xC7, 0xC3, 'A'}, // Ã
        {0xB6, 0xC2, 'A'}, // Â
        {0x8E, 0xC4, 'A'}, // Ä
        {0xA0, 0xE1, 'a'}, // á
        {0x85, 0xE0, 'a'}, // à
        {0xC6, 0xE3, 'a'}, // ã
        {0x83, 0xE2, 'a'}, // â
        {0x84, 0xE4, 'a'}, // ä
        {0x90, 0xC9, 'E'}, // É
        {0xD4, 0xC8, 'E'}, // È
        {0xD2, 0xCA, 'E'}, // Ê
        {0xD3, 0xCB, 'E'}, // Ë
        {0x82, 0xE9, 'e'}, // é
        {0x8A, 0xE8, 'e'}, // è
        {0x88, 0xEA, 'e'}, // ê
        {0x89, 0xEB, 'e'}, // ë
        {0xD6, 0xCD, 'I'}, // Í
        {0xDE, 0xCC, 'I'}, // Ì
        {0xD7, 0xCE, 'I'}, // Î
        {0xD8, 0xCF, 'I'}, // Ï
        {0xA1, 0xED, 'i'}, // í
        {0x8D, 0xEC, 'i'}, // ì
        {0x8C, 0xEE, 'i'}, // î
        {0x8B, 0xEF, 'i'}, // ï
        {0xE0, 0xD3, 'O'}, // Ó
        {0xE3, 0xD2, 'O'}, // Ò
        {0xE5, 0xD5, 'O'}, // Õ
        {0xE2, 0xD4, 'O'}, // Ô
        {0x99, 0xD6, 'O'}, // Ö
        {0xA2, 0xF3, 'o'}, // ó
        {0x95, 0xF2, 'o'}, // ò
        {0xE4, 0xF5, 'o'}, // õ
        {0x93, 0xF4, 'o'}, // ô
        {0x94, 0xF6, 'o'}, // ö
        {0xE9, 0xDA, 'U'}, // Ú
        {0xEB, 0xD9, 'U'}, // Ù
        {0xEA, 0xDB, 'U'}, // Û
        {0x9A, 0xDC, 'U'}, // Ü
        {0xA3, 0xFA, 'u'}, // ú
        {0x97, 0xF9, 'u'}, // ù
        {0x96, 0xFB, 'u'}, // û
        {0x81, 0xFC, 'u'}, // ü
        {0x80, 0xC7, 'C'}, // Ç
        {0x87, 0xE7, 'c'}, // ç
        {0x98, 0xFF, 'y'}, // ÿ
        {0xA4, 0xF1, 'n'}, // ñ
        {0xA5, 0xD1, 'N'}, // Ñ
        {0xF5, 0xA7, ' '}, // §
        {0xA6, 0xAA, '.'}, // ª
        {0xA7, 0xBA, '.'}, // º
        {0x7E, 0x7E, ' '}, // ~
        {0x5E, 0x5E, ' '}, // ^
        {0x60, 0x60, ' '}, // grave accent
        {0x27, 0xB4, ' '}, // apostrophe (850), acute accent (1252)
        {0x22, 0xA8, ' '}, // double quote (850), diaeresis (1252)
    }};
    return tabela;
}

namespace {

// Per code page of the input: the row of each character, found by byte or by character.
struct Indice
{
    std::array<int, 256> porByte;
    QHash<char16_t, int> porCaractere;
};

Indice montaIndice(TCaracterSet set)
{
    Indice ix;
    ix.porByte.fill(-1);
    const auto &tabela = TabelaTroca();
    for (int i = 0; i < int(tabela.size()); ++i) {
        const unsigned char b = set == TCaracterSet::ctDOS ? tabela[size_t(i)].dos : tabela[size_t(i)].windows;
        ix.porByte[b] = i;
        const char c = char(b);
        const QString u = set == TCaracterSet::ctDOS ? fromCodePage850(QByteArrayView(&c, 1))
                                                     : fromWindows1252(QByteArrayView(&c, 1));
        ix.porCaractere.insert(u[0].unicode(), i);
    }
    return ix;
}

const Indice &indice(TCaracterSet set)
{
    static const Indice dos = montaIndice(TCaracterSet::ctDOS);
    static const Indice windows = montaIndice(TCaracterSet::ctWindows);
    return set == TCaracterSet::ctDOS ? dos : windows;
}

} // namespace

QByteArray TrocaCaracteresBytes(const QByteArray &texto, TCaracterSet set, bool converte)
{
    const Indice &ix = indice(set);
    const auto &tabela = TabelaTroca();
    QByteArray out = texto;
    for (char &b : out) {
        const int row = ix.porByte[static_cast<unsigned char>(b)];
        if (row < 0)
            continue;
        const LinhaTroca &l = tabela[size_t(row)];
        if (!converte)
            b = l.simples;
        else
            b = char(set == TCaracterSet::ctDOS ? l.windows : l.dos);
    }
    return out;
}

QString TrocaCaracteres(const QString &texto, TCaracterSet set, bool converte)
{
    const Indice &ix = indice(set);
    const auto &tabela = TabelaTroca();
    QString out = texto;
    for (QChar &c : out) {
        const auto it = ix.porCaractere.constFind(c.unicode());
        if (it == ix.porCaractere.constEnd())
            continue;
        const LinhaTroca &l = tabela[size_t(*it)];
        if (!converte) {
            c = QChar(char16_t(l.simples));
        } else {
            const char b = char(set == TCaracterSet::ctDOS ? l.windows : l.dos);
            const QByteArrayView one(&b, 1);
            c = (set == TCaracterSet::ctDOS ? fromWindows1252(one) : fromCodePage850(one))[0];
        }
    }
    return out;
}

} // namespace qor
