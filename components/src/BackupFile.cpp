#include "qor/BackupFile.h"

#include "BackupFileArchiveFlag.h"
#include "BackupFileCodec.h"
#include "BackupFileCollector.h"
#include "BackupFileDosTime.h"
#include "BackupFileReplacingFile.h"
#include "PackedFileState.h"
#include "qor/PackedFile.h"
#include "qor/CodePages.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qor {

using detail::BlockCodec;
using detail::kBlockSize;

namespace {

constexpr char kSignature[4] = {'E', 'C', '2', '\0'};
constexpr char kFileList[] = "FILE:LIST";
constexpr char kNextDisk[] = "NEXT:DISK";
constexpr qint32 kNextDiskNameLength = 12;
// Room left in a volume for a full block: the block, its length and 100 bytes of slack for
// the end of the section and the volume-change entry.
constexpr qint32 kVolumeReserve = kBlockSize + 100;
constexpr int kLastVolume = 999;
// Bounds of what a reader accepts, far above anything a writer makes, so that a damaged
// length cannot make it allocate without limit.
constexpr qint32 kMaxTitleLength = 1 << 20;
constexpr qint32 kMaxNameLength = 32767;
constexpr qint64 kMaxFileListText = qint64(64) << 20;

QString readFailure() { return u"Erro na leitura do arquivo"_s; }
QString invalidArchive() { return u"Tipo de arquivo inválido"_s; }

void putInt32(char *p, qint32 v)
{
    const auto u = quint32(v);
    p[0] = char(u & 0xFF);
    p[1] = char((u >> 8) & 0xFF);
    p[2] = char((u >> 16) & 0xFF);
    p[3] = char((u >> 24) & 0xFF);
}

TPercentage percentOf(qint64 done, qint64 total)
{
    if (total <= 0 || done <= 0)
        return 0;
    return TPercentage(std::min<qint64>(100, done * 100 / total));
}

// Reads the archive's fields. Every length is checked before anything is read or
// allocated; what is not there throws.
class Input
{
public:
    explicit Input(QIODevice &device) : m_device(device), m_size(device.isSequential() ? -1 : device.size()) {}

    QIODevice &device() { return m_device; }

    void read(char *to, qint64 len)
    {
        if (!fits(len) || m_device.read(to, len) != len)
            throw EBackupFileError(readFailure());
    }

    qint32 int32()
    {
        unsigned char b[4];
        read(reinterpret_cast<char *>(b), 4);
        return qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
    }

    // A length-prefixed text field of at most maxLength bytes.
    QByteArray text(qint32 len, qint32 maxLength)
    {
        if (len < 0 || len > maxLength)
            throw EBackupFileError(invalidArchive());
        QByteArray b(len, Qt::Uninitialized);
        read(b.data(), len);
        return b;
    }

    void skip(qint64 len)
    {
        if (!fits(len) || m_device.skip(len) != len)
            throw EBackupFileError(readFailure());
    }

    // Whether len more bytes can be there (always, for a device of unknown size).
    bool fits(qint64 len) const { return len >= 0 && (m_size < 0 || len <= m_size - m_device.pos()); }

private:
    QIODevice &m_device;
    qint64 m_size;
};

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(u"\r\n|\n|\r"_s));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isDriveRoot(QStringView name)
{
    return name.size() >= 3 && name[0].isLetter() && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/');
}

// Where a stored name is restored below dir: its bare file name, or with fullPath the stored
// path without its root (a drive such as c:\, or the leading separators). Names that would
// climb out of dir give an empty result.
QString targetBelow(const QString &dir, const QString &name, bool fullPath)
{
    QString rel = name;
    if (fullPath) {
        if (isDriveRoot(rel))
            rel = rel.mid(3);
    } else {
        const qsizetype sep = std::max(rel.lastIndexOf(u'\\'), rel.lastIndexOf(u'/'));
        rel = rel.mid(sep + 1);
    }
    QStringList parts;
    for (const QString &p : rel.split(QRegularExpression(u"[\\\\/]"_s), Qt::SkipEmptyParts)) {
        if (p == u".")
            continue;
#ifdef Q_OS_WIN
        if (p == u".." || p.contains(u':'))
#else
        if (p == u"..")
#endif
            return {};
        parts << p;
    }
    if (parts.isEmpty())
        return {};
    return dir + parts.join(u'/');
}

