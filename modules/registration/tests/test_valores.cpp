/*
 * Checks the rules for area values and for the registration editors, as plain function calls
 * without widgets or a database. Typed text and stored values follow different rules: text is
 * completed and cut to two decimals, while a field's value is rounded. The remaining tests cover
 * which keys and clipboard contents are accepted, how owner numbers are masked, and what each
 * access level allows.
 */
#include "vireo/registration/RegrasCadastro.h"
#include "vireo/registration/Valores.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo::registration;

namespace {

// Extra digits are dropped, so "12.999" gives "12.99" and not "13.00". An empty text stays empty
// instead of turning into zero, and ",5" gets its second decimal but no leading zero.
TEST(FormataValor, TwoDecimalsCutNotRounded)
{
    const struct
    {
        QString entrada;
        QChar separador;
        QString saida;
    } casos[] = {
        {u"12"_s, u',', u"12,00"_s},     {u"12,"_s, u',', u"12,00"_s},      {u"12,3"_s, u',', u"12,30"_s},
        {u"12,5"_s, u',', u"12,50"_s},   {u"12,567"_s, u',', u"12,56"_s},   {u""_s, u',', u""_s},
        {u"0"_s, u',', u"0,00"_s},       {u",5"_s, u',', u",50"_s},
        // With "." as separator the suffix uses it, or "12,00" would read back as 1200.
        {u"12"_s, u'.', u"12.00"_s},     {u"12.999"_s, u'.', u"12.99"_s},   {u"12."_s, u'.', u"12.00"_s},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Valores::FormataValor(c.entrada, c.separador), c.saida) << c.entrada.toStdString();
}

TEST(FormataValor, ReadsBackAsTheValueTypedWithEitherSeparator)
{
    for (const QChar sep : {u',', u'.'}) {
        vireo::db::FormatSettings f;
        f.decimalSeparator = sep;
        // Grouping takes whichever character the decimals do not use, so the two never coincide.
        f.thousandSeparator = sep == u',' ? u'.' : u',';
        EXPECT_DOUBLE_EQ(Valores::TextToValue(Valores::FormataValor(u"12"_s, sep), f), 12.0);
    }
}

// The whole text must be a number: "12,5x" gives 0, not 12.5, though spaces around a number are
// allowed.
TEST(TextToValue, NumbersAndZeroForAnythingElse)
{
    const vireo::db::FormatSettings f; // "," decimals
    EXPECT_DOUBLE_EQ(Valores::TextToValue(u"12,5"_s, f), 12.5);
    EXPECT_DOUBLE_EQ(Valores::TextToValue(u" 80 "_s, f), 80.0);
    EXPECT_DOUBLE_EQ(Valores::TextToValue(u"abc"_s, f), 0.0);
    EXPECT_DOUBLE_EQ(Valores::TextToValue(u""_s, f), 0.0);
    EXPECT_DOUBLE_EQ(Valores::TextToValue(u"12,5x"_s, f), 0.0);
}

// Unlike typed text, a field's value is rounded: 1234.567 ends in ,57 where FormataValor would cut
// to ,56. No grouping mark is added.
TEST(FormataCampoFloat, NullIsZeroAndValuesRoundToTwoDecimals)
{
    EXPECT_EQ(Valores::FormataCampoFloat(QVariant(), u','), u"0,00"_s);
    EXPECT_EQ(Valores::FormataCampoFloat(12.0, u','), u"12,00"_s);
    EXPECT_EQ(Valores::FormataCampoFloat(12.5, u','), u"12,50"_s);
    EXPECT_EQ(Valores::FormataCampoFloat(2.345, u','), u"2,35"_s); // rounded half up on its decimal text
    EXPECT_EQ(Valores::FormataCampoFloat(1234.567, u'.'), u"1234.57"_s);
}

TEST(AreaEditor, KeysAndClipboard)
{
    // The separator is accepted once; "12,5" refuses a second one but still takes digits.
    EXPECT_TRUE(Valores::AceitaTeclaArea(u"12"_s, u',', u','));
    EXPECT_FALSE(Valores::AceitaTeclaArea(u"12,5"_s, u',', u','));
    EXPECT_TRUE(Valores::AceitaTeclaArea(u"12,5"_s, u'3', u','));

    const vireo::db::FormatSettings f;
    // Only a nonzero number is pasted. Zero and an empty clipboard are left alone, while other
    // text is reported as Descarta, on which TAreaEdit clears the clipboard.
    EXPECT_EQ(Valores::AvaliaClipboardArea(u"45,5"_s, f), Valores::AreaDoClipboard::Cola);
    EXPECT_EQ(Valores::AvaliaClipboardArea(u"0"_s, f), Valores::AreaDoClipboard::Ignora);
    EXPECT_EQ(Valores::AvaliaClipboardArea(u""_s, f), Valores::AreaDoClipboard::Ignora);
    EXPECT_EQ(Valores::AvaliaClipboardArea(u"RUA X"_s, f), Valores::AreaDoClipboard::Descarta);
}

TEST(RegrasCadastro, KeyFiltersOfCepAndTelephoneEditors)
{
    // Backspace arrives as a character too, so a filter that refused it would stop the user from
    // erasing.
    for (const QChar c : u"0123456789\b"_s) {
        EXPECT_TRUE(RegrasCadastro::AceitaTeclaCep(c));
        EXPECT_TRUE(RegrasCadastro::AceitaTeclaTelefone(c));
    }
    // Only the telephone takes brackets and the hyphen.
    for (const QChar c : u"()-"_s) {
        EXPECT_FALSE(RegrasCadastro::AceitaTeclaCep(c));
        EXPECT_TRUE(RegrasCadastro::AceitaTeclaTelefone(c));
    }
    for (const QChar c : u"a .,/+"_s) {
        EXPECT_FALSE(RegrasCadastro::AceitaTeclaCep(c));
        EXPECT_FALSE(RegrasCadastro::AceitaTeclaTelefone(c));
    }
}

TEST(RegrasCadastro, OwnerNumberAndKindAsTheListDrawsThem)
{
    // The mask follows the length: 14 digits get the CNPJ form and 11 the CPF form.
    EXPECT_EQ(RegrasCadastro::FormataCnpjCpf(u"12345678000199"_s), u"12.345.678/0001-99"_s);
    EXPECT_EQ(RegrasCadastro::FormataCnpjCpf(u"12345678901"_s), u"123.456.789-01"_s);
    EXPECT_EQ(RegrasCadastro::TipoCnpjCpf(u"1"_s), u"CNPJ"_s);
    EXPECT_EQ(RegrasCadastro::TipoCnpjCpf(u"3"_s), u"CPF"_s);
    // A missing kind counts as CPF.
    EXPECT_EQ(RegrasCadastro::TipoCnpjCpf(QString()), u"CPF"_s);
}

// Editing starts at level 2 and the audit columns at level 3. The colour depends on the level and
// on the flag, and level 0 has none.
TEST(RegrasCadastro, ColoursAndRightsByAccessLevel)
{
    EXPECT_FALSE(RegrasCadastro::PodeEditar(1));
    EXPECT_TRUE(RegrasCadastro::PodeEditar(2));
    EXPECT_FALSE(RegrasCadastro::ColunasAuditoriaLiberadas(2));
    EXPECT_TRUE(RegrasCadastro::ColunasAuditoriaLiberadas(3));
    EXPECT_EQ(RegrasCadastro::CorDoPainel(1, true), 0x375938u);
    EXPECT_EQ(RegrasCadastro::CorDoPainel(2, true), 0xB1CA93u);
    EXPECT_EQ(RegrasCadastro::CorDoPainel(3, true), 0xD7CE66u);
    EXPECT_EQ(RegrasCadastro::CorDoPainel(1, false), 0x942730u);
    EXPECT_EQ(RegrasCadastro::CorDoPainel(2, false), 0xB66369u);
    EXPECT_EQ(RegrasCadastro::CorDoPainel(3, false), 0x874777u);
    EXPECT_FALSE(RegrasCadastro::CorDoPainel(0, true));
}

TEST(RegrasCadastro, ClipboardCepOnEntry)
{
    // The first text is the clipboard's and the second the one already in the editor; a CEP equal
    // to the present one brings nothing new.
    EXPECT_TRUE(RegrasCadastro::ClipboardTrazCep(u"83005000"_s, u"01234567"_s));
    EXPECT_FALSE(RegrasCadastro::ClipboardTrazCep(u"01234567"_s, u"01234567"_s));
    EXPECT_FALSE(RegrasCadastro::ClipboardTrazCep(u"0"_s, QString()));
    EXPECT_FALSE(RegrasCadastro::ClipboardTrazCep(u"RUA"_s, QString()));
    EXPECT_FALSE(RegrasCadastro::ClipboardTrazCep(QString(), QString()));
}

} // namespace
