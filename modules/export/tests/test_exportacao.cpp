// The export run on a real database: the file it writes, read back by the positions of the
// layout, and the works' export marks.
#include "ExportFixture.h"

#include "vireo/db/Transaction.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/TArquivoExportacao.h"
#include "vireo/export/TExportacao.h"
#include "vireo/export/THabitesesDaLista.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vireo::exportacao;
using namespace vireo::exportacao::test;
using namespace Qt::StringLiterals;

namespace {

// A field of a line as the layout places it: start counted from 1, width.
struct Posicao
{
    // Key under which campos() files the field. The same spelling is used to look up expected
    // values, so a typo on either side shows up as a mismatch against an empty string.
    const char *nome;
    // Counted from 1, so QString::mid needs inicio - 1.
    int inicio;
    // In characters. Within a table, inicio + largura gives the start of the next field; the last
    // sum less one is the line length.
    int largura;
};

// The layout written down again here, so that a wrong table in the writer shows.
const Posicao kHeader[] = {
    {"CS_TIPO", 1, 1},           {"ID_MUNICIPIO", 2, 5},    {"DT_ENVIO", 7, 8},         {"HR_ENVIO", 15, 6},
    {"COMP_DADOS", 21, 6},       {"IN_MOVIMENTO", 27, 1},   {"ID_PREFEITURA", 28, 14},  {"CS_ORIGEM", 42, 2},
    {"NM_PREFEITURA", 44, 55},   {"ID_DEPARTAMENTO", 99, 55}, {"NM_CIDADE", 154, 30},   {"VERSAO_SIS", 184, 10},
    {"NM_ENDERECO", 194, 55},    {"NU_ENDERECO", 249, 10},  {"COMPL_ENDERECO", 259, 10}, {"NM_BAIRRO", 269, 20},
    {"NU_CEP", 289, 8},          {"CS_UF", 297, 2},         {"NU_TELEFONE", 299, 14},   {"TE_EMAIL", 313, 60},
};

// The fields leave no gap: 3 + 14 = 17 is where NOME_RESPONSAVEL starts, and the last field ends
// at 785 + 5 - 1 = 789, the length the tests expect. The correspondence address has no state
// column, so its city code follows its CEP directly. Widening a field means moving every start
// below it.
const Posicao kObra[] = {
    {"CS_TIPO", 1, 1},
    {"TIPO_RESPONSAVEL", 2, 1},
    {"IDENTIFICACAO_RESPONSAVEL", 3, 14},
    {"NOME_RESPONSAVEL", 17, 55},
    {"ENDERECO_RESPONSAVEL", 72, 55},
    {"BAIRRO_RESPONSAVEL", 127, 20},
    {"CEP_RESPONSAVEL", 147, 8},
    {"UF_RESPONSAVEL", 155, 2},
    {"MUNICIPIO_RESPONSAVEL", 157, 6},
    {"DDD_TEL_RESPONSAVEL", 163, 4},
    {"TELEFONE_RESPONSAVEL", 167, 12},
    {"DDD_FAX_RESPONSAVEL", 179, 4},
    {"FAX_RESPONSAVEL", 183, 12},
    {"EMAIL_RESPONSAVEL", 195, 60},
    {"TP_VINCULO", 255, 2},
    {"DT_VINCULO", 257, 8},
    {"ENDERECO_CORR_RESPONSAVEL", 265, 55},
    {"BAIRRO_CORR_RESPONSAVEL", 320, 20},
    {"CEP_CORR_RESPONSAVEL", 340, 8},
    {"MUNICIPIO_CORR_RESPONSAVEL", 348, 6},
    {"TIPO_RESPONSAVEL_SOLIDARIO", 354, 1},
    {"IDENT_RESPONSAVEL_SOLIDARIO", 355, 14},
    {"NOME_RESPONSAVEL_SOLIDARIO", 369, 55},
    {"ENDERECO_RESPONSAVEL_SOLIDARIO", 424, 55},
    {"BAIRRO_RESPONSAVEL_SOLIDARIO", 479, 20},
    {"CEP_RESPONSAVEL_SOLIDARIO", 499, 8},
    {"UF_RESPONSAVEL_SOLIDARIO", 507, 2},
    {"MUNICIPIO_RESPONSAVEL_SOLIDARIO", 509, 6},
    {"NUMERO_ALVARA", 515, 15},
    {"DATA_ALVARA", 530, 8},
    {"NOME_OBRA", 538, 55},
    {"ENDERECO_OBRA", 593, 55},
    {"BAIRRO_OBRA", 648, 20},
    {"CEP_OBRA", 668, 8},
    {"UF_OBRA", 676, 2},
    {"MUNICIPIO_OBRA", 678, 6},
    {"DDD_TEL_OBRA", 684, 4},
    {"TELEFONE_OBRA", 688, 12},
    {"DDD_FAX_OBRA", 700, 4},
    {"FAX_OBRA", 704, 12},
    {"DATA_INICIO_OBRA", 716, 8},
    {"DATA_FIM_OBRA", 724, 8},
    {"TIPO_OCUP_CONSTRU", 732, 1},
    {"TIPO_CONSTRUCAO", 733, 1},
    {"AREA_CONSTRUCAO", 734, 8},
    {"TIPO_OCUP_DEMOL", 742, 1},
    {"TIPO_DEMOLICAO", 743, 1},
    {"AREA_DEMOLICAO", 744, 8},
    {"TIPO_OCUP_ACRES", 752, 1},
    {"TIPO_ACRESCIMO", 753, 1},
    {"AREA_ACRESCIMO", 754, 8},
    {"AREA_EXISTENTE", 762, 8},
    {"TIPO_OCUP_REFOR", 770, 1},
    {"TIPO_REFORMA", 771, 1},
    {"AREA_REFORMA", 772, 8},
    {"NUMERO_UNIDADES", 780, 5},
    {"NUMERO_PAVIMENTOS", 785, 5},
};

// 33 characters in all. The line names no work: it belongs to the type 2 line directly above it,
// which is why the tests also look at the order of lines.
const Posicao kHabitese[] = {
    {"CS_TIPO", 1, 1}, {"NUMERO_HABITESE", 2, 15}, {"DATA_HABITESE", 17, 8}, {"AREA_HABITESE", 25, 8}, {"TIPO_HABITESE", 33, 1},
};

// The line cut into its fields by the positions above.
template <size_t N>
QHash<QString, QString> campos(const QString &linha, const Posicao (&layout)[N])
{
    // The array is taken by reference so that its length N is deduced and the loop covers the
    // whole table. Values keep their padding blanks, which lets a test check the width as well as
    // the text. A line that is too short yields short or empty values instead of an error, so the
    // callers check the line size first.
    QHash<QString, QString> r;
    for (const Posicao &p : layout)
        r.insert(QString::fromLatin1(p.nome), linha.mid(p.inicio - 1, p.largura));
    return r;
}

// The last argument makes leftJustified cut a longer text as well as fill a shorter one, so the
// result is exactly w characters: pad("1", 10) is "1" and nine blanks.
QString pad(const QString &s, int w) { return s.leftJustified(w, u' ', true); }

// Adds the two steps most tests share to the database and output folder of the fixture: a run with
// a fixed version, and the reading of the work names from the written lines.
class ExportRun : public ExportDatabase
{
protected:
    // Does not check the outcome: each caller asserts sucesso itself, and those that expect a
    // refusal read mensagem from the same result.
    TResultadoExportacao exporta(int mes, int ano, const QString &versao = u"5.0.1.3"_s)
    {
        // A new object for each call, so no setting or state of one run reaches the next when a
        // test exports twice.
        TExportacao exportacao(db);
        exportacao.setVersaoSistema(versao);
        return exportacao.ProcessaExportacao(out.path(), mes, ano);
    }
    // The work lines' NOME_OBRA, in file order.
    QStringList nomes(const QStringList &linhas)
    {
        // 537 is NOME_OBRA's start 538 less one. Header, certificate and closing lines are passed
        // over by their first character. Trimming drops the padding, while blanks inside a name
        // stay.
        QStringList r;
        for (const QString &l : linhas)
            if (l.startsWith(u'2'))
                r << l.mid(537, 55).trimmed();
        return r;
    }
};

} // namespace

