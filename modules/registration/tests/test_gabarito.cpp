/*
 * Exercises PreencheGabarito, which fills the <#NAME> markers of an HTML template with the data of
 * a work, its owner and its certificate. The first tests go from the inside outwards: the text of
 * a single marker, then a line, then whole files on disk with their encoding, line ends and
 * failure messages. They need no database, because a helper builds the column values by hand and
 * the clock is fixed. The tests on RegistrationDatabase store an owner, then a work, then its
 * certificates, and check the path from those rows through SubstituiTags to the written copy.
 */
#include "RegistrationFixture.h"

#include "qor/CodePages.h"
#include "vireo/Error.h"
#include "vireo/domain/Marcadores.h"
#include "vireo/domain/Schema.h"
#include "vireo/registration/PreencheGabarito.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace {

// A fixed moment keeps HORA, DATA_ABREVIADA and DATA_EXTENSO independent of the day the tests run.
// The nonzero seconds matter: HORA must drop them (14:07), while a stored date with a time must
// print them (14:07:09).
const QDateTime kAgora(QDate(2007, 3, 5), QTime(14, 7, 9));

// Every column of the printing view, null unless given.
DadosDocumento dados(const QVariantMap &valores = {})
{
    // The nulls go in first and the given values replace them, since insert overwrites an existing
    // key. A case therefore names just the columns it needs, and the rest are known but empty,
    // which is different from an unknown name that prints "?".
    DadosDocumento d;
    for (const domain::ViewColumn &c : domain::Schema::colunasImpressao())
        d.colunas.insert(c.name, db::null());
    for (auto it = valores.begin(); it != valores.end(); ++it)
        d.colunas.insert(it.key(), it.value());
    return d;
}

// Reads raw bytes, with no text mode, so the tests can see line ends and encoding exactly. EXPECT
// is used because gtest's ASSERT macros need a function returning void; when the file does not
// open, the failure is recorded and the result is empty.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

// Creates the file or truncates an existing one, and writes the bytes unchanged. A failed ASSERT
// leaves this helper only, so the calling test goes on after it.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker name is written without its <# and > delimiters, because it goes straight to valor().
struct Caso
{
    const char16_t *marcador;
    QVariantMap valores;
    const char16_t *esperado;
};

} // namespace

