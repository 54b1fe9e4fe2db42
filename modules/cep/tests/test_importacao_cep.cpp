// The postal-table import on a real database and real files: the layout, the encodings, bad
// lines, replace or merge, and all or nothing.
#include "CepFixture.h"

#include "vireo/cep/ErroImportacao.h"
#include "vireo/cep/ImportacaoCep.h"

using namespace vireo;
using namespace vireo::cep;
using namespace vireo::cep::test;
using namespace Qt::StringLiterals;

namespace {

// A fixed day passed to the importer, so the stored date can be compared with the literal
// 22/12/2026 whatever day the tests run.
const QDate kDia(2026, 12, 22);

// Runs the importer inside the test process, on files written from byte literals, and reads the
// tables back to compare them with the returned result.
class Importacao : public CepDatabase
{
protected:
    // Each call writes cep.txt and uses a new importer, so no state passes from one import to the
    // next except through the database. The name cep.txt matters: it is expected again in the
    // refusals.
    ImportacaoCep::Resultado importa(const QByteArray &conteudo, ImportacaoCep::Opcoes opcoes = {},
                                     const QByteArray &municipios = {})
    {
        ImportacaoCep imp(db);
        imp.setData(kDia);
        // Without municipality bytes no second file is written and the importer gets a null path;
        // the municipalities can then come only from a section inside cep.txt.
        const QString m = municipios.isEmpty() ? QString() : arquivo(u"municipios.txt"_s, municipios);
        return imp.importa(arquivo(u"cep.txt"_s, conteudo), m, opcoes);
    }
    // A table name cannot be a bound parameter, so it is joined into the statement; callers pass
    // literals only.
    int total(const char *tabela) { return db.scalar(u"SELECT COUNT(*) FROM "_s + QLatin1StringView(tabela)).toInt(); }
    db::Row cep(const QString &codigo)
    {
        const auto r = db.queryAll(u"SELECT NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, ID_MUNI_PREV, "
                                   u"ID_PAF FROM TAB_CEP WHERE NU_CEP = ?"_s,
                                   {codigo});
        // A code that is not in the table gives an empty row, which the tests use to check for
        // absence. In a row that was found, index 2 is the street, following the column order of
        // the SELECT.
        return r.empty() ? db::Row() : r.front();
    }
};

} // namespace

TEST_F(Importacao, AUtf8FileWithHeaderAndMunicipalitySectionIsLoadedAndDated)
{
    // One file mixes a byte order mark, a header, CRLF and LF endings, a blank line and a
    // [TAB_MUNI] section with its own header. The second record also has padded fields and a
    // hyphen in the code: " 84010-010 " must be stored as 84010010.
    const QByteArray texto = "\xEF\xBB\xBFNU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF\r\n"
                             "84010000;RUA;BALDUÍNO TAQUES;CENTRO;PR;41199;41003\r\n"
                             "\r\n"
                             " 84010-010 ; AVENIDA ; VICENTE MACHADO ;  ; PR ; 41199 ; \r\n"
                             "[TAB_MUNI]\n"
                             "ID_MUNIC;NM_MUNIC\n"
                             "411990;PONTA GROSSA\n";
    const ImportacaoCep::Resultado r = importa(texto, {});
    EXPECT_TRUE(r.gravado);
    EXPECT_TRUE(r.recusas.empty());
    EXPECT_EQ(r.codificacao, u"UTF-8"_s);
    // Neither the headers nor the blank line count as records or as refusals.
    EXPECT_EQ(r.ceps, 2);
    EXPECT_EQ(r.municipios, 1);
    EXPECT_EQ(cep(u"84010000"_s), (db::Row{u"84010000"_s, u"RUA"_s, u"BALDUÍNO TAQUES"_s, u"CENTRO"_s, u"PR"_s,
                                         u"41199"_s, u"41003"_s}));
    // Trimmed fields; an empty one is NULL.
    EXPECT_EQ(cep(u"84010010"_s), (db::Row{u"84010010"_s, u"AVENIDA"_s, u"VICENTE MACHADO"_s, db::null(), u"PR"_s,
                                         u"41199"_s, db::null()}));
    EXPECT_EQ(db.scalar(u"SELECT NM_MUNIC FROM TAB_MUNI WHERE ID_MUNIC = '411990'"_s).toString(), u"PONTA GROSSA"_s);
    // Merged: the table's other rows stay.
    EXPECT_EQ(total("TAB_CEP"), int(linhas().size()) + 2);
    // The fixture's three municipalities plus PONTA GROSSA.
    EXPECT_EQ(total("TAB_MUNI"), 4);
    EXPECT_EQ(dtAtuCep(), u"22/12/2026"_s);
}