// A month with nothing to report still succeeds and yields a file, which differs from a normal one
// in the movement flag and in having no type 2 lines.
TEST_F(ExportRun, MonthWithoutWorksWritesHeaderAndClosing)
{
    addOwner(u"12345678901"_s);
    // A work does exist, but a month too early, so the empty result comes from the period and not
    // from an empty table.
    addWork(u"12345678901"_s, at(2026, 2, 10, 9));

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
    EXPECT_EQ(r.obras, 0);
    ASSERT_EQ(files(), QStringList{r.nomeArquivo});
    EXPECT_EQ(r.arquivo, QDir(out.path()).filePath(r.nomeArquivo));
    EXPECT_EQ(r.mensagem, u"Arquivo ("_s + r.nomeArquivo + u") com as Obras foi gerado com sucesso em "_s + r.diretorio);

    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].size(), 372);
    // Index 26 is position 27, IN_MOVIMENTO: "2" when no work is reported, against the "1" that
    // HeaderFieldsByPosition expects with one work.
    EXPECT_EQ(linhas[0].mid(26, 1), u"2"_s);
    // The closing line is a "4" and the number of lines in six digits, counting the header and the
    // closing line itself: 1 + 1 = 2.
    EXPECT_EQ(linhas[1], u"4000002"_s);
}

// Ties the header to the file name as well as to the register: both must carry the same moment, so
// the run may read the clock for them only once.
TEST_F(ExportRun, HeaderFieldsByPosition)
{
    addOwner(u"12345678901"_s);
    addWork(u"12345678901"_s, at(2026, 3, 10, 9));

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    // CNPJ, a dot, then date and time with nothing between them. The two groups are compared with
    // DT_ENVIO and HR_ENVIO below, which avoids guessing the second in which the run began.
    static const QRegularExpression nome(u"^12345678000199\\.(\\d{8})(\\d{6})$"_s);
    const QRegularExpressionMatch m = nome.match(r.nomeArquivo);
    ASSERT_TRUE(m.hasMatch()) << r.nomeArquivo.toStdString();

    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 3);
    ASSERT_EQ(linhas[0].size(), 372);
    const QHash<QString, QString> h = campos(linhas[0], kHeader);
    EXPECT_EQ(h[u"CS_TIPO"_s], u"1"_s);
    // Five positions here, while the city columns of the work line have six and so end in a blank
    // for the same code.
    EXPECT_EQ(h[u"ID_MUNICIPIO"_s], u"41250"_s);
    EXPECT_EQ(h[u"DT_ENVIO"_s], m.captured(1));
    EXPECT_EQ(h[u"HR_ENVIO"_s], m.captured(2));
    EXPECT_EQ(h[u"COMP_DADOS"_s], u"202603"_s);
    EXPECT_EQ(h[u"IN_MOVIMENTO"_s], u"1"_s);
    EXPECT_EQ(h[u"ID_PREFEITURA"_s], u"12345678000199"_s);
    EXPECT_EQ(h[u"CS_ORIGEM"_s], u"44"_s);
    EXPECT_EQ(h[u"NM_PREFEITURA"_s], pad(u"PREFEITURA MUNICIPAL DE SAO JOSE"_s, 55));
    EXPECT_EQ(h[u"ID_DEPARTAMENTO"_s], pad(u"SECRETARIA DE URBANISMO"_s, 55));
    EXPECT_EQ(h[u"NM_CIDADE"_s], pad(u"SAO JOSE DOS PINHAIS"_s, 30));
    EXPECT_EQ(h[u"VERSAO_SIS"_s], u"5.0.1.3   "_s);
    EXPECT_EQ(h[u"NM_ENDERECO"_s], pad(u"PRACA DA MATRIZ"_s, 55));
    EXPECT_EQ(h[u"NU_ENDERECO"_s], pad(u"1"_s, 10));
    EXPECT_EQ(h[u"COMPL_ENDERECO"_s], pad(u"TERREO"_s, 10));
    EXPECT_EQ(h[u"NM_BAIRRO"_s], pad(u"CENTRO"_s, 20));
    EXPECT_EQ(h[u"NU_CEP"_s], u"83000000"_s);
    EXPECT_EQ(h[u"CS_UF"_s], u"PR"_s);
    EXPECT_EQ(h[u"NU_TELEFONE"_s], pad(u"4133330000"_s, 14));
    EXPECT_EQ(h[u"TE_EMAIL"_s], pad(u"OBRAS@SJP.PR.GOV.BR"_s, 60));
}

// The version column must keep its width when there is nothing to put in it, otherwise every field
// after position 193 would move.
TEST_F(ExportRun, WithoutVersionTheHeaderCarriesTenBlanks)
{
    // Made by hand instead of through exporta(), which would set a version.
    TExportacao exportacao(db);
    // The test program has no version block of its own.
    ASSERT_TRUE(TExportacao::VersaoDoPrograma().isEmpty());
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    // Index 183 is position 184, VERSAO_SIS. value(0) gives an empty string if the file has no
    // lines, so the comparison fails cleanly instead of reading past the list.
    EXPECT_EQ(readLines(r.arquivo).value(0).mid(183, 10), QString(10, u' '));
}

