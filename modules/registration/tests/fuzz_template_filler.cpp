// libFuzzer target for the document template filler: any template line and file, any values.
// Invariants: it terminates without a crash, and no value reaches the page unescaped (every
// text value carries "<§", which the templates here never hold). Built with -DVIREO_FUZZ=ON.
#include "vireo/registration/PreencheGabarito.h"

#include "qor/CodePages.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

using vireo::registration::DadosDocumento;
using vireo::registration::PreencheGabarito;

namespace {

// One bool drawn from the input decides for each of these columns whether it is present, so the
// filler also meets data with columns left out.
const char16_t *const kColunas[] = {
    u"NOME_PROPRIETARIO", u"NOME_OBRA", u"ENDERECO_OBRA", u"ESPECIFICACAO_OBRA", u"OBSERVACAO_OBRA",
    u"OBSERVACAO_HABITESE", u"DATA_ALVARA", u"DATA_HABITESE", u"AREA_EXISTENTE", u"CONSTR_NOVA_AREA",
    u"ACRESCIMO_AREA", u"DEMOLICAO_AREA", u"TIPO_HABITESE", u"CEP_OBRA", u"IDENTIFICACAO_PROPRIETARIO",
    u"TIPO_PROPRIETARIO", u"OBRA_TIPO_OCUPACAO", u"OBRA_TIPO_CONSTRUCAO", u"NUMERO_ALVARA",
};

// Aborting is what makes libFuzzer take the input as a failure and keep it; returning would let
// the run go on.
void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "template filler: %s: [%s]\n", what, text.toUtf8().constData());
    std::abort();
}

// Reads at most max bytes and removes each "§". Template texts, extra column names and unmarked
// values all come through here, so the marker "<§" can only stem from case 1 of value. Invalid
// UTF-8 is not rejected but decoded with replacement characters.
QString text(FuzzedDataProvider &in, size_t max)
{
    const std::string bytes = in.ConsumeRandomLengthString(max);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).remove(u'§');
}

vireo::db::Value value(FuzzedDataProvider &in)
{
    // The five cases give null, marked text, unmarked text, a number and a date, so each kind of
    // value can meet each column.
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return {};
    case 1:
        return u"<§"_s + text(in, 60);
    case 2:
        return text(in, 20);
    case 3:
        return in.ConsumeFloatingPoint<double>();
    default:
        return QDateTime::fromMSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(-62135596800000LL, 253402300799000LL),
                                              Qt::UTC);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so one directory serves all inputs of the process; the template file in it is
    // overwritten by each run.
    static QTemporaryDir dir;
    FuzzedDataProvider in(data, size);
    DadosDocumento dados;
    for (const char16_t *coluna : kColunas) {
        if (in.ConsumeBool())
            dados.colunas.insert(QString::fromUtf16(coluna), value(in));
    }
    // Up to three more columns get names from the input, which may be empty or hold any character
    // but "§".
    const int extras = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < extras; ++i)
        dados.colunas.insert(text(in, 20), value(in));
    const int modo = in.ConsumeIntegralInRange(0, 2);
    // The time is fixed so that the result depends on the input alone and a failing input fails
    // again when replayed.
    const PreencheGabarito gabarito(dados, QDateTime(QDate(2026, 3, 4), QTime(10, 5)));

    const QString modelo = text(in, 4096);
    const QString linha = gabarito.substituiLinha(modelo);
    // Neither the template nor a column name can hold "§", so finding the marker means that the
    // "<" of a value was copied as it stood.
    if (linha.contains(u"<§"))
        fail("a value went in unescaped", linha);

    // The same text as a template file: Windows-1252, UTF-8 with a byte order mark, or UTF-8
    // declared in the page.
    QByteArray bytes = modo == 0 ? qor::toWindows1252(modelo)
                     : modo == 1 ? "\xEF\xBB\xBF" + modelo.toUtf8()
                                 : "<meta charset=\"utf-8\">\n" + modelo.toUtf8();
    const QString caminho = dir.filePath(u"gabarito.htm"_s);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fail("cannot write the template", caminho);
    // Closing flushes the buffered bytes to the disk before the filler reads the file by its path.
    f.close();
    QFile copia(gabarito.preenche(caminho));
    if (!copia.open(QIODevice::ReadOnly))
        fail("no filled copy", copia.fileName());
    const QByteArray saida = copia.readAll();
    // The copy may be in either encoding, so the marker is looked for as the bytes 3C A7 of
    // Windows-1252 and as 3C C2 A7 of UTF-8.
    if (saida.contains("<\xA7") || saida.contains("<\xC2\xA7"))
        fail("a value went into the file unescaped", QString::fromLatin1(saida));
    return 0;
}