TEST(Gabarito, EachKindOfMarkerHasItsRule)
{
    // Midnight stands for a date without a time: DATA_INICIO_OBRA prints this value as 05/03/2007
    // alone.
    const QDateTime marco5(QDate(2007, 3, 5), QTime(0, 0));
    // Values that fit no rule pass through unchanged: occupation code 9 has no text and prints
    // "9", and an identification of 4 digits gets neither the 14-digit mask nor the 11-digit one.
    // Missing dates and texts print empty, but missing areas print "0,00". AREA_TOTAL is 100 +
    // 1234.5 + 10 - 20.25 = 1324.25, with the 999 of the renovation left out. The lower-case
    // nome_obra finds the NOME_OBRA column, so case does not matter in that lookup.
    const std::vector<Caso> casos{
        {u"HORA", {}, u"14:07"},
        {u"DATA_ABREVIADA", {}, u"05/03/2007"},
        {u"DATA_EXTENSO", {}, u"05 de março de 2007"},
        {u"DATA_ALVARA_EXTENSO", {{u"DATA_ALVARA"_s, marco5}}, u"05 de março de 2007"},
        {u"DATA_ALVARA_EXTENSO", {}, u""},
        {u"DATA_HABITESE_EXTENSO", {{u"DATA_HABITESE"_s, QDateTime(QDate(2010, 12, 1), QTime(0, 0))}},
         u"01 de dezembro de 2010"},
        {u"CONSTR_NOVA_TIPO_OCUPACAO", {{u"CONSTR_NOVA_TIPO_OCUPACAO"_s, u"2"_s}}, u"RESIDENCIAL E COMERCIAL"},
        {u"REFORMA_TIPO_OCUPACAO", {{u"REFORMA_TIPO_OCUPACAO"_s, u"9"_s}}, u"9"},
        {u"DEMOLICAO_TIPO_CONSTRUCAO", {{u"DEMOLICAO_TIPO_CONSTRUCAO"_s, u"1"_s}}, u"MADEIRA"},
        {u"ACRESCIMO_TIPO_CONSTRUCAO", {{u"ACRESCIMO_TIPO_CONSTRUCAO"_s, u"2"_s}}, u"MISTA (ALVENARIA/MADEIRA)"},
        {u"TIPO_HABITESE", {{u"TIPO_HABITESE"_s, u"T"_s}}, u"TOTAL"},
        {u"TIPO_PROPRIETARIO", {{u"TIPO_PROPRIETARIO"_s, u"3"_s}}, u"CPF"},
        {u"TIPO_CONSTRUTOR", {{u"TIPO_CONSTRUTOR"_s, u"1"_s}}, u"CNPJ"},
        {u"IDENTIFICACAO_PROPRIETARIO", {{u"IDENTIFICACAO_PROPRIETARIO"_s, u"12345678000199"_s}}, u"12.345.678/0001-99"},
        {u"IDENT_CONSTRUTOR", {{u"IDENT_CONSTRUTOR"_s, u"12345678909"_s}}, u"123.456.789-09"},
        {u"IDENTIFICACAO_PREFEITURA", {{u"IDENTIFICACAO_PREFEITURA"_s, u"1234"_s}}, u"1234"},
        // Memos: pairs of blanks, every kind of line break, escaping first.
        {u"OBSERVACAO_OBRA", {{u"OBSERVACAO_OBRA"_s, u"linha 1\nlinha  2\r\nfim\r<i>"_s}},
         u"linha 1<BR>linha &nbsp2<BR>fim<BR>&lt;i&gt;"},
        {u"NOME_PROPRIETARIO", {{u"NOME_PROPRIETARIO"_s, u"<script>alert(\"x\")</script> & CIA"_s}},
         u"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; CIA"},
        // The renovation is part of the existing area: it does not count again.
        {u"AREA_TOTAL",
         {{u"AREA_EXISTENTE"_s, 100.0}, {u"CONSTR_NOVA_AREA"_s, 1234.5}, {u"ACRESCIMO_AREA"_s, 10.0},
          {u"DEMOLICAO_AREA"_s, 20.25}, {u"REFORMA_AREA"_s, 999.0}},
         u"1.324,25"},
        {u"AREA_TOTAL", {}, u"0,00"},
        {u"AREA_HABITESE", {{u"AREA_HABITESE"_s, 55.555}}, u"55,56"},
        {u"CONSTR_NOVA_AREA", {}, u"0,00"},
        {u"CEP_OBRA", {{u"CEP_OBRA"_s, u"01234567"_s}}, u"01234-567"},
        {u"CEP_PROPRIETARIO", {}, u""},
        {u"DATA_INICIO_OBRA", {{u"DATA_INICIO_OBRA"_s, marco5}}, u"05/03/2007"},
        {u"DATA_FIM_OBRA", {{u"DATA_FIM_OBRA"_s, kAgora}}, u"05/03/2007 14:07:09"},
        {u"NUMERO_UNIDADES", {{u"NUMERO_UNIDADES"_s, 3}}, u"3"},
        {u"NOME_OBRA", {}, u""},
        {u"nome_obra", {{u"NOME_OBRA"_s, u"GALPÃO"_s}}, u"GALPÃO"},
        {u"NOME_INEXISTENTE", {}, u"?"},
    };
    for (const Caso &c : casos) {
        // Each case gets its own filler, so no value leaks from one case into the next.
        const PreencheGabarito p(dados(c.valores), kAgora);
        EXPECT_EQ(p.valor(QString::fromUtf16(c.marcador)), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.marcador).toStdString();
    }
}