// Checks each column of a work line, with input chosen so that trimming, cutting, filling,
// rounding and the dropping of accents each leave a visible trace.
TEST_F(ExportRun, WorkLineFieldsByPosition)
{
    addOwner(u"12345678901"_s, {{u"NM_RESPONSAVEL"_s, u"João da Conceição"_s},
                                {u"NU_DDD_TEL"_s, u"41"_s},
                                {u"NU_TELEFONE"_s, u"(41) 3333-4444"_s},
                                {u"TE_EMAIL"_s, u"joao@exemplo.com.br"_s}});
    addOwner(u"11222333000181"_s);
    // Both works carry the same moment, so the dates cannot decide which line comes first; the
    // test expects the one saved first.
    const QDateTime quando = at(2026, 3, 10, 9, 15);
    // Several values are meant to be changed on the way out. The 16 characters of ID_ALVARA lose
    // the last one in a column of 15, the area 123.455 becomes 12346 hundredths, rounded up, and
    // the blank type codes of the demolition come out as "0".
    addWork(u"12345678901"_s, quando,
            {{u"ID_ALVARA"_s, u"1234567890123456"_s},
             {u"NM_OBRA"_s, u"Edifício Açaí"_s},
             {u"NU_TELEFONE"_s, u"3333-4444"_s},
             {u"CS_TIP_RESP_SOL"_s, u"1"_s},
             {u"ID_RESPONSAVEL_SOL"_s, u"11222333000181"_s},
             {u"NM_RESPONSAVEL_SOL"_s, u"Construtora Ômega Ltda"_s},
             {u"NM_ENDERECO_SOL"_s, u"Rua XV de Novembro"_s},
             {u"NU_ENDERECO_SOL"_s, u"2000"_s},
             {u"COMPL_ENDERECO_SOL"_s, u"Sala 5"_s},
             {u"CS_UF_SOL"_s, u"PR"_s},
             {u"VL_AREA_CONSTR"_s, 123.455},
             {u"CS_TIP_OCUP_DEMOL"_s, u" "_s},
             {u"CS_TIP_CONSTR_DEMOL"_s, u" "_s},
             {u"CS_TIP_OCUP_ACRES"_s, u"1"_s},
             {u"CS_TIP_CONSTR_ACRES"_s, u"2"_s},
             {u"VL_AREA_ACRES"_s, 10.5},
             {u"VL_AREA_EXISTENTE"_s, 200.0},
             {u"VL_AREA_REFOR"_s, 0.0},
             {u"NU_UNIDADE"_s, 3},
             {u"NU_PAVIMENTO"_s, 2}});
    addWork(u"11222333000181"_s, quando, {{u"NM_OBRA"_s, u"Galpão"_s}});

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 4);
    ASSERT_EQ(linhas[1].size(), 789);
    ASSERT_EQ(linhas[2].size(), 789);

    const QHash<QString, QString> f = campos(linhas[1], kObra);
    // Texts are upper case without accents and filled with blanks on the right; areas and counts
    // are filled with zeros on the left. Areas are in hundredths without a decimal point, so 10.5
    // is 00001050. Phone numbers keep only their digits: "(41) 3333-4444" is 4133334444. Absent
    // texts and dates are blanks over the whole width.
    const QHash<QString, QString> esperado{
        {u"CS_TIPO"_s, u"2"_s},
        {u"TIPO_RESPONSAVEL"_s, u"3"_s},
        {u"IDENTIFICACAO_RESPONSAVEL"_s, u"12345678901   "_s},
        {u"NOME_RESPONSAVEL"_s, pad(u"JOAO DA CONCEICAO"_s, 55)},
        {u"ENDERECO_RESPONSAVEL"_s, pad(u"RUA DAS FLORES 120 FUNDOS"_s, 55)},
        {u"BAIRRO_RESPONSAVEL"_s, pad(u"CENTRO"_s, 20)},
        {u"CEP_RESPONSAVEL"_s, u"83005000"_s},
        {u"UF_RESPONSAVEL"_s, u"PR"_s},
        {u"MUNICIPIO_RESPONSAVEL"_s, u"41250 "_s},
        {u"DDD_TEL_RESPONSAVEL"_s, u"41  "_s},
        {u"TELEFONE_RESPONSAVEL"_s, pad(u"4133334444"_s, 12)},
        {u"DDD_FAX_RESPONSAVEL"_s, QString(4, u' ')},
        {u"FAX_RESPONSAVEL"_s, QString(12, u' ')},
        {u"EMAIL_RESPONSAVEL"_s, pad(u"JOAO@EXEMPLO.COM.BR"_s, 60)},
        {u"TP_VINCULO"_s, u"51"_s},
        {u"DT_VINCULO"_s, u"20260310"_s},
        {u"ENDERECO_CORR_RESPONSAVEL"_s, QString(55, u' ')},
        {u"BAIRRO_CORR_RESPONSAVEL"_s, QString(20, u' ')},
        {u"CEP_CORR_RESPONSAVEL"_s, QString(8, u' ')},
        {u"MUNICIPIO_CORR_RESPONSAVEL"_s, QString(6, u' ')},
        {u"TIPO_RESPONSAVEL_SOLIDARIO"_s, u"1"_s},
        {u"IDENT_RESPONSAVEL_SOLIDARIO"_s, u"11222333000181"_s},
        {u"NOME_RESPONSAVEL_SOLIDARIO"_s, pad(u"CONSTRUTORA OMEGA LTDA"_s, 55)},
        {u"ENDERECO_RESPONSAVEL_SOLIDARIO"_s, pad(u"RUA XV DE NOVEMBRO 2000 SALA 5"_s, 55)},
        {u"BAIRRO_RESPONSAVEL_SOLIDARIO"_s, QString(20, u' ')},
        {u"CEP_RESPONSAVEL_SOLIDARIO"_s, QString(8, u' ')},
        {u"UF_RESPONSAVEL_SOLIDARIO"_s, u"PR"_s},
        {u"MUNICIPIO_RESPONSAVEL_SOLIDARIO"_s, QString(6, u' ')},
        {u"NUMERO_ALVARA"_s, u"123456789012345"_s},
        {u"DATA_ALVARA"_s, u"20260310"_s},
        {u"NOME_OBRA"_s, pad(u"EDIFICIO ACAI"_s, 55)},
        {u"ENDERECO_OBRA"_s, pad(u"AVENIDA BRASIL 1500 CASA 2"_s, 55)},
        {u"BAIRRO_OBRA"_s, pad(u"CENTRO"_s, 20)},
        {u"CEP_OBRA"_s, u"83005001"_s},
        {u"UF_OBRA"_s, u"PR"_s},
        {u"MUNICIPIO_OBRA"_s, u"41250 "_s},
        {u"DDD_TEL_OBRA"_s, QString(4, u' ')},
        {u"TELEFONE_OBRA"_s, pad(u"33334444"_s, 12)},
        {u"DDD_FAX_OBRA"_s, QString(4, u' ')},
        {u"FAX_OBRA"_s, QString(12, u' ')},
        {u"DATA_INICIO_OBRA"_s, u"20260310"_s},
        {u"DATA_FIM_OBRA"_s, QString(8, u' ')},
        {u"TIPO_OCUP_CONSTRU"_s, u"0"_s},
        {u"TIPO_CONSTRUCAO"_s, u"0"_s},
        {u"AREA_CONSTRUCAO"_s, u"00012346"_s},
        {u"TIPO_OCUP_DEMOL"_s, u"0"_s},
        {u"TIPO_DEMOLICAO"_s, u"0"_s},
        {u"AREA_DEMOLICAO"_s, u"00000000"_s},
        {u"TIPO_OCUP_ACRES"_s, u"1"_s},
        {u"TIPO_ACRESCIMO"_s, u"2"_s},
        {u"AREA_ACRESCIMO"_s, u"00001050"_s},
        {u"AREA_EXISTENTE"_s, u"00020000"_s},
        {u"TIPO_OCUP_REFOR"_s, u"0"_s},
        {u"TIPO_REFORMA"_s, u"0"_s},
        {u"AREA_REFORMA"_s, u"00000000"_s},
        {u"NUMERO_UNIDADES"_s, u"00003"_s},
        {u"NUMERO_PAVIMENTOS"_s, u"00002"_s},
    };
    // Goes through the layout and not through the expected values, so a column left out of
    // esperado is compared with an empty string and fails instead of going unnoticed.
    for (const Posicao &p : kObra) {
        const QString n = QString::fromLatin1(p.nome);
        EXPECT_EQ(f[n], esperado[n]) << p.nome;
    }

    // A CNPJ owner fills its 14 positions.
    const QHash<QString, QString> g = campos(linhas[2], kObra);
    // "1" for an owner with a CNPJ, where the CPF owner above has "3".
    EXPECT_EQ(g[u"TIPO_RESPONSAVEL"_s], u"1"_s);
    EXPECT_EQ(g[u"IDENTIFICACAO_RESPONSAVEL"_s], u"11222333000181"_s);
    EXPECT_EQ(g[u"NOME_OBRA"_s], pad(u"GALPAO"_s, 55));
    // Four lines: header, two works and the closing line.
    EXPECT_EQ(linhas[3], u"4000004"_s);
}