TEST_F(Importacao, ALatin1FileIsRecognisedWithTheCodePageQuotes)
{
    // "JOSÉ" and an en dash as a Windows editor writes them.
    const QByteArray texto = "84020000;RUA;Jos\xE9 Bonif\xE1" "cio \x96 Trecho;UVARANAS;PR;41199;\n";
    const ImportacaoCep::Resultado r = importa(texto, {}, "411990;PONTA GROSSA\n");
    ASSERT_TRUE(r.gravado) << (r.recusas.empty() ? std::string() : r.recusas[0].motivo.toStdString());
    // Byte 0x96 is an en dash in Windows-1252 but a control character in strict ISO 8859-1. The
    // result still says Latin-1, while the street checked below must hold the dash.
    EXPECT_EQ(r.codificacao, u"Latin-1"_s);
    // The street is kept in upper case, as the lookup searches it.
    EXPECT_EQ(cep(u"84020000"_s).at(2).toString(), u"JOSÉ BONIFÁCIO – TRECHO"_s);
}

TEST_F(Importacao, ABadLineIsReportedWithItsNumberAndNothingChanges)
{
    // A date stored beforehand lets the test tell an untouched value from one that was never
    // written.
    db.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('DT_ATU_CEP', '01/02/2024')"_s);
    // Comes first in the file, so the line under test is number 2. It also supplies the code
    // 84010000 that the duplicate case repeats.
    const QByteArray boa = "84010000;RUA;BALDUINO TAQUES;CENTRO;PR;41199;41003\n";
    // Each line breaks one rule, so a single reason is expected. The street of 71 characters is
    // one over the limit of 70, and in the case with two unusual characters the refusal names only
    // U+2603, so the euro sign before it is accepted.
    const struct
    {
        QByteArray linha;
        QString motivo;
    } casos[] = {
        {"8401000;RUA;X;CENTRO;PR;41199;41003", u"CEP \"8401000\" não tem 8 dígitos"_s},
        {"8401000A;RUA;X;CENTRO;PR;41199;41003", u"CEP \"8401000A\" não tem 8 dígitos"_s},
        {"84010001;RUA;X;CENTRO;PR;41199", u"esperados 7 campos separados por \";\", encontrados 6"_s},
        {"84010001;RUA;X;CENTRO;PR;41199;41003;", u"esperados 7 campos separados por \";\", encontrados 8"_s},
        {"84010001;RUA;" + QByteArray(71, 'X') + ";CENTRO;PR;41199;41003",
         u"TE_DESCRICAO_CEP com 71 caracteres (máximo 70)"_s},
        {"84010001;RUA;X;CENTRO;XX;41199;41003", u"UF desconhecida: XX"_s},
        {"84010001;RUA;X;CENTRO;;41199;41003", u"SG_UF não informado"_s},
        {"84010001;RUA;X;CENTRO;PR;;41003", u"ID_MUNI_PREV não informado"_s},
        {"84010001;RUA;X \xE2\x82\xAC \xE2\x98\x83;CENTRO;PR;41199;41003",
         u"TE_DESCRICAO_CEP com um caractere que o banco não aceita (U+2603)"_s},
        {"84010000;RUA;OUTRA;CENTRO;PR;41199;41003", u"CEP 84010000 repetido no arquivo"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        // A valid line follows the bad one as well, so the unchanged row count shows that records
        // on both sides of an error are held back.
        const ImportacaoCep::Resultado r = importa(boa + c.linha + "\n" + "84010020;RUA;Y;CENTRO;PR;41199;\n");
        EXPECT_FALSE(r.gravado);
        ASSERT_EQ(r.recusas.size(), 1u);
        EXPECT_EQ(r.recusas[0].linha, 2);
        EXPECT_EQ(r.recusas[0].arquivo, u"cep.txt"_s);
        EXPECT_EQ(r.recusas[0].motivo, c.motivo);
        // Checked in every round: a case that wrote rows would fail here and also spoil the
        // starting point of the next one.
        EXPECT_EQ(total("TAB_CEP"), int(linhas().size()));
        EXPECT_EQ(dtAtuCep(), u"01/02/2024"_s);
    }
}

TEST_F(Importacao, IgnoringErrorsSkipsTheBadLinesAndLoadsTheRest)
{
    const QByteArray texto = "84010000;RUA;A;CENTRO;PR;41199;\n"
                             "8401;RUA;B;CENTRO;PR;41199;\n"
                             "84010020;RUA;C;CENTRO;ZZ;41199;\n"
                             "84010030;RUA;D;CENTRO;PR;41199;\n";
    const ImportacaoCep::Resultado r = importa(texto, {.substituir = false, .ignorarErros = true});
    EXPECT_TRUE(r.gravado);
    EXPECT_EQ(r.ceps, 2);
    // Skipped lines are still returned with their numbers in the file, although the import itself
    // succeeds.
    ASSERT_EQ(r.recusas.size(), 2u);
    EXPECT_EQ(r.recusas[0].linha, 2);
    EXPECT_EQ(r.recusas[1].linha, 3);
    EXPECT_FALSE(cep(u"84010000"_s).empty());
    EXPECT_FALSE(cep(u"84010030"_s).empty());
    EXPECT_TRUE(cep(u"84010020"_s).empty());
    // A load with skipped lines still moves the table's date.
    EXPECT_EQ(dtAtuCep(), u"22/12/2026"_s);
}

TEST_F(Importacao, MergingUpdatesAndAddsReplacingEmptiesFirst)
{
    // This marker row shows the difference between the two modes: a merge keeps it and a replace
    // deletes it.
    db.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('AMOSTRA_TAB_CEP', 'amostra')"_s);
    // 83005000 is already in the fixture and 84010000 is not, so a merge updates one row and adds
    // one. That is why the total grows by 1 and not by 2.
    const QByteArray texto = "83005000;RUA;QUINZE DE NOVEMBRO;CENTRO;PR;41250;41001\n"
                             "84010000;RUA;NOVA;CENTRO;PR;41199;\n";
    ASSERT_TRUE(importa(texto).gravado);
    EXPECT_EQ(total("TAB_CEP"), int(linhas().size()) + 1);
    EXPECT_EQ(cep(u"83005000"_s).at(2).toString(), u"QUINZE DE NOVEMBRO"_s);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM VIREO_INI WHERE ID_ITEM = 'AMOSTRA_TAB_CEP'"_s).toInt(), 1);

    // Without municipalities in the file the municipality table stays as it was.
    ASSERT_TRUE(importa(texto, {.substituir = true}).gravado);
    // Only the file's two records are left, while the three municipalities stay.
    EXPECT_EQ(total("TAB_CEP"), 2);
    EXPECT_EQ(total("TAB_MUNI"), 3);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM VIREO_INI WHERE ID_ITEM = 'AMOSTRA_TAB_CEP'"_s).toInt(), 0);

    // With a municipality file, the replace covers that table as well: the fixture's three rows
    // give way to the two given here, one of which was there before.
    ASSERT_TRUE(importa(texto, {.substituir = true}, "412500;SAO JOSE DOS PINHAIS\n411990;PONTA GROSSA\n").gravado);
    EXPECT_EQ(total("TAB_MUNI"), 2);
}

TEST_F(Importacao, NothingToLoadOrAStoppedRunLeavesTheTables)
{
    // A file with no records at all throws, unlike one with bad lines only, which returns a result
    // that names them. Blank lines alone and a header alone both count as having no records.
    EXPECT_THROW(importa("\n\n", {.substituir = true}), ErroImportacao);
    EXPECT_THROW(importa("NU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF\n"), ErroImportacao);
    // Only municipalities: a replace would empty the postal table.
    EXPECT_THROW(importa("[TAB_MUNI]\n411990;PONTA GROSSA\n", {.substituir = true}), ErroImportacao);
    // Checked after all three throws, two of which asked for a replace.
    EXPECT_EQ(total("TAB_CEP"), int(linhas().size()));
    EXPECT_EQ(total("TAB_MUNI"), 3);

    QByteArray grande;
    // Makes valid, distinct codes from 84000000 to 84004999, so nothing but the callback can stop
    // the run. The file must be long enough for progress to be reported at least twice.
    for (int i = 0; i < 5000; ++i)
        grande += QByteArray::number(84000000 + i) + ";RUA;R;B;PR;41199;\n";
    ImportacaoCep imp(db);
    int avisos = 0;
    // Returning false asks the importer to stop. The first call makes avisos 1 and returns true;
    // the second makes it 2 and returns false, so the run ends after it has begun reading.
    imp.setProgresso([&](qint64 lidos, qint64 total) {
        EXPECT_LE(lidos, total);
        return ++avisos < 2;
    });
    const ImportacaoCep::Resultado r = imp.importa(arquivo(u"grande.txt"_s, grande), {}, {.substituir = true});
    // Cancelling is reported in the result and not thrown, and the replace it interrupts leaves
    // the old rows and writes no date.
    EXPECT_TRUE(r.cancelado);
    EXPECT_FALSE(r.gravado);
    EXPECT_EQ(total("TAB_CEP"), int(linhas().size()));
    EXPECT_TRUE(dtAtuCep().isEmpty());

    EXPECT_THROW(ImportacaoCep(db).importa(dir.file(u"nao-existe.txt"_s), {}, {}), ErroImportacao);
}

TEST_F(Importacao, AFileOfBadLinesOnlyNamesThemEvenWhenIgnoringErrors)
{
    // The outcome must be the same with and without ignorarErros: skipping every line would leave
    // nothing to load.
    for (const bool ignorar : {false, true}) {
        SCOPED_TRACE(ignorar);
        const ImportacaoCep::Resultado r =
            importa("\x01lixo\xff\xfe\n8401000;RUA;X;CENTRO;PR;41199;\n", {.ignorarErros = ignorar});
        // This flag, and not an exception, tells the caller that lines were read but none could be
        // used; the refusals say why.
        EXPECT_TRUE(r.nadaAproveitado);
        EXPECT_FALSE(r.gravado);
        ASSERT_EQ(r.recusas.size(), 2u);
        EXPECT_EQ(r.recusas[0].linha, 1);
        EXPECT_EQ(r.recusas[0].motivo, u"esperados 7 campos separados por \";\", encontrados 1"_s);
        EXPECT_EQ(r.recusas[1].linha, 2);
        EXPECT_EQ(total("TAB_CEP"), int(linhas().size()));
    }
}
