#pragma once

#include "qor/ErrorReporter.h"
#include "vireo/Error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDevice;
class QIODevice;

namespace qor {

using namespace Qt::StringLiterals;

namespace detail {
class BlockCodec;
}

class TBackupFile;
class PackedFile;

enum class TBackupMode { bmAll, bmIncremental };
enum class TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
enum class TCompressionLevel { clFastest, clNone, clDefault, clMax };
using TPercentage = int; // 0..100

// Progress and cancel point: filename is empty at the start and the end; clearing
// continueRun stops the operation before its next block.
using TProgressEvent = std::function<void(TBackupFile &sender, const QString &filename, TPercentage percent, bool &continueRun)>;
// Asks for volume diskId (2, 3, ...); clearing continueRun ends the operation.
using TNeedDiskEvent = std::function<void(TBackupFile &sender, quint16 diskId, bool &continueRun)>;
// Before a stored file is restored: the target may be renamed and the file vetoed.
// fa is the stored last-write time (DOS date-time).
using TRestoreFileEvent = std::function<void(TBackupFile &sender, QString &filename, qint32 fa, bool &doRestore)>;
// A restored file, complete and still open, just before its date is set and it is put in
// place. The file is stored under filename as the handler leaves it.
using TFileRestoredEvent = std::function<void(TBackupFile &sender, QString &filename, QFileDevice &stream)>;
using TBackupErrorEvent = std::function<void(TBackupFile &sender, qint32 error, const QString &errString)>;

// What the archive operations throw for faults that carry no error code: an archive cut
// short or with a damaged entry, an archive that cannot be opened, a file that exists but
// cannot be read while the sizes are measured.
class EBackupFileError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

// Packs files into a ".bks" archive (deflate of 16 384-byte blocks, optionally split into
// numbered volumes) and restores them, file by file. Runs on the caller's thread; after every
// block it calls the process-wide event pump, which a program with windows sets to let its
// event loop process pending events (qor::installWidgetHandlers).
class TBackupFile : public QObject
{
public:
    // Error codes reported through OnError (or ErrorReporter's handler, the "Erro" box).
    enum ErrorCode : qint32 {
        ErrReadFile = 1,
        ErrWriteFile = 2,
        ErrOpenArchive = 3,
        ErrWriteArchive = 4,
        ErrArchiveType = 5,
        ErrCompression = 6,
        ErrTempFile = 7,
    };

    // A volume must hold at least one full block with its framing.
    static constexpr qint32 MinimumMaxSize = 16489;

    explicit TBackupFile(QObject *parent = nullptr);
    ~TBackupFile() override;

    QString Version() const { return u"5.00"_s; }
    void setVersion(const QString &) {}

    const QString &BackupTitle() const { return m_backupTitle; }
    void setBackupTitle(const QString &title) { m_backupTitle = title; }
    TBackupMode BackupMode() const { return m_backupMode; }
    // Switching to bmIncremental also turns SetArchiveFlag on.
    void setBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel() const { return m_compressionLevel; }
    void setCompressionLevel(TCompressionLevel level) { m_compressionLevel = level; }
    TRestoreMode RestoreMode() const { return m_restoreMode; }
    void setRestoreMode(TRestoreMode mode) { m_restoreMode = mode; }
    // Bytes per volume; 0 = one volume. Throws std::invalid_argument for a negative value
    // or one below MinimumMaxSize, with which no volume could hold a block.
    qint32 MaxSize() const { return m_maxSize; }
    void setMaxSize(qint32 bytes);
    bool SetArchiveFlag() const { return m_setArchiveFlag; }
    void setSetArchiveFlag(bool on) { m_setArchiveFlag = on; }
    bool RestoreFullPath() const { return m_restoreFullPath; }
    void setRestoreFullPath(bool on) { m_restoreFullPath = on; }
    bool SaveFileID() const { return m_saveFileId; }
    void setSaveFileID(bool on) { m_saveFileId = on; }
    // Store each file under its lower-case name alone, without its directory (for archives
    // whose reader looks files up by name).
    bool StoreFileNamesOnly() const { return m_storeFileNamesOnly; }
    void setStoreFileNamesOnly(bool on) { m_storeFileNamesOnly = on; }

    const TProgressEvent &OnProgress() const { return m_onProgress; }
    void setOnProgress(TProgressEvent handler) { m_onProgress = std::move(handler); }
    const TNeedDiskEvent &OnNeedDisk() const { return m_onNeedDisk; }
    void setOnNeedDisk(TNeedDiskEvent handler) { m_onNeedDisk = std::move(handler); }
    const TRestoreFileEvent &OnRestoreFile() const { return m_onRestoreFile; }
    void setOnRestoreFile(TRestoreFileEvent handler) { m_onRestoreFile = std::move(handler); }
    const TFileRestoredEvent &OnFileRestored() const { return m_onFileRestored; }
    void setOnFileRestored(TFileRestoredEvent handler) { m_onFileRestored = std::move(handler); }
    const TBackupErrorEvent &OnError() const { return m_onError; }
    void setOnError(TBackupErrorEvent handler);