// Full columns in the register must neither make the run fail nor push the later fields of the
// line out of place.
TEST_F(ExportRun, AddressesFilledToEveryColumnsWidthAreWritten)
{
    // Street, number and complement at their full widths join to 79 characters with the two
    // separators, more than the view declares for the joined column.
    const QString rua = u"r"_s.repeated(55), numero = u"1234567890"_s, complemento = u"ABCDEFGHIJ"_s;
    QVariantMap cheio;
    // The owner has two addresses whose column names differ only in the suffix: none for the main
    // one and _CORR for correspondence.
    for (const QString &sufixo : {u""_s, u"_CORR"_s}) {
        cheio.insert(u"NM_ENDERECO"_s + sufixo, rua);
        cheio.insert(u"NU_ENDERECO"_s + sufixo, numero);
        cheio.insert(u"COMPL_ENDERECO"_s + sufixo, complemento);
    }
    addOwner(u"12345678901"_s, cheio);
    // The work's row also holds two addresses: its own, and under _SOL that of the jointly
    // responsible party. Together with the owner's two they feed the four address fields checked
    // below.
    QVariantMap obra{{u"NM_ENDERECO"_s, rua}, {u"NU_ENDERECO"_s, numero}, {u"COMPL_ENDERECO"_s, complemento},
                     {u"NM_ENDERECO_SOL"_s, rua}, {u"NU_ENDERECO_SOL"_s, numero}, {u"COMPL_ENDERECO_SOL"_s, complemento}};
    addWork(u"12345678901"_s, at(2026, 3, 10, 9), obra);

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 3);
    const QHash<QString, QString> f = campos(linhas[1], kObra);
    // The street gives way, not the number or the complement: 33 letters and the 22 characters of
    // " 1234567890 ABCDEFGHIJ" make exactly 55. Cutting the joined text at its right end would
    // lose the complement and part of the number.
    const QString ajustado = u"R"_s.repeated(33) + u" 1234567890 ABCDEFGHIJ"_s;
    for (const char *campo : {"ENDERECO_RESPONSAVEL", "ENDERECO_CORR_RESPONSAVEL", "ENDERECO_OBRA", "ENDERECO_RESPONSAVEL_SOLIDARIO"})
        EXPECT_EQ(f[QString::fromLatin1(campo)], ajustado) << campo;
}

// A work has at most one certificate line, however many certificates it holds, and the date
// chooses it.
TEST_F(ExportRun, CertificateLineCarriesTheLatestDatedCertificate)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    // The later date is saved first: the list shows the other one (the highest key), the file
    // carries the latest date.
    addCertificate(obra, u"H-TOTAL"_s, at(2026, 3, 25), 80.0, u"T"_s);
    addCertificate(obra, u"H-PARCIAL"_s, at(2026, 3, 20), 123.455, u"P"_s);

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    // Counts the lines written, not the two certificates stored.
    EXPECT_EQ(r.habiteses, 1);
    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 4);
    ASSERT_EQ(linhas[2].size(), 33);
    const QHash<QString, QString> h = campos(linhas[2], kHabitese);
    EXPECT_EQ(h[u"CS_TIPO"_s], u"3"_s);
    EXPECT_EQ(h[u"NUMERO_HABITESE"_s], pad(u"H-TOTAL"_s, 15));
    EXPECT_EQ(h[u"DATA_HABITESE"_s], u"20260325"_s);
    // 80.0 in hundredths, filled to eight digits. The partial certificate would have given a
    // different area, so number, date, area and kind together show that the fields come from one
    // row.
    EXPECT_EQ(h[u"AREA_HABITESE"_s], u"00008000"_s);
    EXPECT_EQ(h[u"TIPO_HABITESE"_s], u"T"_s);
    EXPECT_EQ(linhas[3], u"4000004"_s);
}

// With equal dates the order of saving decides, so the choice stays the same from run to run.
TEST_F(ExportRun, OfCertificatesOfOneDateTheLastSavedIsWritten)
{
    addOwner(u"12345678901"_s);
    // Placed before the certified work, so that a certificate attached to the wrong line would
    // show: the two type 2 lines must follow each other directly.
    const int sem = addWork(u"12345678901"_s, at(2026, 3, 9, 9), {{u"NM_OBRA"_s, u"Sem habite-se"_s}});
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    addCertificate(obra, u"H-1"_s, at(2026, 3, 25), 40.0, u"P"_s);
    addCertificate(obra, u"H-2"_s, at(2026, 3, 25), 80.0, u"T"_s);

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(linhas[1].startsWith(u'2'));
    EXPECT_TRUE(linhas[2].startsWith(u'2')) << "the work without certificate has no certificate line";
    // Index 1 is position 2, NUMERO_HABITESE.
    EXPECT_EQ(linhas[3].mid(1, 15), pad(u"H-2"_s, 15));
    EXPECT_EQ(linhas[4], u"4000005"_s);
    // Guards the premise of the line checks above: keys grow in the order of saving, so the work
    // without a certificate is the first of the two.
    EXPECT_LT(sem, obra);
}

