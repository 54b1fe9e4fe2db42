/*
 * Checks the conversion of text to and from code pages 1252 and 850, and the replacement of
 * characters listed in TabelaTroca(). A row of that table pairs a byte of each code page with a
 * plain substitute. TrocaCaracteres works on text and TrocaCaracteresBytes on bytes; both take the
 * code page of the input and a flag that chooses the other code page's character (true) or the
 * plain substitute (false).
 */
#include "qor/CodePages.h"
#include "qor/TrocaCaracteres.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

using namespace qor;

namespace {

QByteArray bytes(std::initializer_list<unsigned char> b)
{
    QByteArray out;
    for (unsigned char c : b)
        out += char(c);
    return out;
}

} // namespace

TEST(CodePages, DecodeAndEncodeBothCodePages)
{
    const QString text = u"Ação São João § ª º ´ ¨"_s;
    bool ok = false;
    const QByteArray w = toWindows1252(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(w.left(4), bytes({'A', 0xE7, 0xE3, 'o'}));
    EXPECT_EQ(fromWindows1252(w), text);
    const QByteArray d = toCodePage850(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.left(4), bytes({'A', 0x87, 0xC6, 'o'}));
    EXPECT_EQ(fromCodePage850(d), text);
}

TEST(CodePages, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // The round trip works only when each of the 256 bytes decodes to a character of its own, so
    // bytes without an assigned character count too: 0x81 of code page 1252 becomes U+0081.
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
    EXPECT_EQ(toCodePage850(fromCodePage850(all)), all);
    EXPECT_EQ(fromWindows1252(bytes({0x80, 0x8E, 0x9F, 0x81})), u"\u20AC\u017D\u0178\u0081"_s);
    EXPECT_EQ(fromCodePage850(bytes({0x80, 0xB0, 0xFF})), u"Ç\u2591\u00A0"_s);
}

TEST(CodePages, UnrepresentableCharactersBecomeQuestionMarks)
{
    bool ok = true;
    EXPECT_EQ(toWindows1252(u"a\u0100b"_s, &ok), QByteArray("a?b"));
    EXPECT_FALSE(ok);
    // One mark for a character outside the basic plane.
    EXPECT_EQ(toWindows1252(QString::fromUcs4(U"x\U0001F600y"), &ok), QByteArray("x?y"));
    EXPECT_EQ(toCodePage850(u"€"_s, &ok), QByteArray("?"));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fitsWindows1252(u"€ção"_s));
    EXPECT_FALSE(fitsCodePage850(u"€"_s));
}

TEST(TrocaCaracteres, TableRowsAreTheSameCharacterInBothCodePages)
{
    const auto &tabela = TabelaTroca();
    std::set<unsigned char> dos;
    std::set<unsigned char> windows;
    for (size_t i = 0; i < tabela.size(); ++i) {
        const LinhaTroca &l = tabela[i];
        // insert() reports false for a byte already seen. A byte must occur once per column, or
        // converting a whole column and back, as BytesBothWays does, would be ambiguous.
        EXPECT_TRUE(dos.insert(l.dos).second) << "row " << i + 1;
        EXPECT_TRUE(windows.insert(l.windows).second) << "row " << i + 1;
        // Only the first 49 rows must hold the same letter on both sides; rows 56 and 57 pair
        // different signs.
        if (i < 49) {
            const char d = char(l.dos);
            const char w = char(l.windows);
            // For example, 0x87 decodes to ç, which decomposes into c and a combining cedilla; the
            // first part, c, is the expected substitute.
            const QString letra = fromCodePage850(QByteArrayView(&d, 1));
            EXPECT_EQ(letra, fromWindows1252(QByteArrayView(&w, 1))) << "row " << i + 1;
            // The replacement is the letter without its mark, in the same case.
            EXPECT_EQ(letra.normalized(QString::NormalizationForm_D).left(1), QString(QChar(char16_t(l.simples))))
                << "row " << i + 1;
        }
    }
}

