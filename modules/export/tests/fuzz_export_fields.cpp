// libFuzzer target for the export file's field formatter: the header, work, certificate and
// closing lines written from any values. Invariant: every line has its fixed length and no
// control character, and the file holds the lines written. Built with -DVIREO_FUZZ=ON.
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"
#include "vireo/export/FonteHabitese.h"
#include "vireo/export/TArquivoExportacao.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QBuffer>
#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vireo::exportacao;
using vireo::db::Value;

namespace {

void fail(const char *what, const QByteArray &line)
{
    std::fprintf(stderr, "export line broken: %s: [%s]\n", what, line.constData());
    std::abort();
}

QString text(FuzzedDataProvider &in)
{
    // UTF-16 units straight from the input, so every character (controls, surrogates) shows up.
    const std::string bytes = in.ConsumeRandomLengthString(120);
    QString s(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    std::memcpy(s.data(), bytes.data(), size_t(s.size()) * sizeof(QChar));
    return s;
}

QDateTime moment(FuzzedDataProvider &in)
{
    // Years 1 to 9999, the range of the database's dates.
    const qint64 ms = in.ConsumeIntegralInRange<qint64>(-62135596800000LL, 253402300799000LL);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

Value value(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return {};
    case 1:
        return text(in);
    case 2:
        return in.ConsumeIntegral<int>();
    case 3:
        return in.ConsumeFloatingPoint<double>();
    case 4:
        return moment(in);
    default:
        return QByteArray::fromStdString(in.ConsumeRandomLengthString(40));
    }
}

class Habiteses : public FonteHabitese
{
public:
    explicit Habiteses(FuzzedDataProvider &in) : m_in(in) {}
    std::optional<vireo::db::Row> ultimoHabitese(int) override
    {
        if (!m_in.ConsumeBool())
            return std::nullopt;
        return vireo::db::Row{value(m_in), value(m_in), value(m_in), value(m_in)};
    }

private:
    FuzzedDataProvider &m_in;
};

void check(const QByteArray &file, int lines)
{
    int seen = 0;
    for (qsizetype at = 0; at < file.size();) {
        const qsizetype end = file.indexOf("\r\n", at);
        if (end < 0)
            fail("no CR LF at the end", file.mid(at));
        const QByteArray line = file.mid(at, end - at);
        at = end + 2;
        ++seen;
        const qsizetype expected = line.startsWith('1')   ? TamanhoHeader
                                   : line.startsWith('2') ? TamanhoReg2
                                   : line.startsWith('3') ? TamanhoReg3
                                   : line.startsWith('4') ? TamanhoReg4
                                                          : -1;
        if (line.size() != expected)
            fail("wrong length", line);
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
                fail("control character", line);
        }
    }
    if (seen != lines)
        fail("line count", QByteArray::number(seen));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TArquivoExportacao arquivo(file);
    Habiteses habiteses(in);
    const auto registro = [&in](const QString &) { return value(in); };
    QString erro;
    try {
        const QDateTime momento = moment(in);
        const int ano = in.ConsumeIntegralInRange(1, 9999);
        const int mes = in.ConsumeIntegralInRange(1, 12);
        const int obras = in.ConsumeIntegralInRange(0, 4);
        arquivo.GravaHeader(erro, registro, momento, ano, mes, obras > 0, text(in));
        for (int i = 0; i < obras; ++i) {
            if (in.ConsumeBool()) {
                arquivo.GravaReg2(erro, registro);
            } else {
                // The run's own path: a row of a statement and the columns of each field.
                int proxima = 0;
                const std::vector<int> colunas = TArquivoExportacao::ColunasReg2([&](const QString &) { return proxima++; });
                vireo::db::Row linha;
                for (int c = 0; c < proxima; ++c)
                    linha.push_back(value(in));
                arquivo.GravaReg2(erro, linha, colunas);
            }
            arquivo.GravaReg3(erro, registro, habiteses);
        }
        arquivo.GravaFechamento(erro, arquivo.linhas() + 1);
    } catch (const ErroGravacao &) {
        // A number field that holds no number fails the run with its message: no finding.
        if (erro.isEmpty())
            fail("a failure without its text", {});
    }
    check(file.data(), arquivo.linhas());
    return 0;
}
