#pragma once

#include "qor/BackupFile.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace qor {

namespace detail {
struct PackedFileState;
}

// A file written for an archive and compressed into the archive's blocks while it is being
// written: each full block goes to a thread of its own, so the writer goes on with the next
// one while zlib packs this one. TBackupFile::Backup, told of the file with usePacked, then
// stores those blocks instead of reading and compressing the file again; the archive's bytes
// are the same either way. The file itself is written as any other; the packed blocks wait in
// a temporary file, and only a few blocks at a time wait in memory.
class PackedFile : public QIODevice
{
public:
    PackedFile(const QString &fileName, TCompressionLevel level, QObject *parent = nullptr);
    ~PackedFile() override;

    QString fileName() const;
    TCompressionLevel compressionLevel() const;

    // Creates the file (or empties it) for writing; WriteOnly.
    bool open(OpenMode mode) override;
    // Packs the last block, waits for the thread and closes the file.
    void close() override;
    // What went wrong writing the file or its blocks (also in errorString()); empty after a
    // close with everything written.
    QString failure() const;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    friend class TBackupFile;
    void fail(const QString &why);
    // The full block to the thread; false when the thread has failed.
    bool handOver();
    std::unique_ptr<detail::PackedFileState> m_state;
};

} // namespace qor