TEST(Gabarito, LinesWithSeveralEscapedOrUnterminatedMarkers)
{
    const PreencheGabarito p(dados({{u"NOME_OBRA"_s, u"CASA"_s}, {u"CEP_OBRA"_s, u"01234567"_s}}), kAgora);
    // A marker may be written with plain or with escaped brackets. An opening without its end
    // stays as text, even after a marker that was filled, and a lone &lt; without # is left alone.
    const std::vector<std::pair<QString, QString>> casos{
        {u"<p><#NOME_OBRA> e <#NOME_OBRA></p>"_s, u"<p>CASA e CASA</p>"_s},
        {u"<td>&lt;#NOME_OBRA&gt;</td>"_s, u"<td>CASA</td>"_s},
        {u"<#NOME_OBRA><#CEP_OBRA> <#NOME_INEXISTENTE>"_s, u"CASA01234-567 ?"_s},
        {u"<#NOME_OBRA> e <#NOME_OBRA sem fim"_s, u"CASA e <#NOME_OBRA sem fim"_s},
        {u"a &lt; b, sem marcador"_s, u"a &lt; b, sem marcador"_s},
    };
    for (const auto &[linha, esperada] : casos)
        EXPECT_EQ(p.substituiLinha(linha), esperada) << linha.toStdString();

    // A value that holds a marker is not filled again.
    const PreencheGabarito eco(dados({{u"NOME_OBRA"_s, u"<#NOME_OBRA>"_s}}), kAgora);
    // Escaping turns the value into &lt;#NOME_OBRA&gt;, which is itself an accepted marker form.
    // The scan must therefore continue after the inserted text; one that went back over its own
    // output would fill the same marker without end.
    EXPECT_EQ(eco.substituiLinha(u"<#NOME_OBRA>|<#NOME_OBRA>"_s), u"&lt;#NOME_OBRA&gt;|&lt;#NOME_OBRA&gt;"_s);
}

TEST(Gabarito, TheCopyKeepsTheTemplatesEncodingWithCrLfLines)
{
    vireo::test::TempDir dir;
    const PreencheGabarito p(dados({{u"NOME_PROPRIETARIO"_s, u"JOSÉ DA CONCEIÇÃO"_s}}), kAgora);

    // Windows-1252, mixed line ends, no end after the last line.
    const QString ansi = dir.path() + u"/Alvará.htm"_s;
    // The input holds CRLF, a lone LF and a lone CR, and each must count as one line break. The
    // last line has none, yet it gains CRLF in the copy.
    grava(ansi, qor::toWindows1252(u"<html>\r\n<p>Proprietário: <#NOME_PROPRIETARIO></p>\n<p>fim</p>\r<p>último</p>"_s));
    // The copy lies beside the template: its path is the whole template name, extension included,
    // plus ".Copy.htm".
    EXPECT_EQ(p.preenche(ansi), ansi + u".Copy.htm"_s);
    EXPECT_EQ(le(ansi + u".Copy.htm"_s),
              qor::toWindows1252(u"<html>\r\n<p>Proprietário: JOSÉ DA CONCEIÇÃO</p>\r\n<p>fim</p>\r\n<p>último</p>\r\n"_s));

    // UTF-8 by its byte-order mark (kept), or by its declaration.
    const QString bom = dir.path() + u"/bom.htm"_s;
    // A \x escape takes in all hex digits that follow it, so the character after one must not be
    // 0-9 or a-f in either case. Here "<" ends it.
    grava(bom, "\xEF\xBB\xBF<p><#NOME_PROPRIETARIO> \xC3\xA9</p>\n");
    p.preenche(bom);
    // The value must be written in the template's encoding too: É becomes C3 89 here, where the
    // Windows-1252 copy above holds a single byte.
    EXPECT_EQ(le(bom + u".Copy.htm"_s), "\xEF\xBB\xBF<p>JOS\xC3\x89 DA CONCEI\xC3\x87\xC3\x83O \xC3\xA9</p>\r\n");

    const QString meta = dir.path() + u"/meta.htm"_s;
    // There is no byte-order mark here, so only the charset declaration can select UTF-8.
    grava(meta, "<meta charset=\"UTF-8\">\n<p><#NOME_PROPRIETARIO></p>\n");
    p.preenche(meta);
    EXPECT_EQ(le(meta + u".Copy.htm"_s), "<meta charset=\"UTF-8\">\r\n<p>JOS\xC3\x89 DA CONCEI\xC3\x87\xC3\x83O</p>\r\n");

    // An earlier copy is replaced; a missing template is an error that writes nothing.
    grava(ansi + u".Copy.htm"_s, "antiga");
    // The copy is rewritten whole, so nothing of the earlier content may remain.
    p.preenche(ansi);
    EXPECT_FALSE(le(ansi + u".Copy.htm"_s).contains("antiga"));
    EXPECT_THROW(p.preenche(dir.path() + u"/falta.htm"_s), vireo::Error);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/falta.htm.Copy.htm"_s));
}

