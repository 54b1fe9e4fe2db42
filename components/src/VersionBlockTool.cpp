// qor-versionblock: writes a C source that puts a version block (VS_VERSIONINFO) into the
// ".qorver" section of the binary it is linked into. Run by qor_add_version_block.
//
//   qor-versionblock --output FILE --file-version 5.0.0.0 [--product-version V]
//                    [--file-type app|dll] [--translation LANG CODEPAGE] [--string KEY=VALUE]...
#include "qor/VersionBlockWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "qor-versionblock: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QByteArray cSource(const QByteArray &block)
{
    QByteArray s;
    s += "/* Version block made at build time by qor-versionblock; do not edit. */\n"
         "#if defined(__GNUC__) || defined(__clang__)\n"
         "#if defined(__has_attribute)\n"
         "#if __has_attribute(retain)\n"
         "#define QOR_VERSION_RETAIN retain,\n"
         "#endif\n"
         "#endif\n"
         "#ifndef QOR_VERSION_RETAIN\n"
         "#define QOR_VERSION_RETAIN\n"
         "#endif\n"
         "/* \"used\" and \"retain\" keep the block although no code refers to it. */\n"
         "__attribute__((used, QOR_VERSION_RETAIN section(\".qorver\"), aligned(4)))\n"
         "static const unsigned char qor_version_block[] = {";
    for (qsizetype i = 0; i < block.size(); ++i) {
        s += i % 12 == 0 ? "\n   " : "";
        s += " 0x" + QByteArray::number(quint8(block[i]), 16).rightJustified(2, '0') + ',';
    }
    s += "\n};\n"
         "#else\n"
         "#error \"The version block section needs GCC or Clang\"\n"
         "#endif\n";
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromUtf8(argv[i]);

    qor::VersionBlockWriter writer;
    QString output;
    std::optional<qor::VersionBlockWriter::Version> fileVersion;
    bool haveProductVersion = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == u"--output") {
            const auto v = next();
            if (!v)
                return fail(u"--output needs a file name"_s);
            output = *v;
        } else if (a == u"--file-version" || a == u"--product-version") {
            const auto v = next();
            const auto version = v ? qor::VersionBlockWriter::parseVersion(*v) : std::nullopt;
            if (!version)
                return fail(u"%1 needs a version of one to four numbers up to 65535"_s.arg(a));
            if (a == u"--file-version") {
                writer.setFileVersion(*version);
                fileVersion = version;
            } else {
                writer.setProductVersion(*version);
                haveProductVersion = true;
            }
        } else if (a == u"--file-type") {
            const auto v = next();
            if (v == u"app")
                writer.setFileType(qor::VersionBlockWriter::FileTypeApp);
            else if (v == u"dll")
                writer.setFileType(qor::VersionBlockWriter::FileTypeDll);
            else
                return fail(u"--file-type is app or dll"_s);
        } else if (a == u"--translation") {
            const auto language = next();
            const auto codePage = next();
            bool ok1 = false;
            bool ok2 = false;
            const uint l = language ? language->toUInt(&ok1, 16) : 0;
            const uint c = codePage ? codePage->toUInt(&ok2, 16) : 0;
            if (!ok1 || !ok2 || l > 0xFFFF || c > 0xFFFF)
                return fail(u"--translation needs a language and a code page in hexadecimal"_s);
            writer.setTranslation(quint16(l), quint16(c));
        } else if (a == u"--string") {
            const auto v = next();
            const qsizetype eq = v ? v->indexOf(u'=') : -1;
            if (eq <= 0)
                return fail(u"--string needs KEY=VALUE"_s);
            writer.addString(v->left(eq), v->mid(eq + 1));
        } else {
            return fail(u"unknown argument %1"_s.arg(a));
        }
    }
    if (output.isEmpty() || !fileVersion)
        return fail(u"--output and --file-version are required"_s);
    if (!haveProductVersion)
        writer.setProductVersion(*fileVersion);

    const std::optional<QByteArray> block = writer.block();
    if (!block)
        return fail(u"the version texts do not fit in a version block (64 KB)"_s);
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(cSource(*block)) < 0 || !file.commit())
        return fail(u"cannot write %1: %2"_s.arg(output, file.errorString()));
    return 0;
}
