// Formatting of the export file's fields and the failure texts of its steps.
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"
#include "vireo/export/TArquivoExportacao.h"

#include <QBuffer>
#include <QIODevice>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vireo::exportacao;
using namespace Qt::StringLiterals;

namespace {

const rCampos &campo(const auto &tabela, const char16_t *nome)
{
    for (const rCampos &c : tabela)
        if (std::u16string_view(c.Nome) == nome)
            return c;
    // A misspelt field name stops the test here instead of letting it check some other field.
    throw std::out_of_range("campo");
}

struct FormatCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char *caso;
    const char16_t *campo;
    QVariant valor;
    QString esperado;
};

class TrataRegTest : public ::testing::TestWithParam<FormatCase>
{
};

} // namespace

TEST_P(TrataRegTest, FormatsToTheFieldWidth)
{
    const FormatCase &c = GetParam();
    const rCampos &f = campo(aRegTipo2, c.campo);
    const QString s = TArquivoExportacao::TrataReg(c.valor, f);
    EXPECT_EQ(s, c.esperado);
    // Checked apart from the text, so that an expected value typed at the wrong width fails too.
    EXPECT_EQ(s.size(), f.Tamanho);
}

// An invalid QVariant, the null of these cases: an area turns it into zeros, while a date, a text
// or an address becomes blanks.
const QVariant kNulo;