// A template that cannot be read or a copy that cannot be written says why in Portuguese, and
// what the clerk can do about it.
TEST(Gabarito, AFailureNamesTheFileAndItsReasonInPortuguese)
{
    vireo::test::TempDir dir;
    const PreencheGabarito p(dados({}), kAgora);
    const QString gabarito = dir.path() + u"/Alvara.htm"_s;
    grava(gabarito, "<p><#NOME_OBRA></p>\n");
    // Opening a folder for writing fails whatever rights the user has, so the failure does not
    // depend on how the tests are run.
    QDir().mkdir(gabarito + u".Copy.htm"_s); // where the copy goes, a folder
    // Returns an empty string when nothing is thrown, so a missing error shows up as a failed
    // comparison with the expected message.
    const auto mensagem = [&](const QString &arquivo) {
        try {
            p.preenche(arquivo);
        } catch (const vireo::Error &e) {
            return e.message();
        }
        return QString();
    };
    const QString pasta = QDir::toNativeSeparators(dir.path());
    EXPECT_EQ(mensagem(dir.path() + u"/falta.htm"_s),
              u"Não foi possível ler o gabarito %1: o arquivo não existe."_s.arg(
                  QDir::toNativeSeparators(dir.path() + u"/falta.htm"_s)));
    // The two paths go into a single arg() call, which replaces %1 and %2 together, so a path that
    // itself contains "%2" would not be expanded again.
    EXPECT_EQ(mensagem(gabarito),
              u"Não foi possível gravar o documento %1: é uma pasta, não um arquivo.\r"
              u"O documento é preparado na pasta do gabarito (%2): ela deve permitir gravação."_s.arg(
                  QDir::toNativeSeparators(gabarito + u".Copy.htm"_s), pasta));
}