    // Packs the files of the specifications (paths with an optional mask in the last part;
    // " /s" at the end takes the subdirectories too) into archiveName. True when the
    // archive was completed. An archive that is not completed is discarded, leaving a file
    // of that name as it was.
    bool Backup(const QStringList &specs, const QString &archiveName);
    // The next backups store the blocks that file packed while it was written instead of
    // compressing it again, as long as it is complete, unchanged since and packed at the
    // archive's compression level (otherwise it is packed as any other file). The file object
    // must outlive those backups.
    void usePacked(const PackedFile &file);
    // How many files the specifications name (what Backup would pack, the archive itself left
    // out), without writing anything.
    static int MatchingFileCount(const QStringList &specs, const QString &archiveName);
    // One volume into the caller's stream, left open at its end. Sets MaxSize to 0.
    bool BackupToStream(const QStringList &specs, QIODevice *stream);
    // Restores into targetDir (empty: every file to its stored path). True when no error was
    // recorded and the run was not stopped; false at once when the archive does not exist.
    // A file is put in place only once it is completely restored.
    bool Restore(const QString &archiveName, const QString &targetDir);
    bool RestoreFromStream(QIODevice *stream, const QString &targetDir);
    // The archive's title, and the stored file list into list when the archive has one.
    QString GetArchiveTitle(const QString &archiveName, QStringList *list = nullptr);
    QString GetArchiveTitleFromStream(QIODevice *stream, QStringList *list);

    bool Busy() const { return m_busy; }
    void Stop() { m_continue = false; }
    // Percent saved by the last backup; 0 when it had no input.
    qint32 CompressionRate() const;
    // Reads one data section from in; with write, expands it into out, else reads past it.
    void DeCompress(QIODevice &in, QIODevice *out, bool write);
    void MessageError(qint32 code);
    static QString ErrorText(qint32 code);

    // State of the last operation.
    qint32 ErrorCode() const { return m_errorCode; }
    qint64 TotalSize() const { return m_totalSize; }
    qint32 FileCount() const { return m_fileCount; }
    qint32 FilesDone() const { return m_filesDone; }

    // The file name of volume n (2..999) of an archive: the extension becomes ".nnn".
    static QString VolumeFileName(const QString &archiveName, int volume);

    // Asks for the next volume when the run has no OnNeedDisk, for the whole process: the
    // question box of a program with windows, a test's answers. Receives the title and the
    // text, returns true for OK. Without one the text goes to stderr and the run ends as if
    // Cancel had been chosen. Returns the prompt it replaces.
    using DiskPromptHook = std::function<bool(const QString &title, const QString &text)>;
    static DiskPromptHook setDiskPromptHook(DiskPromptHook hook);
    // Called after every block, for the whole process; returns the pump it replaces.
    using EventPump = std::function<void()>;
    static EventPump setEventPump(EventPump pump);

private:
    class Writer;
    struct RestoredFile;

    bool backupTo(const QStringList &specs, const QString &archiveName, QIODevice *stream);
    int zlibLevel() const;
    bool restoreFrom(QIODevice *stream, const QString &archiveName, const QString &targetDir);
    bool shouldRestore(const QString &target, qint32 stored) const;
    bool commitRestored(RestoredFile &file);
    // outputLimit: most bytes the section may expand to (-1: no limit).
    // Reads one data section; returns the bytes it unpacked (0 when it only skips).
    qint64 readDataSection(QIODevice &in, QIODevice *out, bool write, qint64 outputLimit);
    QString readTitle(QIODevice &in, QStringList *list);
    QString titleOf(QIODevice &in, QStringList *list);
    // Ends the run with the code; detail (the operation, the path and the reason) follows the
    // code's text in the message.
    void fail(qint32 code, const QString &detail = {});
    bool askForDisk(quint16 volume);
    void progress(const QString &filename, qint64 done);
    void pumpEvents();

    QString m_backupTitle;
    TBackupMode m_backupMode = TBackupMode::bmAll;
    TCompressionLevel m_compressionLevel = TCompressionLevel::clFastest;
    TRestoreMode m_restoreMode = TRestoreMode::rmAll;
    qint32 m_maxSize = 0;
    bool m_setArchiveFlag = false;
    bool m_restoreFullPath = false;
    bool m_saveFileId = false;
    bool m_storeFileNamesOnly = false;

    TProgressEvent m_onProgress;
    TNeedDiskEvent m_onNeedDisk;
    TRestoreFileEvent m_onRestoreFile;
    TFileRestoredEvent m_onFileRestored;
    TBackupErrorEvent m_onError;
    ErrorReporter m_reporter;

    qint64 m_totalSize = 0;
    qint32 m_fileCount = 0;
    qint32 m_filesDone = 0;
    qint64 m_bytesProcessed = 0;
    qint64 m_bytesWritten = 0;
    QString m_currentName;
    bool m_busy = false;
    bool m_continue = true;
    qint32 m_errorCode = 0;
    QString m_errorDetail;
    qint32 m_compressionRate = 0;
    std::unique_ptr<detail::BlockCodec> m_codec;
    QList<const PackedFile *> m_packed;
};

} // namespace qor