// Numbers and texts that are too long lose opposite ends. 1234567.89 is 123456789 hundredths and
// the eight-wide area keeps the low digits, 23456789, while a sixteen-character permit number
// keeps its first fifteen characters. Day 1899-12-30 counts as no date and gives blanks, but the
// day after it is written as a real date.
INSTANTIATE_TEST_SUITE_P(
    Casos, TrataRegTest,
    ::testing::Values(
        // Areas: two decimals, half away from zero, without separator.
        FormatCase{"area_meia_acima", u"AREA_CONSTRUCAO", 123.455, u"00012346"_s},
        FormatCase{"area_binaria_abaixo_da_metade", u"AREA_CONSTRUCAO", 2.345, u"00000235"_s},
        FormatCase{"area_inteira", u"AREA_EXISTENTE", 200.0, u"00020000"_s},
        FormatCase{"area_nula", u"AREA_DEMOLICAO", kNulo, u"00000000"_s},
        FormatCase{"area_texto_vazio", u"AREA_DEMOLICAO", u"  "_s, u"00000000"_s},
        FormatCase{"area_texto_com_ponto", u"AREA_REFORMA", u"10.5"_s, u"00001050"_s},
        FormatCase{"area_maior_que_a_largura", u"AREA_ACRESCIMO", 1234567.89, u"23456789"_s},
        // Whole numbers and codes.
        FormatCase{"codigo_branco", u"TIPO_OCUP_CONSTRU", u""_s, u"0"_s},
        FormatCase{"codigo", u"TIPO_CONSTRUCAO", u"2"_s, u"2"_s},
        FormatCase{"codigo_que_nao_e_numero", u"TIPO_REFORMA", u"x"_s, u"0"_s},
        FormatCase{"unidades", u"NUMERO_UNIDADES", 12, u"00012"_s},
        FormatCase{"pavimentos_demais", u"NUMERO_PAVIMENTOS", 123456, u"23456"_s},
        // Dates.
        FormatCase{"data", u"DATA_ALVARA", QDateTime(QDate(2026, 3, 5), QTime(14, 20)), u"20260305"_s},
        FormatCase{"data_nula", u"DATA_FIM_OBRA", kNulo, u"        "_s},
        FormatCase{"data_zero", u"DATA_FIM_OBRA", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), u"        "_s},
        FormatCase{"data_apos_zero", u"DATA_FIM_OBRA", QDateTime(QDate(1899, 12, 31), QTime(0, 0)), u"18991231"_s},
        // Text: accents replaced, capitals of a-z only, blanks around dropped when it fits.
        FormatCase{"acentos", u"NOME_RESPONSAVEL", u"João da Conceição"_s, u"JOAO DA CONCEICAO"_s.leftJustified(55)},
        FormatCase{"sinais", u"BAIRRO_OBRA", u"Vila § Nª Srª"_s, u"VILA   N. SR."_s.leftJustified(20)},
        FormatCase{"so_a_a_z_em_maiusculas", u"BAIRRO_OBRA", u"  søren  "_s, u"SøREN"_s.leftJustified(20)},
        FormatCase{"email_em_maiusculas", u"EMAIL_RESPONSAVEL", u"joao@exemplo.com.br"_s, u"JOAO@EXEMPLO.COM.BR"_s.leftJustified(60)},
        FormatCase{"cpf_completado_com_brancos", u"IDENTIFICACAO_RESPONSAVEL", u"12345678901"_s, u"12345678901   "_s},
        FormatCase{"cnpj_enche_o_campo", u"IDENTIFICACAO_RESPONSAVEL", u"11222333000181"_s, u"11222333000181"_s},
        FormatCase{"alvara_cortado", u"NUMERO_ALVARA", u"1234567890123456"_s, u"123456789012345"_s},
        // Too long: the first characters, leading blanks included.
        FormatCase{"longo_com_brancos_na_frente", u"UF_OBRA", u" pr"_s, u" P"_s},
        FormatCase{"texto_nulo", u"CEP_OBRA", kNulo, u"        "_s},
        // Digits only, and the address fit.
        FormatCase{"telefone", u"TELEFONE_OBRA", u"(41) 3333-4444"_s, u"4133334444  "_s},
        FormatCase{"fax_sem_digitos", u"FAX_RESPONSAVEL", u"--"_s, u"            "_s},
        FormatCase{"endereco", u"ENDERECO_OBRA", u"Rua das Flores#$120#$Fundos"_s,
                   u"RUA DAS FLORES 120 FUNDOS"_s.leftJustified(55)},
        FormatCase{"endereco_nulo", u"ENDERECO_CORR_RESPONSAVEL", kNulo, QString(55, u' ')},
        // Nothing that breaks the line: control characters become blanks, a character
        // outside the basic plane one "?" (one byte, like every other).
        FormatCase{"quebra_de_linha", u"NOME_OBRA", u"CASA\r\n4000003"_s, u"CASA  4000003"_s.leftJustified(55)},
        FormatCase{"controles", u"BAIRRO_OBRA", u"A\tB\x01" u"C\x7F\u0085D"_s, u"A B C  D"_s.leftJustified(20)},
        FormatCase{"fora_do_plano_basico", u"BAIRRO_OBRA", u"X\U0001F600Y"_s, u"X?Y"_s.leftJustified(20)},
        FormatCase{"controles_no_endereco", u"ENDERECO_OBRA", u"Rua\nA#$1\r#$F"_s, u"RUA A 1  F"_s.leftJustified(55)}),
    [](const ::testing::TestParamInfo<FormatCase> &i) { return std::string(i.param.caso); });

// A decimal comma is refused in an area, although the text "10.5" is accepted in the cases above.
// A code field is more lenient: there "x" becomes 0 and nothing is thrown.
TEST(TrataReg, NumberThatIsNotANumberRaises)
{
    EXPECT_THROW(TArquivoExportacao::TrataReg(u"12,5"_s, campo(aRegTipo2, u"AREA_CONSTRUCAO")), ErroGravacao);
}

// These two entries are the exception to the width rule: TrataReg returns an empty text for them
// even when it is given a value. They are picked by position, so reordering aHeader or adding an
// entry at the end of aRegTipo2 changes what is tested.
TEST(TrataReg, SpanAndDirectTypesWriteNothing)
{
    EXPECT_TRUE(TArquivoExportacao::TrataReg(u"x"_s, aRegTipo2.back()).isEmpty());
    EXPECT_TRUE(TArquivoExportacao::TrataReg(u"x"_s, aHeader[3]).isEmpty());
}

struct EnderecoCase
{
    // Street, number and complement, parted by "#$"; an empty part adds no blank of its own.
    QString texto;
    int largura;
    QString esperado;
};