TEST_F(RegistrationDatabase, DocumentDataComeFromThePrintingViewOfTheWorkAndCertificate)
{
    addOwner(u"12345678909"_s, {{u"NM_RESPONSAVEL"_s, u"JOSÉ DA CONCEIÇÃO"_s}});
    const int obra = addWork(u"12345678909"_s, {2007, 3, 5},
                             {{u"ID_ALVARA"_s, u"123/2007"_s},
                              {u"DT_ALVARA"_s, QDateTime(QDate(2007, 3, 5), QTime(0, 0))},
                              {u"VL_AREA_EXISTENTE"_s, 20.0},
                              {u"TX_OBS"_s, u"primeira\nsegunda"_s}});
    // Two certificates on the same work prove that the number passed to SubstituiTags picks the
    // row: 8/2007 must print 45,50, not the 30,00 of 7/2007.
    addCertificate(obra, u"7/2007"_s, 30.0);
    addCertificate(obra, u"8/2007"_s, 45.5);

    vireo::test::TempDir pasta;
    const QString gabarito = pasta.path() + u"/Alvara.htm"_s;
    // The template is plain ASCII with no mark or declaration of UTF-8, so the copy comes out in
    // Windows-1252 and is decoded that way below.
    grava(gabarito, "<p><#NOME_PROPRIETARIO> (<#IDENTIFICACAO_PROPRIETARIO>) <#NUMERO_ALVARA> "
                    "<#DATA_ALVARA_EXTENSO> <#AREA_TOTAL> <#NUMERO_HABITESE> <#AREA_HABITESE></p>\n"
                    "<p><#OBSERVACAO_OBRA></p>\n");
    const QString copia = SubstituiTags(db, gabarito, u"12345678909"_s, obra, u"8/2007"_s);
    EXPECT_EQ(qor::fromWindows1252(le(copia)),
              u"<p>JOSÉ DA CONCEIÇÃO (123.456.789-09) 123/2007 05 de março de 2007 100,00 8/2007 45,50</p>\r\n"
              u"<p>primeira<BR>segunda</p>\r\n"_s);

    // No such row: the columns print empty, the areas as zero, and unknown names still "?".
    const PreencheGabarito vazio(DadosDocumento::le(db, u"00000000000"_s, obra));
    EXPECT_EQ(vazio.substituiLinha(u"[<#NOME_PROPRIETARIO>][<#AREA_TOTAL>][<#NADA>]"_s), u"[][0,00][?]"_s);
}

TEST_F(RegistrationDatabase, AddressesFilledToEveryColumnsWidthPrintWhole)
{
    // Street, number and complement at their full widths (55, 10, 10) in every address that a
    // document joins into one marker.
    const QString rua = QString(54, u'R') + u'Z', numero = u"1234567890"_s, complemento = u"APTO 12345"_s;
    // Adds the three address columns once per suffix; the empty suffix gives the plain column
    // names. The map is taken by value, so the caller's other columns are kept and returned with
    // them.
    const auto cheio = [&](const QStringList &sufixos, QVariantMap m) {
        for (const QString &s : sufixos)
        {
            m.insert(u"NM_ENDERECO"_s + s, rua);
            m.insert(u"NU_ENDERECO"_s + s, numero);
            m.insert(u"COMPL_ENDERECO"_s + s, complemento);
        }
        return m;
    };
    addOwner(u"12345678909"_s, cheio({QString(), u"_CORR"_s}, {}));
    const int obra = addWork(u"12345678909"_s, {2026, 12, 1}, cheio({QString(), u"_SOL"_s}, {{u"ID_ALVARA"_s, u"9/2026"_s}}));
    addCertificate(obra, u"1/2026"_s);
    // An UPDATE adds no row, so this relies on PREFEITURA already having one. Without a WHERE it
    // changes whatever rows are there.
    db.executeCommitted(u"UPDATE PREFEITURA SET NM_ENDERECO = ?, NU_ENDERECO = ?, COMPL_ENDERECO = ?"_s,
                        {rua, numero, complemento});

    vireo::test::TempDir pasta;
    const QString gabarito = pasta.path() + u"/Habitese.htm"_s;
    grava(gabarito, "<#ENDERECO_PROPRIETARIO>|<#ENDERECO_CO_PROPRIETARIO>|<#ENDERECO_OBRA>|"
                    "<#ENDERECO_CONSTRUTOR>|<#ENDERECO_PREFEITURA>\n");
    const QString copia = SubstituiTags(db, gabarito, u"12345678909"_s, obra, u"1/2026"_s);
    // The joined text has 55 + 1 + 10 + 1 + 10 = 77 characters, so a narrower limit anywhere
    // between the tables and the copy would fail the comparison.
    const QString endereco = rua + u' ' + numero + u' ' + complemento;
    EXPECT_EQ(qor::fromWindows1252(le(copia)), QStringList(5, endereco).join(u'|') + u"\r\n"_s);
}