// Whether a stored name has a ".." part. A writer stores full paths as collected, never
// with one, so such a name is damage or an attempt to write somewhere else.
bool climbs(const QString &name)
{
    const QStringList parts = name.split(QRegularExpression(u"[\\\\/]"_s));
    return parts.contains(u".."_s);
}

TBackupFile::DiskPromptHook &diskPromptHook()
{
    static TBackupFile::DiskPromptHook hook;
    return hook;
}

TBackupFile::EventPump &eventPump()
{
    static TBackupFile::EventPump pump;
    return pump;
}

class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

} // namespace

// The archive being written: the caller's stream, or volume files written under temporary
// names that take their names together once the last one is complete, so an archive that is
// not completed never replaces a file of its name, nor mixes with an older set of volumes.
class TBackupFile::Writer
{
public:
    Writer(TBackupFile &owner, QIODevice *stream) : m_owner(owner), m_out(stream) {}

    bool openVolume(const QString &name)
    {
        auto volume = std::make_unique<detail::ReplacingFile>(name);
        m_volumePos = 0;
        m_name = name;
        if (!volume->open()) {
            m_owner.fail(ErrWriteArchive, volume->failure());
            m_out = nullptr;
            return false;
        }
        m_out = &volume->file();
        m_volumes.push_back(std::move(volume));
        return true;
    }

    // Ends the volume being written; it keeps its temporary name until the set is placed.
    bool closeVolume()
    {
        if (m_volumes.empty() || !m_out)
            return true;
        m_out = nullptr;
        if (!m_volumes.back()->finish(QDateTime(), true)) {
            m_owner.fail(ErrWriteArchive, m_volumes.back()->failure());
            return false;
        }
        return true;
    }

    // Puts the whole set in place, the first volume last, then removes the further volumes
    // of an older set of the name, which would otherwise read as the continuation of this one.
    bool placeSet(const QString &archiveName)
    {
        for (auto it = m_volumes.rbegin(); it != m_volumes.rend(); ++it) {
            if (!(*it)->place()) {
                m_owner.fail(ErrWriteArchive, (*it)->failure());
                return false;
            }
        }
        for (int v = int(m_volumes.size()) + 1; v <= kLastVolume; ++v) {
            const QString older = VolumeFileName(archiveName, v);
            if (!QFileInfo::exists(older) || !QFile::remove(older))
                break;
        }
        return true;
    }

    // Drops every volume not yet placed.
    void discard()
    {
        m_out = nullptr;
        m_volumes.clear();
    }

    bool write(const char *data, qint64 len)
    {
        if (!m_out || m_out->write(data, len) != len) {
            m_owner.fail(ErrWriteArchive, m_out ? u"gravar %1: %2"_s.arg(m_name, m_out->errorString()) : QString());
            return false;
        }
        m_volumePos += len;
        return true;
    }
    bool write(const QByteArray &b) { return write(b.constData(), b.size()); }
    bool writeInt32(qint32 v)
    {
        char b[4];
        putInt32(b, v);
        return write(b, 4);
    }

    bool roomForBlock(qint32 maxSize) const { return maxSize == 0 || m_volumePos < qint64(maxSize) - kVolumeReserve; }
    const QString &name() const { return m_name; }

private:
    TBackupFile &m_owner;
    QIODevice *m_out;
    std::vector<std::unique_ptr<detail::ReplacingFile>> m_volumes;
    qint64 m_volumePos = 0;
    QString m_name;
};