TEST(AjustaEndereco, KeepsNumberAndComplementWhole)
{
    // Only the street gives way. At width 15, " 120 FUNDOS" takes 11 characters, which leaves 4
    // for the street: "RUA " with its own blank, hence the two blanks in the result. In the last
    // case number and complement need 22 characters with their blanks, so the street vanishes and
    // the result is still longer than the 20 asked for. The caller has to cut it.
    const EnderecoCase casos[] = {
        {u"RUA DAS FLORES#$120#$FUNDOS"_s, 55, u"RUA DAS FLORES 120 FUNDOS"_s},
        {u"RUA DAS FLORES#$120#$FUNDOS"_s, 15, u"RUA  120 FUNDOS"_s},
        {u"RUA#$#$"_s, 55, u"RUA"_s},
        {u"RUA#$#$AP 3"_s, 55, u"RUA AP 3"_s},
        {u"RUA SEM SEPARADOR"_s, 55, u"RUA SEM SEPARADOR"_s},
        {u""_s, 55, u""_s},
        // No room for the street.
        {u"RUA LONGA#$1234567890#$ABCDEFGHIJ"_s, 20, u" 1234567890 ABCDEFGHIJ"_s},
    };
    for (const EnderecoCase &c : casos)
        EXPECT_EQ(TArquivoExportacao::AjustaEndereco(c.texto, c.largura), c.esperado) << c.texto.toStdString();
    // What does not fit is then cut to the field, leading blank and all.
    EXPECT_EQ(TArquivoExportacao::TrataReg(u"RUA LONGA#$1234567890#$ABCDEFGHIJ"_s, campo(aRegTipo2, u"ENDERECO_OBRA")),
              u"RUA LONGA 1234567890 ABCDEFGHIJ"_s.leftJustified(55));
}

namespace {

// A device that takes nothing, like a full disk.
class DispositivoCheio : public QIODevice
{
public:
    DispositivoCheio()
    {
        open(QIODevice::WriteOnly);
        setErrorString(u"No space left on device"_s);
    }

protected:
    // Pure virtual in QIODevice, so it must exist even though the device is opened for writing
    // only.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// A work without a certificate: GravaReg3 then writes no line and returns 0, which is not a
// failure.
class SemHabitese : public FonteHabitese
{
public:
    std::optional<vireo::db::Row> ultimoHabitese(int) override { return std::nullopt; }
};

// Fails while the certificate is being read, before there is a line to write, so the pending text
// must speak of the selection and not of the writing.
class HabiteseQueFalha : public FonteHabitese
{
public:
    std::optional<vireo::db::Row> ultimoHabitese(int) override { throw std::runtime_error("lost connection"); }
};

class UmHabitese : public FonteHabitese
{
public:
    std::optional<vireo::db::Row> ultimoHabitese(int) override
    {
        // The order is the contract with GravaReg3: number, date, area, type. The area 50.5 comes
        // out as 00005050.
        return vireo::db::Row{u"H-1"_s, QDateTime(QDate(2026, 3, 25), QTime(0, 0)), 50.5, u"T"_s};
    }
};

// Answers only the work's key and leaves every other column null, which is enough for a full line
// and puts the 7 into the failure texts.
vireo::db::Value obra7(const QString &campo)
{
    return campo == u"IDENTIFICACAO_OBRA" ? vireo::db::Value(7) : vireo::db::Value();
}

vireo::db::Value obra8(const QString &campo)
{
    return campo == u"IDENTIFICACAO_OBRA" ? vireo::db::Value(8) : vireo::db::Value();
}

// A device that takes its first limite bytes and then fails, like a disk filling up.
class DispositivoLimitado : public QIODevice
{
public:
    explicit DispositivoLimitado(qint64 limite) : m_limite(limite)
    {
        open(QIODevice::WriteOnly);
        setErrorString(u"No space left on device"_s);
    }
    QByteArray recebido;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *dados, qint64 n) override
    {
        // A write that only partly fits is taken in part. With a limit of 10 and 8 bytes received,
        // a write of 5 stores 2 and returns 2, and the next one returns -1. The writer must
        // therefore treat a short count as a failure too.
        const qint64 cabe = std::min(n, m_limite - qint64(recebido.size()));
        if (cabe <= 0)
            return -1;
        recebido.append(dados, cabe);
        return cabe;
    }

private:
    qint64 m_limite;
};

struct Gravacao
{
    QByteArray recebido;
    QString erro; // of the step that failed; empty when every step went through
    // Taken from the writer's own count, which must leave out a line that reached the device only
    // in part.
    int linhas = 0;
};

// Header, two works (the first with its certificate) and the closing line into a device that
// takes limite bytes, with lines gathered in batches of lote bytes.
Gravacao grava(qint64 limite, qsizetype lote)
{
    // Declared before the writer so that it outlives it.
    DispositivoLimitado d(limite);
    TArquivoExportacao w(d, lote);
    Gravacao g;
    QString erro;
    const auto vazio = [](const QString &) { return vireo::db::Value(); };
    UmHabitese um;
    try {
        w.GravaHeader(erro, vazio, QDateTime(QDate(2026, 4, 2), QTime(10, 0)), 2026, 3, true, u"1.0"_s);
        w.GravaReg2(erro, obra7);
        w.GravaReg3(erro, obra7, um);
        w.GravaReg2(erro, obra8);
        // The closing line counts itself: header, two works, one certificate and this line make 5.
        w.GravaFechamento(erro, 5);
    } catch (const ErroGravacao &) {
        // Copied only on a throw, so an empty text in the result means that no step failed. With
        // batches, the step that throws may come after the one whose line was lost, yet the text
        // must name the lost line.
        g.erro = erro;
    }
    // The writer is still alive here, so these bytes arrived without help from its destructor: the
    // closing step has to hand over the last batch.
    g.recebido = d.recebido;
    g.linhas = w.linhas();
    return g;
}

} // namespace