// Looks for certificates that slip to a neighbouring work or get lost where one group of works
// ends and the next begins.
TEST_F(ExportRun, EveryWorkOfALongMonthGetsItsOwnLatestCertificate)
{
    // More works than one statement reads certificates for, the last group short; the kinds
    // of certificates a work can have rotate over the works. "V" marks the one to write.
    struct Certificados
    {
        // Saving order matters here, because it settles ties between equal days. An empty list is
        // a work without a certificate.
        QList<std::pair<QString, int>> salvos; // number, day of March, in the order saved
    };
    // Five kinds against 71 works: the kind is i % 5, so work 13 gets kinds[3], two certificates
    // of day 9, and the second saved must win.
    const Certificados kinds[] = {
        {{}},
        {{{u"V"_s, 4}}},
        {{{u"V"_s, 20}, {u"x"_s, 5}}},        // the later date saved first
        {{{u"x"_s, 9}, {u"V"_s, 9}}},         // one date: the last saved
        {{{u"x"_s, 2}, {u"V"_s, 28}, {u"x"_s, 11}}},
    };
    addOwner(u"12345678901"_s);
    QStringList esperado;
    std::vector<int> obras;
    for (int i = 0; i < 71; ++i) {
        // The cycle of five kinds and the step of three share no divisor, so works brought in by a
        // certificate alone occur among all four kinds that have one.
        const Certificados &c = kinds[i % std::size(kinds)];
        // Every third certified work was last saved in February: the certificate brings it in.
        const bool porCertificado = !c.salvos.isEmpty() && i % 3 == 0;
        // Filled with zeros to two digits, so each name is unique and all have the same length,
        // which makes a failing list easy to read.
        const QString nome = u"OBRA %1"_s.arg(i, 2, 10, QLatin1Char('0'));
        // The days run from 1 to 28 and then start again, so dates do not rise with the keys. The
        // final comparison therefore also shows that works are written in the order they were
        // saved and not by date.
        const int obra = addWork(u"12345678901"_s, porCertificado ? at(2026, 2, 10) : at(2026, 3, 1 + i % 28),
                                 {{u"NM_OBRA"_s, nome}});
        QString vencedor;
        for (qsizetype k = 0; k < c.salvos.size(); ++k) {
            const auto &[numero, dia] = c.salvos[k];
            // Work and position make each number unique: the winner of work 13 is V-13-1. A
            // certificate written under the wrong work is thus recognised even when both are
            // marked "V".
            const QString n = u"%1-%2-%3"_s.arg(numero).arg(i).arg(k);
            addCertificate(obra, n, at(2026, 3, dia), 10.0, u"P"_s);
            if (numero == u"V"_s)
                vencedor = n;
        }
        // Without a certificate, vencedor is empty and the entry ends in a blank. The list read
        // from the file is built in the same way, so the two still match.
        esperado << nome + u' ' + vencedor;
        obras.push_back(obra);
    }

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    QStringList escrito;
    const QStringList linhas = readLines(r.arquivo);
    // Pairs each work line with the line right after it if that is a certificate line. The bounds
    // check keeps the last line from looking beyond the list, and a work followed by another work
    // gets an empty number.
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(u'2'))
            escrito << linhas[i].mid(537, 55).trimmed() + u' ' +
                           (i + 1 < linhas.size() && linhas[i + 1].startsWith(u'3') ? linhas[i + 1].mid(1, 15).trimmed()
                                                                                   : QString());
    EXPECT_EQ(escrito, esperado);

    // A run on a server reads them with one statement over the period: the same certificates.
    vireo::db::Transaction t = db.startTransaction();
    // Two ways of loading the same class: by a list of work keys, and by a period. All
    // certificates here are dated in March, so the period leaves none out and both must agree on
    // every work, including those that have none.
    THabitesesDaLista porObra;
    porObra.le(db, t, obras);
    THabitesesDaLista doPeriodo;
    doPeriodo.le(db, t, TExportacao::InicioDoPeriodo(3, 2026), TExportacao::FimDoPeriodo(3, 2026));
    for (int obra : obras)
        EXPECT_EQ(porObra.ultimoHabitese(obra), doPeriodo.ultimoHabitese(obra)) << obra;
}

// Compares whole files as bytes, because reading them as text could hide a difference in how the
// two connections convert characters.
TEST_F(ExportRun, ThroughEitherAttachmentTheFileHasTheSameBytes)
{
    // A small month stays on the program's attachment, a large one opens a Windows-1252 one:
    // the texts of the register reach the file as the same bytes either way.
    addOwner(u"12345678901"_s, {{u"NM_RESPONSAVEL"_s, u"José Peña – Ação € “Ltda”"_s},
                                {u"COMPL_ENDERECO"_s, u"Apto ½"_s}});
    addOwner(u"12345678000190"_s, {{u"NM_RESPONSAVEL"_s, u"Construtora Ñandú Œuvre"_s}});
    for (int i = 0; i < 3; ++i) {
        // Two owners and signs outside plain ASCII in names, districts and certificate numbers, so
        // that text from each table involved passes through the conversion.
        const int obra = addWork(i == 1 ? u"12345678000190"_s : u"12345678901"_s, at(2026, 3, 5 + i),
                                 {{u"NM_OBRA"_s, u"Edifício São João nº %1 — Š ž ÿ"_s.arg(i)},
                                  {u"NM_BAIRRO"_s, u"Jardim Botânico"_s}});
        addCertificate(obra, u"HÁ-%1"_s.arg(i), at(2026, 3, 20), 12.5 * i, u"T"_s);
    }

    struct Caso
    {
        // Number of works that decides whether the run opens its own connection. Without a value
        // the run keeps its default, under which three works are still a small month; 0 makes the
        // same three a large one.
        std::optional<int> obrasParaAnexo;
        int outrasConexoes; // attachments of the run besides the program's, while it writes
    };
    QList<QByteArray> arquivos;
    for (const Caso &c : {Caso{std::nullopt, 0}, Caso{0, 1}}) {
        SCOPED_TRACE(c.outrasConexoes);
        TExportacao exportacao(db);
        exportacao.setVersaoSistema(u"5.0.1.3"_s);
        if (c.obrasParaAnexo)
            exportacao.setObrasParaAnexo(*c.obrasParaAnexo);
        // -1 means not measured. If the progress function were never called, the value would stay
        // -1 and fail against both expected counts.
        int conexoes = -1;
        // The count has to be taken during the run, since a connection of its own may be gone once
        // ProcessaExportacao returns. One measurement, at the first call, is enough. The query
        // goes through db, so CURRENT_CONNECTION leaves out the program's own attachment, and the
        // system flag leaves out those of the database engine.
        exportacao.setProgresso([&](int, int) {
            if (conexoes < 0)
                conexoes = db.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                     "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"_s)
                               .toInt();
        });
        const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
        ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
        EXPECT_EQ(conexoes, c.outrasConexoes);
        QFile f(r.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // DT_ENVIO and HR_ENVIO, positions 7 to 20, are the one part that may differ between two
        // runs. Fourteen bytes replace fourteen, so all later offsets stay the same.
        bytes.replace(6, 14, QByteArray(14, '#')); // the header's moment
        arquivos << bytes;
        // Both runs use the same folder, so the first file is cleared away before the second is
        // written.
        ASSERT_TRUE(f.remove());
    }
    // Accents go, but signs of Windows-1252 stay as single bytes: the dash is 96, the euro sign 80
    // and the curly quotes 93 and 94. A hex escape in C++ swallows every hex digit after it, so a
    // letter from A to F directly behind one would need a split literal.
    EXPECT_TRUE(arquivos[0].contains("JOSE PENA \x96 ACAO \x80 \x93LTDA\x94 ")) << "the signs of the code page as its bytes";
    EXPECT_TRUE(arquivos[0].contains("APTO \xbd "));
    EXPECT_EQ(arquivos[0], arquivos[1]);
}