TBackupFile::TBackupFile(QObject *parent) : QObject(parent), m_codec(std::make_unique<BlockCodec>()) {}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode)
{
    m_backupMode = mode;
    if (mode == TBackupMode::bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::setMaxSize(qint32 bytes)
{
    if (bytes < 0 || (bytes > 0 && bytes < MinimumMaxSize))
        throw std::invalid_argument(u"Tamanho de volume inválido: %1 bytes (0 ou pelo menos %2)."_s
                                        .arg(bytes)
                                        .arg(MinimumMaxSize)
                                        .toStdString());
    m_maxSize = bytes;
}

void TBackupFile::setOnError(TBackupErrorEvent handler)
{
    m_onError = std::move(handler);
    if (m_onError)
        m_reporter.setOnError([this](int code, const QString &text) { m_onError(*this, code, text); });
    else
        m_reporter.setOnError({});
}

TBackupFile::DiskPromptHook TBackupFile::setDiskPromptHook(DiskPromptHook hook)
{
    return std::exchange(diskPromptHook(), std::move(hook));
}

TBackupFile::EventPump TBackupFile::setEventPump(EventPump pump) { return std::exchange(eventPump(), std::move(pump)); }

QString TBackupFile::ErrorText(qint32 code)
{
    switch (code) {
    case ErrReadFile:
    case ErrOpenArchive:
        return u"Erro na leitura do arquivo"_s;
    case ErrWriteFile:
    case ErrWriteArchive:
        return u"Erro na gravação do arquivo"_s;
    case ErrArchiveType:
        return u"Tipo de arquivo inválido"_s;
    case ErrCompression:
        return u"Erro na compressão"_s;
    case ErrTempFile:
        return u"Errao na criação do arquivo temporário"_s;
    default:
        return u"Erro %1"_s.arg(code);
    }
}

void TBackupFile::MessageError(qint32 code)
{
    // The numbered text first, then what failed where and why.
    const QString text = ErrorText(code);
    m_reporter.report(code, m_errorDetail.isEmpty() ? text : text + u": "_s + m_errorDetail);
}

void TBackupFile::fail(qint32 code, const QString &detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    m_continue = false;
}

void TBackupFile::pumpEvents()
{
    if (eventPump())
        eventPump()();
}

void TBackupFile::progress(const QString &filename, qint64 done)
{
    if (!m_onProgress)
        return;
    bool go = true;
    m_onProgress(*this, filename, percentOf(done, m_totalSize), go);
    if (!go)
        m_continue = false;
}

bool TBackupFile::askForDisk(quint16 volume)
{
    bool go = true;
    if (m_onNeedDisk) {
        m_onNeedDisk(*this, volume, go);
        return go;
    }
    const QString title = u"Informação"_s;
    const QString text = u"Por favor, insira o disquete nº %1 para continuar."_s.arg(volume);
    if (diskPromptHook())
        return diskPromptHook()(title, text);
    // Nobody to ask: the run ends as if Cancel had been chosen.
    qWarning("%s", qPrintable(text));
    return false;
}

qint32 TBackupFile::CompressionRate() const { return m_compressionRate; }

QString TBackupFile::VolumeFileName(const QString &archiveName, int volume)
{
    const qsizetype sep = std::max(archiveName.lastIndexOf(u'/'), archiveName.lastIndexOf(u'\\'));
    const qsizetype dot = archiveName.lastIndexOf(u'.');
    const QString base = dot > sep ? archiveName.left(dot) : archiveName;
    return base + u'.' + u"%1"_s.arg(volume, 3, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------
// Writing

int TBackupFile::zlibLevel() const { return detail::zlibLevel(m_compressionLevel); }

void TBackupFile::usePacked(const PackedFile &file)
{
    if (!m_packed.contains(&file))
        m_packed.append(&file);
}

bool TBackupFile::Backup(const QStringList &specs, const QString &archiveName)
{
    return backupTo(specs, archiveName, nullptr);
}

bool TBackupFile::BackupToStream(const QStringList &specs, QIODevice *stream)
{
    m_maxSize = 0;
    if (!stream)
        return false;
    try {
        return backupTo(specs, QString(), stream);
    } catch (const std::exception &) {
        // The stream variant answers every failure with its result.
        return false;
    }
}

bool TBackupFile::backupTo(const QStringList &specs, const QString &archiveName, QIODevice *stream)
{
    if (m_busy)
        return false;
    const QByteArray title = toWindows1252(m_backupTitle);
    if (title.size() > kMaxTitleLength)
        throw EBackupFileError(u"O título da cópia passa de %1 caracteres."_s.arg(kMaxTitleLength));

    m_errorCode = 0;
    m_errorDetail.clear();
    m_continue = true;
    BusyScope busy(m_busy);
    const QList<detail::CollectedFile> files = detail::collectFiles(specs, archiveName, m_backupMode == TBackupMode::bmIncremental);
    m_currentName.clear();
    m_totalSize = 0;
    m_filesDone = 0;
    m_bytesProcessed = 0;
    m_bytesWritten = 0;
    m_compressionRate = 0;
    progress(QString(), 0);

    struct Entry
    {
        QString path;
        QString storedName;
        bool fileList;
        qint64 size = -1; // as measured for the title; -1: missing
    };
    QList<Entry> entries;
    QHash<QString, QString> storedPaths;
    QByteArray listText;
    for (const detail::CollectedFile &f : files) {
        const QString storedName = m_storeFileNamesOnly ? f.storedName.section(QRegularExpression(u"[\\\\/]"_s), -1)
                                                        : f.storedName;
        // Names are stored in lower case: two files that differ only by case (or, storing
        // names only, two of one name in different folders) would restore as one.
        if (const auto same = storedPaths.constFind(storedName); same != storedPaths.constEnd())
            throw EBackupFileError(u"Os arquivos %1 e %2 teriam o mesmo nome (%3) no arquivo de cópia; "
                                    "nada foi gravado."_s
                                       .arg(*same, f.path, storedName));
        storedPaths.insert(storedName, f.path);
        entries.append({f.path, storedName, false});
        if (!QFileInfo::exists(f.path))
            continue;
        QFile file(f.path);
        if (!file.open(QIODevice::ReadOnly))
            throw EBackupFileError(u"Erro na leitura do arquivo %1: %2"_s.arg(f.path, file.errorString()));
        entries.last().size = file.size();
        m_totalSize += file.size();
        if (m_saveFileId)
            listText += toWindows1252(storedName) + '\t'
                        + QByteArray::number(detail::toDosDateTime(file.fileTime(QFileDevice::FileModificationTime))) + '='
                        + QByteArray::number(file.size()) + "\r\n";
    }

    QTemporaryFile listFile(QDir::tempPath() + u"/FIDXXXXXX"_s);
    if (m_saveFileId) {
        if (listFile.open() && listFile.write(listText) == listText.size() && listFile.flush()) {
            listFile.close();
            entries.prepend({listFile.fileName(), QString::fromLatin1(kFileList), true, listText.size()});
            m_totalSize += listText.size();
        } else {
            fail(ErrTempFile);
        }
    }
    if (m_totalSize > std::numeric_limits<qint32>::max())
        throw EBackupFileError(u"Os arquivos somam %1 bytes, mais que os 2.147.483.647 bytes que uma cópia comporta."_s
                                   .arg(m_totalSize));

    Writer out(*this, stream);
    int volume = 1;
    m_fileCount = qint32(files.size());
    if (m_continue && (stream || out.openVolume(archiveName))) {
        if (stream && !stream->isWritable())
            fail(ErrWriteArchive);
        else if (!(out.writeInt32(qint32(title.size())) && out.write(title) && out.writeInt32(qint32(m_totalSize))
                   && out.writeInt32(m_fileCount)))
            fail(ErrWriteArchive);
    }

    QStringList stored;
    for (const Entry &e : std::as_const(entries)) {
        if (!m_continue)
            break;
        if (e.size < 0)
            continue;
        QFile in(e.path);
        if (!in.open(QIODevice::ReadOnly)) {
            fail(ErrReadFile, u"ler %1: %2"_s.arg(e.path, in.errorString()));
            break;
        }
        // Blocks packed while the file was written take the place of reading and packing it.
        const detail::PackedFileState *packed = nullptr;
        QFile packedBlocks;
        size_t nextBlock = 0;
        for (const PackedFile *p : std::as_const(m_packed)) {
            const detail::PackedFileState &s = *p->m_state;
            if (s.complete && s.zlibLevel == zlibLevel() && s.size == e.size
                && qint64(s.packedLengths.size()) == (e.size + kBlockSize - 1) / kBlockSize
                && QFileInfo(s.file.fileName()).absoluteFilePath() == QFileInfo(e.path).absoluteFilePath()
                && in.fileTime(QFileDevice::FileModificationTime) == s.modified) {
                packedBlocks.setFileName(s.blocks.fileName());
                if (packedBlocks.open(QIODevice::ReadOnly))
                    packed = &s;
                break;
            }
        }
        // Exactly the bytes the title counts: a file that grows meanwhile is cut there, one
        // that shrinks ends the run.
        qint64 remaining = e.size;
        m_currentName = e.storedName;
        const QByteArray name = toWindows1252(e.storedName);
        if (name.size() > kMaxNameLength) {
            fail(ErrWriteArchive);
            break;
        }
        if (!(out.writeInt32(qint32(name.size())) && out.write(name)
              && out.writeInt32(detail::toDosDateTime(in.fileTime(QFileDevice::FileModificationTime)))))
            break;

        // Data sections until the file is used up; a full volume ends the section and the
        // file goes on in a section of the next volume.
        bool complete = false;
        for (;;) {
            if (!out.write(kSignature, 4))
                break;
            m_bytesWritten += 4;
            while (remaining > 0 && m_continue && out.roomForBlock(m_maxSize)) {
                if (packed) {
                    const qint32 stored = packed->packedLengths[nextBlock++];
                    const qint32 len = stored < 0 ? -stored : stored;
                    const qint64 n = std::min<qint64>(kBlockSize, remaining);
                    if (packedBlocks.skip(4) != 4 || packedBlocks.read(m_codec->input(), len) != len) {
                        fail(ErrReadFile, u"ler %1: %2"_s.arg(packedBlocks.fileName(), packedBlocks.errorString()));
                        break;
                    }
                    remaining -= n;
                    m_bytesProcessed += n;
                    if (!(out.writeInt32(stored) && out.write(m_codec->input(), len)))
                        break;
                    m_bytesWritten += len + 4;
                    pumpEvents();
                    progress(m_currentName, m_bytesProcessed);
                    continue;
                }
                const qint64 n = in.read(m_codec->input(), std::min<qint64>(kBlockSize, remaining));
                if (n <= 0) {
                    fail(ErrReadFile, n < 0 ? u"ler %1: %2"_s.arg(e.path, in.errorString())
                                            : u"ler %1: o arquivo diminuiu durante a cópia"_s.arg(e.path));
                    break;
                }
                remaining -= n;
                m_bytesProcessed += n;
                int packedLen = 0;
                const BlockCodec::Packed packed = m_codec->deflateBlock(m_codec->input(), int(n), zlibLevel(), packedLen);
                if (packed == BlockCodec::Packed::Failed) {
                    fail(ErrCompression);
                    break;
                }
                const bool compressed = packed == BlockCodec::Packed::Compressed;
                const qint32 len = compressed ? packedLen : qint32(n);
                if (!(out.writeInt32(compressed ? len : -len) && out.write(compressed ? m_codec->output() : m_codec->input(), len)))
                    break;
                m_bytesWritten += len + 4;
                pumpEvents();
                progress(m_currentName, m_bytesProcessed);
            }
            if (!out.writeInt32(0))
                break;
            complete = remaining == 0 && m_continue;
            if (complete || !m_continue)
                break;
            if (volume >= kLastVolume) {
                fail(ErrWriteArchive);
                break;
            }
            ++volume;
            if (!(out.writeInt32(kNextDiskNameLength) && out.write(kNextDisk, 9)
                  && out.write(u"%1"_s.arg(volume, 3, 10, QLatin1Char('0')).toLatin1()) && out.closeVolume()))
                break;
            if (!askForDisk(quint16(volume))) {
                m_continue = false;
                break;
            }
            if (!out.openVolume(VolumeFileName(out.name(), volume)))
                break;
        }
        in.close();
        if (complete && !e.fileList) {
            stored << e.path;
            ++m_filesDone;
        }
    }

    bool result = false;
    if (m_continue && out.writeInt32(0))
        result = !stream ? out.closeVolume() && out.placeSet(archiveName) : true;
    if (!result)
        out.discard();
    // Only an archive that exists in full may take the files off the next incremental run.
    if (result && m_setArchiveFlag)
        for (const QString &path : std::as_const(stored))
            detail::clearArchiveFlag(path); // a flag that cannot be cleared only means the file is taken again
    if (m_totalSize > 0)
        m_compressionRate = qint32(100 - m_bytesWritten * 100 / m_totalSize);
    m_currentName.clear();
    if (m_onProgress) {
        bool go = true;
        m_onProgress(*this, QString(), 100, go);
    }
    if (m_errorCode != 0)
        MessageError(m_errorCode);
    return result;
}

// ---------------------------------------------------------------------------------------
// Reading

void TBackupFile::DeCompress(QIODevice &in, QIODevice *out, bool write) { readDataSection(in, out, write, -1); }

qint64 TBackupFile::readDataSection(QIODevice &device, QIODevice *out, bool write, qint64 outputLimit)
{
    Input in(device);
    char sig[4];
    in.read(sig, 4);
    if (std::memcmp(sig, kSignature, 4) != 0)
        throw EBackupFileError(invalidArchive());
    const bool toFile = write && qobject_cast<QFileDevice *>(out) != nullptr;
    qint64 produced = 0;
    while (m_continue) {
        const qint32 len = in.int32();
        if (len == 0)
            break;
        if (len > kBlockSize || len < -kBlockSize)
            throw EBackupFileError(invalidArchive());
        const int size = len > 0 ? len : -len;
        int outLen = 0;
        if (write) {
            in.read(m_codec->input(), size);
            const char *data = m_codec->input();
            outLen = size;
            if (len > 0) {
                if (!m_codec->inflateBlock(m_codec->input(), size, outLen)) {
                    fail(ErrCompression);
                    break;
                }
                data = m_codec->output();
            }
            produced += outLen;
            if (outputLimit >= 0 && produced > outputLimit)
                throw EBackupFileError(invalidArchive());
            if (out && out->write(data, outLen) != outLen) {
                const auto *file = qobject_cast<QFileDevice *>(out);
                fail(ErrWriteFile, u"gravar %1: %2"_s.arg(file ? file->fileName() : m_currentName, out->errorString()));
                break;
            }
        } else {
            in.skip(size);
        }
        pumpEvents();
        if (toFile) {
            m_bytesProcessed += outLen;
            progress(m_currentName, m_bytesProcessed);
        }
    }
    return produced;
}

// The file being restored. It is written beside its target and put in place once its data
// has arrived in full, so a run that fails or stops never leaves a half-written file where a
// good one was.
struct TBackupFile::RestoredFile
{
    std::unique_ptr<detail::ReplacingFile> file;
    QString target;
    qint32 date = 0;
    qint64 size = 0;      // bytes restored
    qint64 expected = -1; // as the archive's file list has it, -1 without
};

bool TBackupFile::commitRestored(RestoredFile &r)
{
    if (!r.file)
        return true;
    QString name = r.target;
    if (r.expected >= 0 && r.size != r.expected) {
        // Volumes of another copy, or a damaged one: the file is not the one stored.
        fail(ErrReadFile, u"%1: %2 bytes restaurados, %3 na lista do arquivo de cópia"_s
                              .arg(r.target).arg(r.size).arg(r.expected));
        r.file.reset();
        return false;
    }
    if (m_onFileRestored)
        m_onFileRestored(*this, name, r.file->file());
    bool ok = r.file->commit(detail::fromDosDateTime(r.date));
    QString why = r.file->failure();
    r.file.reset();
    if (ok && name != r.target) {
        QFile::remove(name);
        ok = QFile::rename(r.target, name);
        if (!ok)
            why = u"renomear %1 para %2"_s.arg(r.target, name);
    }
    if (!ok) {
        fail(ErrWriteFile, why);
        return false;
    }
    ++m_filesDone;
    return true;
}

bool TBackupFile::Restore(const QString &archiveName, const QString &targetDir)
{
    if (!QFileInfo::exists(archiveName))
        return false;
    return restoreFrom(nullptr, archiveName, targetDir);
}

bool TBackupFile::RestoreFromStream(QIODevice *stream, const QString &targetDir)
{
    if (!stream)
        return false;
    try {
        return restoreFrom(stream, QString(), targetDir);
    } catch (const std::exception &) {
        // The stream variant answers every failure with its result.
        return false;
    }
}

bool TBackupFile::shouldRestore(const QString &target, qint32 stored) const
{
    const QFileInfo info(target);
    const bool exists = info.exists();
    // DOS date-times order as unsigned numbers (from 2044 on the top bit is set).
    const bool older = exists && quint32(detail::toDosDateTime(info.lastModified())) < quint32(stored);
    switch (m_restoreMode) {
    case TRestoreMode::rmAll:
        return true;
    case TRestoreMode::rmNoOverwrite:
        return !exists;
    case TRestoreMode::rmNewer:
        return !exists || older;
    case TRestoreMode::rmExisting:
        return exists;
    case TRestoreMode::rmExistingNewer:
        return older;
    }
    return false;
}

bool TBackupFile::restoreFrom(QIODevice *stream, const QString &archiveName, const QString &targetDir)
{
    if (m_busy)
        return false;
    QString dir = targetDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    m_errorCode = 0;
    m_errorDetail.clear();
    m_filesDone = 0;
    m_continue = true;
    m_currentName.clear();

    QFile archive;
    QIODevice *device = stream;
    if (!stream) {
        archive.setFileName(archiveName);
        if (!archive.open(QIODevice::ReadOnly))
            throw EBackupFileError(readFailure());
        device = &archive;
    }
    BusyScope busy(m_busy);
    try {
        Input header(*device);
        const qint32 titleLength = header.int32();
        header.text(titleLength, kMaxTitleLength);
        m_totalSize = header.int32();
        m_fileCount = header.int32();
    } catch (const EBackupFileError &) {
        throw EBackupFileError(readFailure());
    }
    m_bytesProcessed = 0;

    RestoredFile pending;
    QString volumeName = archiveName;
    int volume = 1;
    // What the archive says it holds: each file's size in its list (when it has one), and
    // all the bytes in its title. A set whose volumes come from different copies restores
    // other sizes.
    QHash<QString, qint64> listed;
    qint64 bytesRead = 0;
    while (m_continue) {
        Input in(*device);
        const qint32 nameLength = in.int32();
        if (nameLength == 0) {
            // A file whose size disagrees with the list is reported by its commit.
            if (bytesRead != m_totalSize && (pending.expected < 0 || pending.size == pending.expected)) {
                fail(ErrReadFile, u"%1: o arquivo de cópia tem %2 bytes de dados, o título diz %3"_s
                                      .arg(pending.file ? pending.target : archiveName)
                                      .arg(bytesRead)
                                      .arg(m_totalSize));
                break;
            }
            commitRestored(pending);
            break;
        }
        if (nameLength < 0)
            throw EBackupFileError(invalidArchive());
        const QByteArray nameBytes = in.text(nameLength, kMaxNameLength);

        if (nameBytes.startsWith(kNextDisk)) {
            // The data of the file in progress goes on at the start of the next volume, which
            // must be the one that follows this one.
            bool digits = nameBytes.size() == kNextDiskNameLength;
            const int next = digits ? nameBytes.mid(9).toInt(&digits) : 0;
            if (!digits || next != volume + 1 || stream)
                throw EBackupFileError(invalidArchive());
            archive.close();
            QString nextName;
            do {
                if (!askForDisk(quint16(next))) {
                    m_continue = false;
                    break;
                }
                nextName = VolumeFileName(volumeName, next);
            } while (!QFileInfo::exists(nextName));
            if (!m_continue)
                break;
            archive.setFileName(nextName);
            if (!archive.open(QIODevice::ReadOnly))
                throw EBackupFileError(readFailure());
            volumeName = nextName;
            volume = next;
            if (pending.file) {
                try {
                    const qint64 n = readDataSection(archive, &pending.file->file(), true, -1);
                    pending.size += n;
                    bytesRead += n;
                } catch (const EBackupFileError &) {
                    fail(ErrReadFile, u"ler %1"_s.arg(nextName));
                }
            } else {
                bytesRead += readDataSection(archive, nullptr, true, -1);
            }
            continue;
        }

        if (!commitRestored(pending))
            break;
        const qint32 date = in.int32();
        const QString name = fromWindows1252(nameBytes);
        m_currentName = name;
        if (name == QLatin1String(kFileList)) {
            QBuffer text;
            text.open(QIODevice::WriteOnly);
            bytesRead += readDataSection(*device, &text, true, kMaxFileListText);
            for (const QString &line : linesOf(fromWindows1252(text.data()))) {
                // name TAB date = size
                const qsizetype tab = line.lastIndexOf(u'\t');
                const qsizetype eq = line.lastIndexOf(u'=');
                bool ok = false;
                const qint64 size = eq > tab ? line.mid(eq + 1).toLongLong(&ok) : 0;
                if (tab > 0 && ok)
                    listed.insert(line.left(tab).toLower(), size);
            }
            continue;
        }
        QString target;
        if (!name.contains(QChar(u'\0')) && !climbs(name))
            target = dir.isEmpty() ? QString(name).replace(u'\\', u'/') : targetBelow(dir, name, m_restoreFullPath);
        if (target.isEmpty()) {
            // A stored name that no file can have, or that would leave the target directory.
            fail(ErrReadFile);
            break;
        }
        bool doRestore = shouldRestore(target, date);
        if (m_onRestoreFile)
            m_onRestoreFile(*this, target, date, doRestore);
        if (doRestore) {
            const QString targetDirPath = QFileInfo(target).absolutePath();
            QDir().mkpath(targetDirPath);
            doRestore = QFileInfo(targetDirPath).isDir();
        }
        if (!doRestore) {
            // Unpacked all the same, to check the archive's totals.
            bytesRead += readDataSection(*device, nullptr, true, -1);
            continue;
        }
        auto file = std::make_unique<detail::ReplacingFile>(target);
        if (!file->open()) {
            fail(ErrWriteFile, file->failure());
            break;
        }
        qint64 size = 0;
        try {
            size = readDataSection(*device, &file->file(), true, -1);
            bytesRead += size;
        } catch (const EBackupFileError &) {
            fail(ErrReadFile, u"ler %1"_s.arg(archiveName.isEmpty() ? name : volumeName));
        }
        if (m_continue)
            pending = {std::move(file), target, date, size, listed.value(name.toLower(), -1)};
    }
    archive.close();
    // A file left pending here was cut off by a stop, a cancelled prompt or an error: it is
    // dropped and its target stays as it was.
    pending.file.reset();
    const bool result = m_errorCode == 0 && m_continue;
    m_currentName.clear();
    if (m_onProgress) {
        bool go = true;
        m_onProgress(*this, QString(), 100, go);
    }
    if (m_errorCode != 0)
        MessageError(m_errorCode);
    return result;
}

// ---------------------------------------------------------------------------------------
// Title

QString TBackupFile::readTitle(QIODevice &device, QStringList *list)
{
    Input in(device);
    const QByteArray title = in.text(in.int32(), kMaxTitleLength);
    m_totalSize = in.int32();
    m_fileCount = in.int32();
    const qint32 nameLength = in.int32();
    if (nameLength < 0)
        throw EBackupFileError(invalidArchive());
    if (nameLength > 0 && list) {
        const QByteArray name = in.text(nameLength, kMaxNameLength);
        if (name == kFileList) {
            in.int32();
            m_continue = true;
            QBuffer text;
            text.open(QIODevice::WriteOnly);
            readDataSection(device, &text, true, kMaxFileListText);
            if (m_errorCode != 0)
                return {};
            *list = linesOf(fromWindows1252(text.data()));
        }
    }
    return fromWindows1252(title);
}

int TBackupFile::MatchingFileCount(const QStringList &specs, const QString &archiveName)
{
    return int(detail::collectFiles(specs, archiveName, false).size());
}

QString TBackupFile::GetArchiveTitle(const QString &archiveName, QStringList *list)
{
    m_totalSize = 0;
    m_fileCount = 0;
    m_filesDone = 0;
    m_errorCode = 0;
    m_errorDetail.clear();
    if (!QFileInfo::exists(archiveName))
        return {};
    QFile file(archiveName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorCode = ErrOpenArchive;
        MessageError(m_errorCode);
        return {};
    }
    return titleOf(file, list);
}

QString TBackupFile::GetArchiveTitleFromStream(QIODevice *stream, QStringList *list)
{
    m_totalSize = 0;
    m_fileCount = 0;
    m_filesDone = 0;
    m_errorCode = 0;
    m_errorDetail.clear();
    if (!stream)
        return {};
    return titleOf(*stream, list);
}

QString TBackupFile::titleOf(QIODevice &in, QStringList *list)
{
    QString title;
    QStringList files;
    try {
        title = readTitle(in, list ? &files : nullptr);
    } catch (const EBackupFileError &) {
        m_errorCode = ErrArchiveType;
    }
    if (m_errorCode != 0) {
        MessageError(m_errorCode);
        return {};
    }
    if (list)
        *list = files;
    return title;
}

} // namespace qor