TEST(ArquivoExportacao, BatchedLinesFailAtTheLineThatDidNotReachTheDevice)
{
    // Each line takes two bytes more than its record, for CR LF.
    const qint64 cabecalho = TamanhoHeader + 2, obra = TamanhoReg2 + 2, habitese = TamanhoReg3 + 2;
    struct Caso
    {
        qint64 limite;
        QString erro;
        int linhas;
    };
    const QString obra8 = u"Erro na Gravação do registro tipo 2 da obra (8) no arquivo de transmissão."_s;
    // The limits fall on line boundaries and just short of them. The closing line is 9 bytes with
    // its CR LF, so a limit that leaves it 8 loses only the LF; the step still fails and the count
    // stays at 4.
    const Caso casos[] = {
        {0, u"Erro na Gravação do Reader no arquivo de transmissão."_s, 0},
        {cabecalho - 1, u"Erro na Gravação do Reader no arquivo de transmissão."_s, 0},
        {cabecalho, u"Erro na Gravação do registro tipo 2 da obra (7) no arquivo de transmissão."_s, 1},
        {cabecalho + obra + 10, u"Erro na Gravação do registro tipo 3 da obra (7) no arquivo de transmissão."_s, 2},
        {cabecalho + obra + habitese, obra8, 3},
        {cabecalho + 2 * obra + habitese + 8, u"Erro na Gravação do fechamento no arquivo de transmissão."_s, 4},
        {1 << 20, QString(), 5},
    };
    for (const Caso &c : casos) {
        const Gravacao linhaALinha = grava(c.limite, 0);
        EXPECT_EQ(linhaALinha.erro, c.erro) << c.limite;
        EXPECT_EQ(linhaALinha.linhas, c.linhas) << c.limite;
        // Neither the failure text nor the line count may depend on the batch size.
        for (qsizetype lote : {qsizetype(1), qsizetype(500), qsizetype(64 * 1024)}) {
            const Gravacao emLotes = grava(c.limite, lote);
            EXPECT_EQ(emLotes.erro, c.erro) << c.limite << " " << lote;
            EXPECT_EQ(emLotes.linhas, c.linhas) << c.limite << " " << lote;
            // A batched run may have delivered less than the unbatched one when it stops, but what
            // it delivered must be the same leading bytes. If it delivered more, left would return
            // the shorter array and the comparison would fail.
            EXPECT_EQ(emLotes.recebido, linhaALinha.recebido.left(emLotes.recebido.size())) << c.limite << " " << lote;
        }
    }
    // The prefix check above would accept an empty output, so a run without failure is compared
    // whole.
    EXPECT_EQ(grava(1 << 20, 64 * 1024).recebido, grava(1 << 20, 0).recebido);
    EXPECT_EQ(grava(1 << 20, 0).recebido.size(), cabecalho + 2 * obra + habitese + TamanhoReg4 + 2);
}