// The works sit on both edges of the month. The first minute of March 1 and the late evening of
// March 31 belong to it; the last minute of February and midnight of April 1 do not.
TEST_F(ExportRun, ListTakesPermittedWorksUpdatedOrCertifiedInTheMonth)
{
    addOwner(u"12345678901"_s);
    addWork(u"12345678901"_s, at(2026, 3, 1, 0), {{u"NM_OBRA"_s, u"Primeiro dia"_s}});
    addWork(u"12345678901"_s, at(2026, 3, 31, 23, 30), {{u"NM_OBRA"_s, u"Ultimo dia a noite"_s}});
    // Belongs to two months: to March by its own date and to April by its certificate, so both
    // exports must contain it.
    const int certificada = addWork(u"12345678901"_s, at(2026, 3, 15, 8), {{u"NM_OBRA"_s, u"Certificada em abril"_s}});
    addCertificate(certificada, u"H-1"_s, at(2026, 4, 5), 80.0, u"T"_s);
    addWork(u"12345678901"_s, at(2026, 2, 28, 23, 59), {{u"NM_OBRA"_s, u"Fevereiro"_s}});
    addWork(u"12345678901"_s, at(2026, 4, 1, 0), {{u"NM_OBRA"_s, u"Abril"_s}});
    // A permit number that is null and one that is an empty string are separate cases for the
    // database, and either keeps the work out.
    addWork(u"12345678901"_s, at(2026, 3, 12, 8), {{u"NM_OBRA"_s, u"Sem alvara"_s}, {u"ID_ALVARA"_s, QVariant()}});
    addWork(u"12345678901"_s, at(2026, 3, 12, 9), {{u"NM_OBRA"_s, u"Alvara vazio"_s}, {u"ID_ALVARA"_s, u""_s}});

    QList<std::pair<int, int>> progresso;
    TExportacao exportacao(db);
    exportacao.setVersaoSistema(QString());
    // Collected in full, so that the count of calls is checked too: one per work, after which
    // feitas equals total.
    exportacao.setProgresso([&](int feitas, int total) { progresso.append({feitas, total}); });
    const TResultadoExportacao marco = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    ASSERT_TRUE(marco.sucesso) << marco.detalhe.toStdString();
    EXPECT_EQ(nomes(readLines(marco.arquivo)),
              (QStringList{u"PRIMEIRO DIA"_s, u"ULTIMO DIA A NOITE"_s, u"CERTIFICADA EM ABRIL"_s}));
    EXPECT_EQ(progresso, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    QFile::remove(marco.arquivo);
    const TResultadoExportacao abril = exporta(4, 2026);
    ASSERT_TRUE(abril.sucesso) << abril.detalhe.toStdString();
    // The certified work comes first because it was saved before the other, although its own date
    // is in March.
    EXPECT_EQ(nomes(readLines(abril.arquivo)), (QStringList{u"CERTIFICADA EM ABRIL"_s, u"ABRIL"_s}));
}

// "G" stands on a work while a run is writing it. A run that ends well turns it into "S", and one
// that fails turns it into "N".
TEST_F(ExportRun, RunSettlesItsMarksAndThoseOfAnInterruptedRun)
{
    addOwner(u"12345678901"_s);
    const int marco = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    // January is not exported here, so this work is not in the file. Its "G" can only be settled
    // by a step that looks for the mark itself, regardless of the month.
    const int interrompida = addWork(u"12345678901"_s, at(2026, 1, 10, 9), {{u"IN_TRANSMITIDO"_s, u"G"_s}});
    const int nunca = addWork(u"12345678901"_s, at(2026, 1, 11, 9));
    const int transmitida = addWork(u"12345678901"_s, at(2026, 3, 11, 9), {{u"IN_TRANSMITIDO"_s, u"S"_s}});
    const int falhou = addWork(u"12345678901"_s, at(2026, 3, 12, 9), {{u"IN_TRANSMITIDO"_s, u"N"_s}});

    TExportacao exportacao(db);
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    EXPECT_TRUE(r.erroMarcas.isEmpty()) << r.detalheMarcas.toStdString();
    EXPECT_EQ(r.obras, 3) << "works already transmitted are exported again";
    EXPECT_EQ(mark(marco), u"S"_s);
    EXPECT_EQ(mark(transmitida), u"S"_s);
    EXPECT_EQ(mark(falhou), u"S"_s);
    EXPECT_EQ(mark(interrompida), u"S"_s);
    // A January work without a "G" must stay untouched; otherwise settling would mark works that
    // were never exported.
    EXPECT_TRUE(mark(nunca).isEmpty());
}

// The file and the marks succeed or fail separately: trouble with the marks is reported in
// erroMarcas and detalheMarcas, while sucesso speaks for the file.
TEST_F(ExportRun, MarksThatCannotBeSettledKeepTheFileAndTheOldMarks)
{
    addOwner(u"12345678901"_s);
    // Starts as "N" so that the check at the end can tell a mark put back or left as it was from
    // an "S" or a "G".
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9), {{u"IN_TRANSMITIDO"_s, u"N"_s}});
    // A "G" left by an interrupted run, in another month, held by another workstation.
    const int interrompida = addWork(u"12345678901"_s, at(2026, 1, 10, 9), {{u"IN_TRANSMITIDO"_s, u"G"_s}});
    vireo::db::Database outra = vireo::db::Database::attach(params);
    vireo::db::Transaction edicao = outra.startTransaction();
    // Never committed, so the row stays held and an update of it from another connection meets a
    // conflict. The work lies outside March, which means that writing the lines goes undisturbed
    // and only the settling of marks runs into it.
    edicao.execute(u"UPDATE OBRA SET NM_OBRA = 'Em edição' WHERE ID_OBRA = ?"_s, {interrompida});

    TExportacao exportacao(db);
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    EXPECT_TRUE(r.sucesso) << "the file is complete";
    EXPECT_EQ(files(), QStringList{r.nomeArquivo});
    EXPECT_EQ(r.erroMarcas, u"Erro ao acertar a Marca de obras transmitidas."_s);
    EXPECT_FALSE(r.detalheMarcas.isEmpty());
    // Ends the other workstation's edit before the marks are read, so the values below are those
    // the run left behind.
    edicao.rollback();
    EXPECT_EQ(mark(obra), u"N"_s) << "no \"G\" stays behind";
    EXPECT_EQ(mark(interrompida), u"G"_s) << "left for the next run";
}

// Failing in the middle shows three states at once: works already marked, the one that failed, and
// one never reached.
TEST_F(ExportRun, FailureAtTheThirdWorkLeavesNoFileAndMarksN)
{
    addOwner(u"12345678901"_s);
    const int primeira = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    const int segunda = addWork(u"12345678901"_s, at(2026, 3, 11, 9));
    const int terceira = addWork(u"12345678901"_s, at(2026, 3, 12, 9));
    const int quarta = addWork(u"12345678901"_s, at(2026, 3, 13, 9));

    // Another workstation holds the third work's row while the run goes on.
    vireo::db::Database outra = vireo::db::Database::attach(params);
    vireo::db::Transaction edicao = outra.startTransaction();
    // The uncommitted change makes the run's own update of this row fail, which happens after two
    // works have been marked and written.
    edicao.execute(u"UPDATE OBRA SET NM_OBRA = 'Em edição' WHERE ID_OBRA = ?"_s, {terceira});

    TExportacao exportacao(db);
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    EXPECT_FALSE(r.sucesso);
    // The message names the step that failed, while the database's own text goes to detalhe.
    EXPECT_EQ(r.mensagem, u"Erro ao Marcar a obra como em exportação."_s);
    EXPECT_FALSE(r.detalhe.isEmpty());
    EXPECT_TRUE(r.erroMarcas.isEmpty()) << r.detalheMarcas.toStdString();
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();

    edicao.rollback();
    // The two works passed before the failure are set to "N". The third never got its mark and the
    // fourth was not reached, so both keep an empty one.
    EXPECT_EQ(mark(primeira), u"N"_s);
    EXPECT_EQ(mark(segunda), u"N"_s);
    EXPECT_TRUE(mark(terceira).isEmpty());
    EXPECT_TRUE(mark(quarta).isEmpty());
}