TEST(TrocaCaracteres, PlainReplacementPerCodePage)
{
    struct Case
    {
        const char16_t *in;
        // The code page whose characters count as replaceable: the quotes are replaced under ctDOS
        // only, hence the two d'água cases.
        TCaracterSet set;
        const char16_t *out;
    } cases[] = {
        {u"Ação", TCaracterSet::ctWindows, u"Acao"},
        {u"ÁÉÍÓÚ àèìòù ÃÕ ÂÊÎÔÛ ÄËÏÖÜ ÇçÿñÑ", TCaracterSet::ctWindows, u"AEIOU aeiou AO AEIOU AEIOU CcynN"},
        {u"Nº 5, 1ª via, §2", TCaracterSet::ctWindows, u"N. 5, 1. via,  2"},
        {u"a~b^c`d´e¨f", TCaracterSet::ctWindows, u"a b c d e f"},
        {u"d'água \"x\"", TCaracterSet::ctWindows, u"d'agua \"x\""},
        {u"d'água \"x\"", TCaracterSet::ctDOS, u"d agua  x "},
        {u"€ Øx", TCaracterSet::ctWindows, u"€ Øx"},
    };
    // A substitute is one character, so the length stays the same; characters outside the table,
    // such as € and Ø, pass through.
    for (const Case &c : cases)
        EXPECT_EQ(TrocaCaracteres(QString::fromUtf16(c.in), c.set, false), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(TrocaCaracteres, ConvertMapsTheSignsThatDiffer)
{
    // Letters are the same letters in the other code page; the two signs of rows 56 and 57
    // are different characters.
    EXPECT_EQ(TrocaCaracteres(u"Ação ´¨ '\""_s, TCaracterSet::ctWindows, true),
              u"Ação '\" '\""_s);
    // Not the inverse of the call above: the quotes become ´¨, while the ´¨ already present stay,
    // so both pairs end up alike.
    EXPECT_EQ(TrocaCaracteres(u"Ação ´¨ '\""_s, TCaracterSet::ctDOS, true),
              u"Ação ´¨ ´¨"_s);
}

TEST(TrocaCaracteres, BytesBothWays)
{
    const QByteArray acao1252 = bytes({'A', 0xE7, 0xE3, 'o'});
    const QByteArray acao850 = bytes({'A', 0x87, 0xC6, 'o'});
    EXPECT_EQ(TrocaCaracteresBytes(acao1252, TCaracterSet::ctWindows, false), QByteArray("Acao"));
    EXPECT_EQ(TrocaCaracteresBytes(acao1252, TCaracterSet::ctWindows, true), acao850);
    EXPECT_EQ(TrocaCaracteresBytes(acao850, TCaracterSet::ctDOS, true), acao1252);
    EXPECT_EQ(TrocaCaracteresBytes(acao850, TCaracterSet::ctDOS, false), QByteArray("Acao"));
    EXPECT_EQ(TrocaCaracteresBytes(QByteArray("'\""), TCaracterSet::ctDOS, true), bytes({0xB4, 0xA8}));
    EXPECT_EQ(TrocaCaracteresBytes(QByteArray("'\""), TCaracterSet::ctDOS, false), QByteArray("  "));
    // Every row converts to the other column and back.
    QByteArray dos;
    QByteArray windows;
    for (const LinhaTroca &l : TabelaTroca()) {
        // Both strings grow in step, so position i of each comes from the same row and a whole
        // column can be compared at once.
        dos += char(l.dos);
        windows += char(l.windows);
    }
    EXPECT_EQ(TrocaCaracteresBytes(windows, TCaracterSet::ctWindows, true), dos);
    EXPECT_EQ(TrocaCaracteresBytes(dos, TCaracterSet::ctDOS, true), windows);
    // The input is not changed.
    QByteArray in = acao1252;
    TrocaCaracteresBytes(in, TCaracterSet::ctWindows, false);
    EXPECT_EQ(in, acao1252);
}
