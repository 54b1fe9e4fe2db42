// libFuzzer target for the INI reader. Invariants: saving what was read gives the same bytes
// and the same values; after one write, the file reads back with that value and every other
// value as it was. Built with -DVIREO_FUZZ=ON.
#include "vireo/os/IniDocument.h"
#include "vireo/os/IniError.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QMap>

#include <cstdio>
#include <cstdlib>

using vireo::os::IniDocument;

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

Values valuesOf(const IniDocument &doc)
{
    Values out;
    for (const QString &section : doc.sections()) {
        for (const auto &[key, value] : doc.sectionValues(section))
            out.insert({section.toCaseFolded(), key.toCaseFolded()}, value);
    }
    return out;
}

void fail(const char *what)
{
    std::fprintf(stderr, "INI invariant broken: %s\n", what);
    std::abort();
}

QString text(FuzzedDataProvider &in, size_t maxLength)
{
    const std::string bytes = in.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString section = text(in, 24);
    const QString key = text(in, 24);
    const QString value = text(in, 64);
    const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
    const QByteArray bytes(reinterpret_cast<const char *>(rest.data()), qsizetype(rest.size()));

    IniDocument doc = IniDocument::fromBytes(bytes);
    const Values before = valuesOf(doc);
    const QByteArray saved = doc.toBytes();
    if (saved != bytes)
        fail("saving an unchanged file changed its bytes");
    if (valuesOf(IniDocument::fromBytes(saved)) != before)
        fail("load, save, load changed a value");

    try {
        doc.writeString(section, key, value);
    } catch (const vireo::os::IniError &) {
        return 0; // a name or value the file cannot hold: refused, nothing changed
    }
    Values expected = before;
    expected.insert({section.trimmed().toCaseFolded(), key.trimmed().toCaseFolded()}, value.trimmed());
    const IniDocument again = IniDocument::fromBytes(doc.toBytes());
    if (valuesOf(again) != expected)
        fail("a write changed another value or did not read back");
    if (again.readString(section.trimmed(), key.trimmed()) != value.trimmed())
        fail("the value written does not read back");
    return 0;
}