TEST_F(ExportRun, TwoRunsOfAMonthWriteTwoFiles)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    const TResultadoExportacao primeira = exporta(3, 2026);
    // The name carries the second the run began.
    const QDateTime inicio = QDateTime::currentDateTime();
    // Waits for the clock to enter another second. The starting point is taken after the first
    // run, so the second run cannot begin in the second that is in the first file's name. The wait
    // is about a second at most.
    while (QDateTime::currentDateTime().toSecsSinceEpoch() == inicio.toSecsSinceEpoch())
        QThread::msleep(20);
    const TResultadoExportacao segunda = exporta(3, 2026);
    ASSERT_TRUE(primeira.sucesso && segunda.sucesso) << segunda.detalhe.toStdString();
    EXPECT_NE(primeira.nomeArquivo, segunda.nomeArquivo);
    EXPECT_EQ(files().size(), 2);
    EXPECT_EQ(readLines(primeira.arquivo).size(), 3);
    EXPECT_EQ(readLines(segunda.arquivo).size(), 3);
    // The second run takes up a work already marked "S" and leaves it at "S".
    EXPECT_EQ(mark(obra), u"S"_s);
}

// The CNPJ becomes the first part of the file name, so a value that contains a path must stop the
// run before anything is created.
TEST_F(ExportRun, CnpjThatIsNoFileNameIsRefused)
{
    db.executeCommitted(u"UPDATE PREFEITURA SET ID_PREFEITURA = '../fora'"_s);
    TExportacao exportacao(db);
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, u"O CNPJ da Prefeitura (../fora) não serve de nome de arquivo."_s);
    EXPECT_TRUE(files().isEmpty());
    // '../fora' would have placed the file one folder up, under a name beginning with "fora.", so
    // an empty output folder alone would not prove that nothing was written.
    EXPECT_TRUE(QDir(out.path() + u"/.."_s).entryList({u"fora.*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportRun, NameThatCannotBeCreatedIsLeftAlone)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "needs symbolic links";
#endif
    // Links into a missing folder hold the names of the coming minute: the run takes none
    // of them, and what holds a name is not the run's to delete.
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList nomes;
    // 62 names, from this second to 61 seconds ahead, so that trying a later second finds its name
    // taken as well. The target folder does not exist, so the links lead nowhere, but each still
    // occupies its name.
    for (int s = 0; s < 62; ++s) {
        nomes << TArquivoExportacao::NomeArquivo(u"12345678000199"_s, agora.addSecs(s));
        ASSERT_TRUE(QFile::link(out.file(u"sumiu/alvo"_s), out.file(nomes.constLast())));
    }
    const TResultadoExportacao r = exporta(3, 2026);
    EXPECT_FALSE(r.sucesso);
    // arquivo is filled in on failure too, so the message can be compared with the path the run
    // reports.
    EXPECT_EQ(r.mensagem, u"Erro na criação do arquivo de transmissão ("_s + r.arquivo + u")."_s);
    // isSymLink looks at the link itself. An exists() check would follow it and report false for
    // each of them, even with the link still in place.
    for (const QString &n : nomes)
        EXPECT_TRUE(QFileInfo(out.file(n)).isSymLink()) << n.toStdString();
    EXPECT_TRUE(QDir(out.path()).entryList({u"*.tmp"_s}, QDir::Files | QDir::Hidden).isEmpty()) << "no temporary file left";
}

// Five runs in a row, with no wait between them, can fall into the same second and must still end
// up with five different names.
TEST_F(ExportRun, QuickRunsNeverOverwriteAFile)
{
    addOwner(u"12345678901"_s);
    addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    QStringList escritos;
    for (int i = 0; i < 5; ++i) {
        const TResultadoExportacao r = exporta(3, 2026);
        ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
        escritos << r.nomeArquivo;
        EXPECT_EQ(readLines(r.arquivo).size(), 3);
    }
    // Sorting brings equal names together and gives the order in which files() is expected to list
    // them. A name used twice would leave fewer than five after the duplicates are dropped.
    escritos.sort();
    escritos.removeDuplicates();
    EXPECT_EQ(escritos.size(), 5);
    EXPECT_EQ(files(), escritos);
}

// Anyone watching the folder must not pick up a half-written file, so until the end only a hidden
// temporary name may be visible.
TEST_F(ExportRun, FileHasItsFinalNameOnlyWhenComplete)
{
    addOwner(u"12345678901"_s);
    addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    addWork(u"12345678901"_s, at(2026, 3, 11, 9));
    TExportacao exportacao(db);
    QStringList durante;
    // Takes a listing of the folder each time a work is done, while the file is still open for
    // more lines.
    exportacao.setProgresso([&](int, int) { durante << files(); });
    const TResultadoExportacao r = exportacao.ProcessaExportacao(out.path(), 3, 2026);
    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
    // Without a recorded name the loop below would check nothing and the test would pass for no
    // reason.
    ASSERT_FALSE(durante.isEmpty());
    for (const QString &n : durante)
        EXPECT_TRUE(n.startsWith(u'.') && n.endsWith(u".tmp"_s)) << n.toStdString();
    EXPECT_EQ(files(), QStringList{r.nomeArquivo});
}

// The process number in a temporary's name tells whether its run can still be alive, and only
// those of ended processes may be removed.
TEST_F(ExportRun, TemporariesOfKilledRunsGoWithTheNextRun)
{
    // A process that has ended, as a run killed half-way has.
    const pid_t ended = fork();
    // _exit ends the child at once, without the exit handlers and buffered output it copied from
    // the test program, which would otherwise run twice.
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    // Until its parent waits for it, an ended child keeps its process number and would still look
    // like an existing process.
    waitpid(ended, nullptr, 0);
    // Three cases: the number of an ended process, that of this living one, and a name without a
    // number. Only the first may go.
    const QString abandoned = u".vireo-exportacao-%1-abc.tmp"_s.arg(ended);
    const QString running = u".vireo-exportacao-%1-def.tmp"_s.arg(QCoreApplication::applicationPid());
    const QString notOurs = u".vireo-exportacao-outro.tmp"_s;
    // The unnamed QFile closes at the end of the statement and leaves an empty file behind.
    for (const QString &n : {abandoned, running, notOurs})
        ASSERT_TRUE(QFile(out.file(n)).open(QIODevice::WriteOnly));

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
    QStringList expected{r.nomeArquivo, running, notOurs};
    QStringList found = files();
    // Both lists are sorted because the hidden names and the new file name need not come in the
    // order they were put together.
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST_F(ExportRun, AFullDiskNamesTheOperationThePathAndTheReason)
{
    // A file system of one page: the work lines do not fit.
    const QString full = out.file(u"cheio"_s);
    ASSERT_TRUE(QDir().mkpath(full));
    // Mounting needs privileges that a normal test account lacks, so a refusal skips the test and
    // does not fail it.
    if (::mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Unmounts on every way out, including the early return of a failed assertion. MNT_DETACH
    // takes the file system out of the tree even if something still uses it, so the temporary
    // folder can be removed afterwards.
    struct Unmount { QString path; ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); } } unmount{full};
    addOwner(u"12345678901"_s);
    // Ten lines of 789 characters are 7890 bytes, well beyond the 4096 available, so the failure
    // has to come while work lines are being written.
    for (int day = 1; day <= 10; ++day)
        addWork(u"12345678901"_s, at(2026, 3, day, 9));

    const TResultadoExportacao r = TExportacao(db).ProcessaExportacao(full, 3, 2026);
    EXPECT_FALSE(r.sucesso);
    EXPECT_TRUE(r.mensagem.startsWith(u"Erro na Gravação do registro tipo 2 da obra ("_s)) << r.mensagem.toStdString();
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    // Names the file by its final path and not by the temporary one actually being written, which
    // would mean nothing to the user. The reason is the system's own text for a full disk.
    EXPECT_EQ(r.detalhe, u"gravar %1: %2"_s.arg(r.arquivo, reason)) << r.detalhe.toStdString();
    // The hidden entries are listed too, so a temporary left behind would show.
    EXPECT_TRUE(QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ExportRun, AReadOnlyFolderIsNamedNotTheHiddenTemporary)
{
    const QString ro = out.file(u"ro"_s);
    ASSERT_TRUE(QDir().mkpath(ro));
    // A read-only mount turns down root as well, which folder permissions would not, and a process
    // able to mount usually is root.
    if (::mount("tmpfs", QFile::encodeName(ro).constData(), "tmpfs", MS_RDONLY, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    struct Unmount { QString path; ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); } } unmount{ro};
    addOwner(u"12345678901"_s);
    addWork(u"12345678901"_s, at(2026, 3, 10, 9));

    const TResultadoExportacao r = TExportacao(db).ProcessaExportacao(ro, 3, 2026);
    EXPECT_FALSE(r.sucesso);
    EXPECT_TRUE(r.mensagem.startsWith(u"Erro na criação do arquivo de transmissão ("_s)) << r.mensagem.toStdString();
    // The folder is what the user can change, so the detail names it and leaves out the temporary
    // file whose creation failed.
    EXPECT_EQ(r.detalhe, u"a pasta %1 está num disco somente para leitura"_s.arg(ro)) << r.detalhe.toStdString();
}

// A line break inside a text would split one record in two, and the rest could pass for a record
// of its own.
TEST_F(ExportRun, ControlCharactersInTextsBecomeBlanks)
{
    addOwner(u"12345678901"_s, {{u"NM_RESPONSAVEL"_s, u"JOSE\tDA\x01SILVA"_s}});
    // Unfiltered, this name would put what looks like a closing line and the start of another work
    // line into the file.
    addWork(u"12345678901"_s, at(2026, 3, 10, 9), {{u"NM_OBRA"_s, u"CASA\r\n4000003\r\n2FIM"_s}});
    db.executeCommitted(u"UPDATE PREFEITURA SET NM_PREFEITURA = 'PREFEITURA' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'X'"_s);

    const TResultadoExportacao r = exporta(3, 2026);
    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString() << " " << r.detalhe.toStdString();
    const QStringList linhas = readLines(r.arquivo);
    ASSERT_EQ(linhas.size(), 3);
    // The lengths must hold, because each control character is replaced by one blank and not
    // removed.
    EXPECT_EQ(linhas[0].size(), TamanhoHeader);
    EXPECT_EQ(linhas[1].size(), TamanhoReg2);
    for (const QString &l : linhas)
        for (QChar c : l)
            EXPECT_GE(c.unicode(), 0x20) << l.toStdString();
    // Two blanks where each pair of carriage return and line feed stood; the digits survive as
    // plain text inside the name.
    EXPECT_EQ(nomes(linhas), QStringList{u"CASA  4000003  2FIM"_s});
    // Three real lines. The count matches what a reader finds only because the breaks are gone.
    EXPECT_EQ(linhas[2], u"4000003"_s);
}

TEST_F(ExportRun, CityHallWithoutCnpjRefusesTheRun)
{
    // A CNPJ of blanks and a missing row must give the same message. The order matters: once the
    // row is deleted, there is nothing left to update.
    for (const QString &sql : {u"UPDATE PREFEITURA SET ID_PREFEITURA = '   '"_s, u"DELETE FROM PREFEITURA"_s}) {
        db.executeCommitted(sql);
        const TResultadoExportacao r = exporta(3, 2026);
        EXPECT_FALSE(r.sucesso) << sql.toStdString();
        EXPECT_EQ(r.mensagem, TExportacao::MensagemSemPrefeitura());
        EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    }
}

// ValidaDiretorio returns the message to show, empty when the folder is fine, and rewrites its
// argument in place, which is why variables are passed here and not literals.
TEST(ExportDirectory, TypedDirectoryIsCheckedAndGetsItsSeparator)
{
    vireo::test::TempDir d;
    QString vazio = u"   "_s;
    EXPECT_EQ(TExportacao::ValidaDiretorio(vazio), u"Deve-se informar o diretório para geração dos arquivos."_s);
    // Inside a fresh temporary folder, so the path is sure not to exist.
    QString inexistente = d.file(u"nao-existe"_s);
    EXPECT_EQ(TExportacao::ValidaDiretorio(inexistente), u"Diretório para geração dos arquivos não existe."_s);
    QString digitado = u"  "_s + d.path() + u" "_s;
    EXPECT_TRUE(TExportacao::ValidaDiretorio(digitado).isEmpty());
    EXPECT_EQ(digitado, d.path() + QDir::separator());
    // Validated a second time, the path must not collect another separator, since a dialog may
    // check the same text again.
    EXPECT_TRUE(TExportacao::ValidaDiretorio(digitado).isEmpty());
    EXPECT_EQ(digitado, d.path() + QDir::separator());
}

// The starting month is the one before today's. The year list runs downwards from today's year to
// the oldest year given or the year of the starting month, whichever is earlier.
TEST(ExportPeriod, StartingMonthAndYearList)
{
    struct Caso
    {
        QDate hoje;
        // Without a value there is no oldest year to reach back to, and the starting month alone
        // sets the end of the list.
        std::optional<int> maisAntigo;
        QDate inicial;
        QList<int> anos;
    };
    // In the second row the oldest year is 2026, yet 2025 is listed, because in January the
    // starting month is December 2025 and has to be selectable.
    const Caso casos[] = {
        {QDate(2026, 4, 15), 2023, QDate(2026, 3, 1), {2026, 2025, 2024, 2023}},
        {QDate(2026, 1, 10), 2026, QDate(2025, 12, 1), {2026, 2025}}, // January: December before
        {QDate(2026, 1, 10), std::nullopt, QDate(2025, 12, 1), {2026, 2025}},
        {QDate(2026, 12, 31), std::nullopt, QDate(2026, 11, 1), {2026}},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TExportacao::MesInicial(c.hoje), c.inicial) << c.hoje.toString().toStdString();
        EXPECT_EQ(TExportacao::AnosDaLista(c.hoje, c.maisAntigo), c.anos) << c.hoje.toString().toStdString();
    }
    // The period ends where the next month begins, whatever the month's length.
    EXPECT_EQ(TExportacao::FimDoPeriodo(2, 2028), QDateTime(QDate(2028, 3, 1), QTime(0, 0)));
    // December rolls over into January of the following year.
    EXPECT_EQ(TExportacao::FimDoPeriodo(12, 2026), QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
}
