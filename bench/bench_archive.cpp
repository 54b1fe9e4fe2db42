// Packs and unpacks mixed data (text dumps and incompressible bytes) through TBackupFile and
// through plain zlib compress2/uncompress of the same 16 384-byte blocks at the same level,
// with the same file reads and writes, and prints MB/s and the ratio. Both packers sync
// their archive to disk before they finish, as a backup must be there after a crash. Run by hand:
//   build/bin/bench_archive [megabytes=200] [rapido|padrao|maximo|nenhum]
#include "qor/BackupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

using qor::TBackupFile;
using qor::TCompressionLevel;

namespace {

// Both sides of the plain format rely on this size: plainPack reads at most this many bytes per
// frame, and plainUnpack sizes its two buffers with it.
constexpr int kBlock = 16384;
constexpr qint64 kFileSize = 10 << 20;

// Even-numbered files get text, odd ones random bytes, and the last takes what is left: 25 MB
// gives 000.xml and 001.bin of 10 MB and 002.xml of 5 MB. The fixed seed gives the next run the
// same data.
void generate(const QString &dir, qint64 total)
{
    QDir().mkpath(dir);
    QRandomGenerator gen(42);
    QByteArray chunk;
    int n = 0;
    for (qint64 made = 0; made < total; made += kFileSize, ++n) {
        const bool text = n % 2 == 0;
        QFile f(u"%1/%2%3"_s.arg(dir).arg(n, 3, 10, QLatin1Char('0')).arg(text ? u".xml" : u".bin"));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(f.fileName()));
        const qint64 size = std::min(kFileSize, total - made);
        // w is the byte offset in the file. It also starts the ID_OBRA numbers of each text chunk;
        // a chunk has far fewer rows than bytes, so the numbers keep growing through the file.
        for (qint64 w = 0; w < size;) {
            chunk.clear();
            if (text) {
                for (int row = 0; chunk.size() < 1 << 20; ++row) {
                    // One draw feeds the whole row: 123456 gives RUA 3456, area 23456,56 and the
                    // date 2024-04-16.
                    const quint32 r = gen.generate();
                    chunk += "<ROW ID_OBRA=\"" + QByteArray::number(w + row) + "\" NM_LOGRADOURO=\"RUA " + QByteArray::number(r % 5000)
                             + "\" VL_AREA=\"" + QByteArray::number(r % 100000) + "," + QByteArray::number(r % 100)
                             + "\" DT_INICIO=\"2024-0" + QByteArray::number(1 + r % 9) + "-1" + QByteArray::number(r % 10) + "\"/>\r\n";
                }
            } else {
                chunk.resize(1 << 20);
                // fillRange counts 32-bit words, not bytes, hence the division by 4.
                gen.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            }
            // A text chunk ends with the row that reaches 1 MiB, so it can run past the size
            // wanted. The cut holds the file to size bytes, even in mid-row.
            const qint64 len = std::min<qint64>(chunk.size(), size - w);
            f.write(chunk.constData(), len);
            w += len;
        }
    }
}

QStringList filesOf(const QString &dir)
{
    QStringList out;
    // Sorted by name, so the order is fixed: the plain archive holds no names, and plainUnpack
    // matches contents to files by their place in this list.
    for (const QString &f : QDir(dir).entryList(QDir::Files, QDir::Name))
        out << dir + u'/' + f;
    return out;
}

int levelOf(TCompressionLevel l)
{
    switch (l) {
    case TCompressionLevel::clFastest:
        return 1;
    case TCompressionLevel::clNone:
        return 0;
    case TCompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax:
        return 9;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return Z_DEFAULT_COMPRESSION;
}

// The same blocks through compress2, framed with their lengths only.
void plainPack(const QStringList &files, const QString &out, int level)
{
    QFile o(out);
    o.open(QIODevice::WriteOnly);
    // compressBound gives the worst case for a full block, so compress2 has room even for data
    // that grows.
    std::vector<char> in(kBlock), z(compressBound(kBlock));
    for (const QString &name : files) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        for (qint64 n; (n = f.read(in.data(), kBlock)) > 0;) {
            // len goes in as the room in z and comes back as the compressed size, so it must be
            // set again for each block.
            uLongf len = uLongf(z.size());
            if (compress2(reinterpret_cast<Bytef *>(z.data()), &len, reinterpret_cast<Bytef *>(in.data()), uLong(n), level) != Z_OK)
                qFatal("compress2");
            // A negative length marks a block kept as it was read: 16384 random bytes grow when
            // compressed, so -16384 and the raw bytes are written. No frame then exceeds kBlock,
            // which plainUnpack's input buffer needs.
            const bool stored = len > uLongf(kBlock);
            const qint32 l = stored ? -qint32(n) : qint32(len);
            o.write(reinterpret_cast<const char *>(&l), 4);
            o.write(stored ? in.data() : z.data(), stored ? n : qint64(len));
        }
        // Zero is free as the end mark, since a frame holds at least one byte. An empty file is
        // just this mark.
        const qint32 end = 0;
        o.write(reinterpret_cast<const char *>(&end), 4);
    }
    // Empties QFile's own buffer into the system first; fdatasync knows only what has reached the
    // descriptor.
    o.flush();
    ::fdatasync(o.handle());
}

