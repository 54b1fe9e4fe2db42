/*
 * Writes a file and, at the same time, a compressed copy of its blocks to a temporary file.
 * writeData gathers bytes into pending, handOver queues full blocks, and packBlocks takes them on
 * its own thread. close queues the last partial block, joins the thread and settles whether the
 * result is complete. The queue, the closing flag and the failure text pass between the two
 * threads under one mutex and condition variable.
 */
#include "qor/PackedFile.h"

#include "PackedFileState.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qor {

using detail::kBlockSize;
using detail::PackedFileState;

namespace {

// Blocks waiting for the thread: enough to ride over a slow block, little memory.
constexpr size_t kQueued = 8;

// Runs on the packer thread until the queue is drained after closing, or until something fails. It
// uses both files and packedLengths without the lock, so the other thread must leave them alone
// until it has joined.
void packBlocks(PackedFileState &s)
{
    detail::BlockCodec codec;
    for (;;) {
        std::vector<char> block;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return !s.queue.empty() || s.closing; });
            // An empty queue here means closing is set; while blocks remain, closing does not end
            // the loop.
            if (s.queue.empty())
                return;
            block = std::move(s.queue.front());
            s.queue.pop_front();
        }
        // Wakes a writer waiting in handOver for room. Writing and compressing happen outside the
        // lock so that it can go on filling the next block.
        s.changed.notify_all();
        if (s.file.write(block.data(), qint64(block.size())) != qint64(block.size())) {
            {
                const std::lock_guard lock(s.mutex);
                s.failure = u"gravar %1: %2"_s.arg(s.file.fileName(), s.file.errorString());
                s.queue.clear();
            }
            s.changed.notify_all();
            return;
        }
        int packedLen = 0;
        const auto packed = codec.deflateBlock(block.data(), int(block.size()), s.zlibLevel, packedLen);
        QString failure;
        if (packed == detail::BlockCodec::Packed::Failed) {
            failure = TBackupFile::ErrorText(TBackupFile::ErrCompression);
        } else {
            const bool compressed = packed == detail::BlockCodec::Packed::Compressed;
            const qint32 len = compressed ? packedLen : qint32(block.size());
            // The sign tells how the block is stored: 1000 bytes packed to 400 give 400, and 1000
            // bytes kept as they are give -1000.
            const qint32 stored = compressed ? len : -len;
            const qint32 head = qToLittleEndian(stored);
            if (s.blocks.write(reinterpret_cast<const char *>(&head), 4) != 4
                || s.blocks.write(compressed ? codec.output() : block.data(), len) != len)
                failure = u"gravar %1: %2"_s.arg(s.blocks.fileName(), s.blocks.errorString());
            else
                s.packedLengths.push_back(stored);
        }
        if (!failure.isEmpty()) {
            {
                const std::lock_guard lock(s.mutex);
                s.failure = failure;
                s.queue.clear();
            }
            s.changed.notify_all();
            return;
        }
    }
}

} // namespace

PackedFile::PackedFile(const QString &fileName, TCompressionLevel level, QObject *parent)
    : QIODevice(parent), m_state(std::make_unique<PackedFileState>())
{
    m_state->file.setFileName(fileName);
    m_state->level = level;
    m_state->zlibLevel = detail::zlibLevel(level);
}

PackedFile::~PackedFile()
{
    auto &s = *m_state;
    // Destroying a joinable std::thread would terminate the program. Without a close, waiting
    // blocks are dropped and the thread ends after the block in hand.
    if (s.packer.joinable()) {
        {
            const std::lock_guard lock(s.mutex);
            s.queue.clear();
            s.closing = true;
        }
        s.changed.notify_all();
        s.packer.join();
    }
}

QString PackedFile::fileName() const { return m_state->file.fileName(); }
TCompressionLevel PackedFile::compressionLevel() const { return m_state->level; }
QString PackedFile::failure() const { return m_state->failure; }

void PackedFile::fail(const QString &why)
{
    // The first failure is kept, since later ones are often its consequence. There is no lock
    // here, so call it only while the packer is not running, as open and close do.
    if (m_state->failure.isEmpty())
        m_state->failure = why;
    setErrorString(m_state->failure);
}

bool PackedFile::open(OpenMode mode)
{
    auto &s = *m_state;
    // Accepts writing only; ReadWrite is refused because it includes ReadOnly.
    if (isOpen() || s.packer.joinable() || (mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    s.failure.clear();
    s.complete = false;
    s.size = 0;
    s.packedLengths.clear();
    s.closing = false;
    // Written by the thread, a whole block at a time: a buffer would only copy it once more.
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(u"criar %1: %2"_s.arg(s.file.fileName(), s.file.errorString()));
        return false;
    }
    s.blocks.setFileTemplate(s.file.fileName() + u".blocosXXXXXX"_s);
    if (!s.blocks.open()) {
        fail(u"criar %1: %2"_s.arg(s.blocks.fileTemplate(), s.blocks.errorString()));
        s.file.close();
        return false;
    }
    s.pending.clear();
    s.pending.reserve(kBlockSize);
    // Started last, so the early returns above leave no thread to join.
    s.packer = std::thread(packBlocks, std::ref(s));
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool PackedFile::handOver()
{
    auto &s = *m_state;
    {
        std::unique_lock lock(s.mutex);
        // A failure must also end the wait: the thread has then stopped and will never make room.
        s.changed.wait(lock, [&] { return s.queue.size() < kQueued || !s.failure.isEmpty(); });
        if (!s.failure.isEmpty()) {
            lock.unlock();
            setErrorString(s.failure);
            return false;
        }
        s.queue.push_back(std::move(s.pending));
    }
    s.changed.notify_all();
    // The moved-from vector has no guaranteed content, so it is replaced before being filled
    // again.
    s.pending = {};
    s.pending.reserve(kBlockSize);
    return true;
}

qint64 PackedFile::writeData(const char *data, qint64 len)
{
    auto &s = *m_state;
    s.size += len;
    for (qint64 at = 0; at < len;) {
        // If pending lacks 10 bytes and 25 arrive, 10 complete the block, which is handed over,
        // and 15 start the next.
        const qint64 n = std::min<qint64>(kBlockSize - qint64(s.pending.size()), len - at);
        s.pending.insert(s.pending.end(), data + at, data + at + n);
        at += n;
        if (qint64(s.pending.size()) == kBlockSize && !handOver())
            return -1;
    }
    return len;
}

qint64 PackedFile::readData(char *, qint64) { return -1; }

void PackedFile::close()
{
    auto &s = *m_state;
    if (!isOpen())
        return;
    if (!s.pending.empty())
        handOver();
    {
        const std::lock_guard lock(s.mutex);
        // Set after the last handOver; set earlier, the thread could find the queue empty and
        // leave before that block arrived.
        s.closing = true;
    }
    s.changed.notify_all();
    // From here on the thread is gone, so the state is read without the lock.
    s.packer.join();
    if (!s.failure.isEmpty())
        setErrorString(s.failure);
    if (!s.blocks.flush())
        fail(u"gravar %1: %2"_s.arg(s.blocks.fileName(), s.blocks.errorString()));
    if (!s.file.flush())
        fail(u"gravar %1: %2"_s.arg(s.file.fileName(), s.file.errorString()));
    s.file.close();
    s.complete = s.failure.isEmpty();
    // The time is taken after the file is closed, when no more writes from here can change it.
    if (s.complete)
        s.modified = QFileInfo(s.file.fileName()).lastModified();
    QIODevice::close();
}

} // namespace qor
