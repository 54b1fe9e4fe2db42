// libFuzzer target for the archive reader: restore from a stream and from a file, the title
// with its file list, and one data section. Built with -DVIREO_FUZZ=ON (clang); run by hand.
#include "qor/BackupFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

using qor::TBackupFile;

namespace {

struct Fixture
{
    Fixture()
    {
        archive.setOnError([](TBackupFile &, qint32, const QString &) {});
        archive.setOnNeedDisk([](TBackupFile &, quint16, bool &go) { go = false; });
        // Every restored file lands on the same name, so runs do not fill the disk.
        archive.setOnRestoreFile([this](TBackupFile &, QString &name, qint32, bool &) { name = dir.filePath(u"out/f"_s); });
    }
    QTemporaryDir dir;
    TBackupFile archive;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture f;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    f.archive.RestoreFromStream(&stream, f.dir.filePath(u"out"_s));

    stream.seek(0);
    QStringList list;
    f.archive.GetArchiveTitleFromStream(&stream, &list);

    stream.seek(0);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    try {
        f.archive.DeCompress(stream, &sink, true);
    } catch (const qor::EBackupFileError &) {
        // Refused: what a damaged section must give.
    }

    const QString name = f.dir.filePath(u"fuzz.bks"_s);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        try {
            f.archive.Restore(name, f.dir.filePath(u"out"_s));
        } catch (const qor::EBackupFileError &) {
            // Refused, as above.
        }
    }
    return 0;
}