TEST_F(RegistrationDatabase, TheMarkerListOffersEveryMarkerTheFillerKnows)
{
    const std::vector<domain::Marcadores::Marcador> lista = domain::Marcadores::lista(db);
    // The list holds the columns of the printing view plus six further markers. A marker added to
    // the filler outside the view changes this count.
    ASSERT_EQ(lista.size(), domain::Schema::colunasImpressao().size() + 6);
    // Gives the index of a name, or the size of the list when it is absent.
    auto posicao = [&](const QString &nome) {
        return std::find_if(lista.begin(), lista.end(), [&](const auto &m) { return m.nome == nome; }) - lista.begin();
    };
    // The neighbours checked here follow name order, with markers such as HORA and AREA_TOTAL
    // placed among the columns instead of at the end.
    EXPECT_EQ(posicao(u"HORA"_s) + 1, posicao(u"IDENTIFICACAO_OBRA"_s));
    EXPECT_EQ(posicao(u"DATA_ALVARA_EXTENSO"_s) + 1, posicao(u"DATA_EXTENSO"_s));
    EXPECT_EQ(posicao(u"DATA_EXTENSO"_s) + 1, posicao(u"DATA_FIM_OBRA"_s));
    EXPECT_EQ(posicao(u"DATA_ABREVIADA"_s) + 1, posicao(u"DATA_ALVARA"_s));
    EXPECT_EQ(posicao(u"AREA_TOTAL"_s) + 1, posicao(u"BAIRRO_CONSTRUTOR"_s));
    EXPECT_EQ(lista.at(posicao(u"NOME_OBRA"_s)).descricao, u"Nome da obra"_s);
    EXPECT_LT(posicao(u"ACRESCIMO_AREA"_s), posicao(u"BAIRRO_OBRA"_s));

    // No owner or work is stored in this test. A known marker must still give an empty text or a
    // zero, so "?" can only mean a name that is offered but not understood.
    const PreencheGabarito p(DadosDocumento::le(db, u"00000000000"_s, 0), kAgora);
    for (const auto &m : lista)
        EXPECT_NE(p.valor(m.nome), u"?"_s) << m.nome.toStdString();
}

} // namespace vireo::registration::test

namespace vireo::registration::test {

TEST_F(RegistrationDatabase, TheSampleTemplatesUseOnlyMarkersTheFillerKnows)
{
    addOwner(u"12345678909"_s, {{u"NM_RESPONSAVEL"_s, u"JOSÉ DA CONCEIÇÃO"_s}});
    const int obra = addWork(u"12345678909"_s, {2007, 3, 5}, {{u"ID_ALVARA"_s, u"123/2007"_s}});
    addCertificate(obra, u"7/2007"_s);
    vireo::test::TempDir pasta;
    for (const QString &amostra : {u"Alvara_Padrao.htm"_s, u"Habitese_Padrao.htm"_s}) {
        // The sample is copied to a temporary folder first, because the filled copy is written
        // beside its template and would otherwise land among the samples.
        const QString gabarito = pasta.file(amostra);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(WORKSREG_TEMPLATES_DIR "/") + amostra, gabarito));
        // Decoding as UTF-8 is part of the check: the accented owner name below is found only if
        // the filled sample is in that encoding.
        const QString copia = QString::fromUtf8(le(SubstituiTags(db, gabarito, u"12345678909"_s, obra, u"7/2007"_s)));
        EXPECT_FALSE(copia.contains(u"<#"_s)) << amostra.toStdString();
        // This looks for the sign of an unknown marker anywhere in the page, so the samples may
        // not contain a question mark in their own text either.
        EXPECT_FALSE(copia.contains(u'?')) << amostra.toStdString();
        EXPECT_TRUE(copia.contains(u"JOSÉ DA CONCEIÇÃO"_s)) << amostra.toStdString();
    }
}

} // namespace vireo::registration::test