TEST(ArquivoExportacao, EachStepLeavesItsFailureTextPendingWhenTheDeviceFails)
{
    DispositivoCheio cheio;
    // No batch size is given, and the header is expected to throw at once: by default a line goes
    // to the device in its own step.
    TArquivoExportacao w(cheio);
    QString erro;
    const auto prefeitura = [](const QString &) { return vireo::db::Value(); };

    EXPECT_THROW(w.GravaHeader(erro, prefeitura, QDateTime::currentDateTime(), 2026, 3, true, QString()), ErroGravacao);
    EXPECT_EQ(erro, u"Erro na Gravação do Reader no arquivo de transmissão."_s);
    // The same writer goes on after a failure, and each step replaces the text left by the one
    // before.
    EXPECT_THROW(w.GravaReg2(erro, obra7), ErroGravacao);
    EXPECT_EQ(erro, u"Erro na Gravação do registro tipo 2 da obra (7) no arquivo de transmissão."_s);
    UmHabitese um;
    EXPECT_THROW(w.GravaReg3(erro, obra7, um), ErroGravacao);
    EXPECT_EQ(erro, u"Erro na Gravação do registro tipo 3 da obra (7) no arquivo de transmissão."_s);
    HabiteseQueFalha falha;
    // The source's own exception passes through unchanged instead of becoming an ErroGravacao;
    // only the text in erro is added.
    EXPECT_THROW(w.GravaReg3(erro, obra7, falha), std::runtime_error);
    EXPECT_EQ(erro, u"Erro na seleção do registro tipo 3 da obra (7) para transmissão."_s);
    EXPECT_THROW(w.GravaFechamento(erro, 2), ErroGravacao);
    EXPECT_EQ(erro, u"Erro na Gravação do fechamento no arquivo de transmissão."_s);
    EXPECT_EQ(w.linhas(), 0);
}

TEST(ArquivoExportacao, WrittenStepsClearTheTextAndEndLinesWithCrLf)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TArquivoExportacao w(buffer);
    // Starts non-empty to show that a step clears an old text even when it writes no line.
    QString erro = u"pendente"_s;
    SemHabitese nenhum;
    EXPECT_EQ(w.GravaReg3(erro, obra7, nenhum), 0);
    EXPECT_TRUE(erro.isEmpty());
    UmHabitese um;
    EXPECT_EQ(w.GravaReg3(erro, obra7, um), 1);
    EXPECT_TRUE(erro.isEmpty());
    // The number passed is what gets written, 000003, although the writer has only two lines by
    // then. Passing the right total is up to the caller.
    w.GravaFechamento(erro, 3);
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(buffer.data(), QByteArray("3H-1            2026032500005050T\r\n4000003\r\n"));
    EXPECT_EQ(w.linhas(), 2);
}

TEST(ArquivoExportacao, FileNameIsTheCnpjAndTheMoment)
{
    // Every part of the moment is padded to two digits, so 9:30:15 becomes 093015, and the name
    // has no extension after it.
    EXPECT_EQ(TArquivoExportacao::NomeArquivo(u"12345678000199"_s, QDateTime(QDate(2007, 4, 1), QTime(9, 30, 15))),
              u"12345678000199.20070401093015"_s);
}