// files must be the list given to plainPack, in the same order. Only the file names are taken from
// it; the contents come from the frames.
void plainUnpack(const QStringList &files, const QString &archive, const QString &dir)
{
    QDir().mkpath(dir);
    QFile a(archive);
    a.open(QIODevice::ReadOnly);
    std::vector<char> z(kBlock), out(kBlock);
    for (const QString &name : files) {
        QFile f(dir + u'/' + QFileInfo(name).fileName());
        f.open(QIODevice::WriteOnly);
        for (;;) {
            // Starts at zero, so a read that gets nothing at the end of the archive counts as an
            // end mark and the loop stops.
            qint32 l = 0;
            a.read(reinterpret_cast<char *>(&l), 4);
            if (l == 0)
                break;
            const int n = l > 0 ? l : -l;
            a.read(z.data(), n);
            if (l < 0) {
                f.write(z.data(), n);
                continue;
            }
            // In: the room in out. Back: the size of the block, which is below kBlock for the tail
            // of a file.
            uLongf len = kBlock;
            if (uncompress(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<Bytef *>(z.data()), uLong(n)) != Z_OK)
                qFatal("uncompress");
            f.write(out.data(), qint64(len));
        }
    }
}

// The two minima are kept apart and may come from different runs. The huge start values let the
// first run replace them.
struct Timing
{
    double wall = 1e30; // seconds, best run
    double cpu = 1e30;  // process CPU seconds, best run
};

// This clock adds up the time of all threads of the process, so a job that works in parallel can
// show more CPU than elapsed time.
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void measure(Timing &t, const std::function<void()> &job)
{
    QElapsedTimer wall;
    const double cpu0 = cpuNow();
    wall.start();
    job();
    t.wall = std::min(t.wall, wall.nsecsElapsed() / 1e9);
    t.cpu = std::min(t.cpu, cpuNow() - cpu0);
}

// The ratios divide plain by ours, so above 1 means TBackupFile is faster: 200 MB in 2 s against 3
// s prints 100.0, 66.7 and 1.50.
void printRow(const char *what, double mb, const Timing &ours, const Timing &plain)
{
    std::printf("%-12s %9.1f MB/s %9.1f MB/s %7.2f   %9.1f MB/s %9.1f MB/s %7.2f\n", what, mb / ours.wall, mb / plain.wall,
                plain.wall / ours.wall, mb / ours.cpu, mb / plain.cpu, plain.cpu / ours.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 mb = args.size() > 1 ? args[1].toLongLong() : 200;
    const QString nivel = args.size() > 2 ? args[2] : u"padrao"_s;
    // A word not in this list falls to the default level, though the result line prints it as
    // typed.
    const TCompressionLevel level = nivel == u"rapido"   ? TCompressionLevel::clFastest
                                    : nivel == u"maximo" ? TCompressionLevel::clMax
                                    : nivel == u"nenhum" ? TCompressionLevel::clNone
                                                         : TCompressionLevel::clDefault;
    QTemporaryDir tmp;
    const QString src = tmp.filePath(u"src"_s);
    std::printf("Generating %lld MB (text dumps and incompressible bytes, 10 MB files)...\n", mb);
    generate(src, mb << 20);
    const QStringList files = filesOf(src);
    const double total = double(mb);

    TBackupFile archive;
    archive.setCompressionLevel(level);
    // qFatal ends the process, so a run that reports an error never enters the times.
    archive.setOnError([](TBackupFile &, qint32 code, const QString &text) { qFatal("error %d: %s", code, qPrintable(text)); });
    const QString bks = tmp.filePath(u"copia.bks"_s);
    const QString raw = tmp.filePath(u"plain.z"_s);
    const int runs = 5;

    // Runs alternate, so that a change in the machine's load hits both sides alike.
    Timing pack, plainPackTime, unpack, plainUnpackTime;
    for (int r = 0; r < runs; ++r) {
        // Within a round each pack comes before its unpack, which reads the archive just written.
        // The same paths are used again in the next round.
        measure(plainPackTime, [&] { plainPack(files, raw, levelOf(level)); });
        measure(pack, [&] {
            if (!archive.Backup({src + u"/*.*"_s}, bks))
                qFatal("backup failed");
        });
        measure(unpack, [&] {
            if (!archive.Restore(bks, tmp.filePath(u"out"_s)))
                qFatal("restore failed");
        });
        measure(plainUnpackTime, [&] { plainUnpack(files, raw, tmp.filePath(u"plainout"_s)); });
    }

    std::printf("level %s, %lld MB, archive %lld bytes (rate %d%%), plain zlib %lld bytes; best of %d runs\n", qPrintable(nivel), mb,
                QFileInfo(bks).size(), archive.CompressionRate(), QFileInfo(raw).size(), runs);
    std::printf("%-12s %14s %14s %7s   %14s %14s %7s\n", "", "TBackupFile", "plain zlib", "ratio", "TBackupFile", "plain zlib", "ratio");
    std::printf("%-12s %37s   %37s\n", "", "(elapsed)", "(CPU time)");
    printRow("pack", total, pack, plainPackTime);
    printRow("unpack", total, unpack, plainUnpackTime);
    return 0;
}
