// Inserts rows in one transaction and fetches them back, through the data layer and through
// Firebird's raw API, and prints rows/s and the ratio against the goal. Run by hand:
//   build/bin/bench_db [rows] [rounds]
//
// Both sides get the same rows (made before the clock starts), the same transaction options,
// each its own fresh database, and run interleaved in blocks of rows inside every round, so a
// neighbour's load on a shared machine falls on both alike. Each side's time is summed over its
// blocks, as wall time and as the thread's CPU time (the embedded engine works in the calling
// thread); the best and the median ratio of the rounds are printed.
#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using namespace vireo::db;

namespace {

// The column order ID, NM, VL, DT is shared by all three statements, and both sides address the
// columns by positions 0 to 3. A change of order here must be made in both classes too.
const char *kCreate = "CREATE TABLE B (ID INTEGER NOT NULL, NM VARCHAR(55), VL DOUBLE PRECISION, DT DATE)";
const char *kInsert = "INSERT INTO B (ID, NM, VL, DT) VALUES (?, ?, ?, ?)";
const char *kSelect = "SELECT ID, NM, VL, DT FROM B";
// Rows one side handles before the other takes its turn: 100000 rows make 50 blocks per side.
constexpr int kBlock = 2000;
constexpr double kGoal = 0.95;

// Index i describes the same row in each vector. Both sides hold this by reference, so it must
// outlive them.
struct Rows
{
    std::vector<int> ids;
    std::vector<QString> names;
    std::vector<QByteArray> namesUtf8;
    std::vector<double> values;
    QDateTime when{QDate(2026, 12, 1), QTime(10, 0)};

    explicit Rows(int n)
    {
        for (int i = 0; i < n; ++i) {
            ids.push_back(i);
            names.push_back(u"Rua das Acácias número %1"_s.arg(i));
            // Raw copies these ready bytes, while Layer is handed the QString, so any conversion
            // there falls inside its timed blocks.
            namesUtf8.push_back(names.back().toUtf8());
            values.push_back(i * 1.5);
        }
    }
    int size() const { return int(ids.size()); }
};

// Wall and thread CPU time of the blocks run so far.
struct Clock
{
    double wall = 0;
    double cpu = 0;

    // Adds to the totals on each call, so one Clock gathers the start, the blocks and the end of a
    // phase. If f throws, nothing is added.
    template<typename F>
    void time(F &&f)
    {
        timespec w0, c0, w1, c1;
        clock_gettime(CLOCK_MONOTONIC, &w0);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        f();
        clock_gettime(CLOCK_MONOTONIC, &w1);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        // The nanosecond difference may be negative, and the sum still comes out right: from 1.9 s
        // to 3.1 s gives 2 - 0.8 = 1.2.
        wall += double(w1.tv_sec - w0.tv_sec) + double(w1.tv_nsec - w0.tv_nsec) / 1e9;
        cpu += double(c1.tv_sec - c0.tv_sec) + double(c1.tv_nsec - c0.tv_nsec) / 1e9;
    }
};

// One side of the comparison: start, a block of inserts, commit; then open, a block of fetches.
class Side
{
public:
    virtual ~Side() = default;
    virtual void beginInsert() = 0;
    virtual void insert(int from, int to) = 0;
    virtual void endInsert() = 0;
    virtual void beginFetch() = 0;
    // False when the rows ran out before the block's end.
    virtual bool fetch(int count) = 0;
    virtual void endFetch() = 0;
    qint64 sum = 0; // keeps the fetched values alive
};

// One transaction and one statement member serve both phases, so the insert phase must be ended
// before the fetch phase begins.
class Layer final : public Side
{
public:
    Layer(const ConnectionParams &p, const Rows &rows) : m_db(Database::attach(p)), m_rows(rows) {}

    void beginInsert() override
    {
        m_tr = m_db.startTransaction();
        m_st = m_db.prepare(m_tr, QString::fromLatin1(kInsert));
    }
    void insert(int from, int to) override
    {
        for (int i = from; i < to; ++i) {
            m_st.setParam(0, m_rows.ids[size_t(i)]);
            m_st.setParam(1, m_rows.names[size_t(i)]);
            m_st.setParam(2, m_rows.values[size_t(i)]);
            // The date is bound again for each row although it is the same, just as Raw copies its
            // timestamp each time.
            m_st.setParam(3, m_rows.when);
            m_st.execute(m_tr);
        }
    }
    void endInsert() override
    {
        // The statement is dropped before the commit, the same order Raw uses.
        m_st = Statement();
        m_tr.commit();
    }
    void beginFetch() override
    {
        m_tr = m_db.startTransaction();
        m_st = m_db.prepare(m_tr, QString::fromLatin1(kSelect));
        m_st.execute(m_tr);
    }
    bool fetch(int count) override
    {
        for (int k = 0; k < count; ++k) {
            if (!m_st.fetch())
                return false;
            // Must add up exactly as Raw::fetch does, because main compares the two sums. Row 3
            // adds 3 for the id, 24 for the name's length, 1 for a valid date and 4 for 4.5 cut to
            // a whole number, 32 in all.
            sum += m_st.value(0).toInt() + m_st.value(1).toString().size() + m_st.value(3).toDateTime().isValid()
                   + qint64(m_st.value(2).toDouble());
        }
        return true;
    }
    void endFetch() override
    {
        m_st = Statement();
        m_tr.commit();
    }

private:
    Database m_db;
    const Rows &m_rows;
    Transaction m_tr;
    Statement m_st;
};

// Errors from the Firebird calls arrive as exceptions through ThrowStatusWrapper, which is why no
// status is checked after them. One message buffer is reused for each row, laid out by the offsets
// the metadata gives.
class Raw final : public Side
{
public:
    Raw(const ConnectionParams &p, const Rows &rows)
        : m_master(Firebird::fb_get_master_interface()), m_status(m_master->getStatus()), m_util(m_master->getUtilInterface()),
          m_rows(rows)
    {
        using namespace Firebird;
        m_provider = m_master->getDispatcher();
        IXpbBuilder *dpb = m_util->getXpbBuilder(&m_status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, "SYSDBA");
        // insert sends names as UTF-8 bytes and fetch decodes them as UTF-8, so the attachment
        // must use that character set.
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = p.serverName.toUtf8();
        m_att = m_provider->attachDatabase(&m_status, path.constData(), dpb->getBufferLength(&m_status),
                                           dpb->getBuffer(&m_status));
        dpb->dispose();
        // The layer's default transaction: read-write, read committed, record versions, no wait.
        IXpbBuilder *tpb = m_util->getXpbBuilder(&m_status, IXpbBuilder::TPB, nullptr, 0);
        for (unsigned char tag : {isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait})
            tpb->insertTag(&m_status, tag);
        // The buffer belongs to the builder, which is disposed of next, so the bytes are copied
        // for start() to use in both phases.
        m_tpb.assign(tpb->getBuffer(&m_status), tpb->getBuffer(&m_status) + tpb->getBufferLength(&m_status));
        tpb->dispose();
    }
    ~Raw() override
    {
        // endInsert and endFetch have already ended the statements and transactions, so only the
        // attachment and then its provider remain.
        m_att->detach(&m_status);
        m_provider->release();
    }

    void beginInsert() override
    {
        using namespace Firebird;
        start();
        // The length 0 means the text ends at its null character, and the 1 after the text is the
        // SQL dialect. In dialect 1 a DATE holds a time as well, hence the ISC_TIMESTAMP used for
        // DT.
        m_stmt = m_att->prepare(&m_status, m_tra, 0, kInsert, 1, IStatement::PREPARE_PREFETCH_METADATA);
        m_meta = m_stmt->getInputMetadata(&m_status);
        m_buf.assign(m_meta->getMessageLength(&m_status), 0);
        for (unsigned i = 0; i < 4; ++i) {
            // The offsets are looked up once per phase. The null flags are cleared here and insert
            // never touches them, so all four columns go in as not null.
            m_off[i] = m_meta->getOffset(&m_status, i);
            *reinterpret_cast<short *>(&m_buf[m_meta->getNullOffset(&m_status, i)]) = 0;
        }
        const QDate d = m_rows.when.date();
        const QTime t = m_rows.when.time();
        // All rows share one date, so it is encoded once, outside the row loop.
        m_ts = {m_util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day())),
                m_util->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), 0)};
    }
    void insert(int from, int to) override
    {
        for (int i = from; i < to; ++i) {
            const int id = m_rows.ids[size_t(i)];
            const QByteArray &nm = m_rows.namesUtf8[size_t(i)];
            const double vl = m_rows.values[size_t(i)];
            // memcpy makes no assumption about how the offsets are aligned.
            std::memcpy(&m_buf[m_off[0]], &id, sizeof id);
            // A VARCHAR travels as a two-byte length followed by its bytes. The name of row 0 has
            // 24 characters but 26 bytes, as á and ú take two each. Bytes left over from a longer
            // earlier name lie beyond the length and are ignored.
            const auto len = static_cast<unsigned short>(nm.size());
            std::memcpy(&m_buf[m_off[1]], &len, sizeof len);
            std::memcpy(&m_buf[m_off[1] + 2], nm.constData(), size_t(len));
            std::memcpy(&m_buf[m_off[2]], &vl, sizeof vl);
            std::memcpy(&m_buf[m_off[3]], &m_ts, sizeof m_ts);
            m_stmt->execute(&m_status, m_tra, m_meta, m_buf.data(), nullptr, nullptr);
        }
    }
    void endInsert() override
    {
        m_meta->release();
        // On success free, commit and close also release their interface, so only the metadata
        // needs its own release call.
        m_stmt->free(&m_status);
        m_tra->commit(&m_status);
    }
    void beginFetch() override
    {
        using namespace Firebird;
        start();
        m_stmt = m_att->prepare(&m_status, m_tra, 0, kSelect, 1, IStatement::PREPARE_PREFETCH_METADATA);
        // The output message has its own layout, so the buffer is sized again and the offsets are
        // replaced; those of the insert phase no longer apply.
        m_meta = m_stmt->getOutputMetadata(&m_status);
        m_buf.assign(m_meta->getMessageLength(&m_status), 0);
        for (unsigned i = 0; i < 4; ++i)
            m_off[i] = m_meta->getOffset(&m_status, i);
        m_rs = m_stmt->openCursor(&m_status, m_tra, nullptr, nullptr, m_meta, 0);
    }
    bool fetch(int count) override
    {
        for (int k = 0; k < count; ++k) {
            // The end of the cursor gives a result other than RESULT_OK, while a real error
            // throws. The null flags are not read, because insert stored a value in all four
            // columns.
            if (m_rs->fetchNext(&m_status, m_buf.data()) != Firebird::IStatus::RESULT_OK)
                return false;
            int id;
            std::memcpy(&id, &m_buf[m_off[0]], sizeof id);
            unsigned short len;
            std::memcpy(&len, &m_buf[m_off[1]], sizeof len);
            // Every value decoded into the Qt types the layer gives, so both sides do the same work.
            sum += id + QString::fromUtf8(reinterpret_cast<const char *>(&m_buf[m_off[1] + 2]), len).size();
            double vl;
            std::memcpy(&vl, &m_buf[m_off[2]], sizeof vl);
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, &m_buf[m_off[3]], sizeof ts);
            unsigned y, mo, d, h, mi, se, fr;
            m_util->decodeDate(ts.timestamp_date, &y, &mo, &d);
            m_util->decodeTime(ts.timestamp_time, &h, &mi, &se, &fr);
            // Firebird counts fractions in ten-thousandths of a second and QTime wants
            // milliseconds, so 5000 becomes 500.
            const QDateTime when(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(se), int(fr / 10)));
            sum += when.isValid() + qint64(vl);
        }
        return true;
    }
    void endFetch() override
    {
        // The cursor closes before its statement is freed, and the transaction ends last.
        m_rs->close(&m_status);
        m_meta->release();
        m_stmt->free(&m_status);
        m_tra->commit(&m_status);
    }

private:
    // Called at the start of each phase, so inserts and fetches run in separate transactions, as
    // they do in Layer.
    void start() { m_tra = m_att->startTransaction(&m_status, unsigned(m_tpb.size()), m_tpb.data()); }

    // Must stay declared before m_status and m_util: members are initialised in declaration order,
    // and both are built from it.
    Firebird::IMaster *m_master;
    Firebird::ThrowStatusWrapper m_status;
    Firebird::IUtil *m_util;
    Firebird::IProvider *m_provider = nullptr;
    Firebird::IAttachment *m_att = nullptr;
    Firebird::ITransaction *m_tra = nullptr;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IMessageMetadata *m_meta = nullptr;
    Firebird::IResultSet *m_rs = nullptr;
    std::vector<unsigned char> m_tpb;
    std::vector<unsigned char> m_buf;
    unsigned m_off[4] = {};
    ISC_TIMESTAMP m_ts{};
    const Rows &m_rows;
};

// Creates the file and its table, then returns the parameters with which a side makes its own
// attachment.
ConnectionParams freshDatabase(const QTemporaryDir &dir, const QString &name)
{
    ConnectionParams p;
    p.serverName = dir.filePath(name);
    p.userName = u"SYSDBA"_s;
    Database db = Database::create(p);
    db.executeCommitted(QString::fromLatin1(kCreate));
    return p;
}

struct Round
{
    Clock insert[2]; // layer, raw
    Clock fetch[2];
};

// One round: both sides' blocks alternate, and which side opens each block alternates too.
Round runRound(Side &layer, Side &raw, int rows)
{
    Round r;
    Side *sides[2] = {&layer, &raw};
    // Starting and ending a phase is timed too, so preparing and committing count in each side's
    // total.
    for (int s = 0; s < 2; ++s)
        r.insert[s].time([&] { sides[s]->beginInsert(); });
    for (int from = 0, block = 0; from < rows; from += kBlock, ++block) {
        // The last block may be short: 5000 rows give 0 to 2000, 2000 to 4000 and 4000 to 5000.
        const int to = std::min(rows, from + kBlock);
        for (int k = 0; k < 2; ++k) {
            // Block 0 runs the layer first and block 1 the raw side, so neither always gains or
            // loses by going second.
            const int s = (block + k) % 2;
            r.insert[s].time([&] { sides[s]->insert(from, to); });
        }
    }
    for (int s = 0; s < 2; ++s)
        r.insert[s].time([&] { sides[s]->endInsert(); });
    for (int s = 0; s < 2; ++s)
        r.fetch[s].time([&] { sides[s]->beginFetch(); });
    for (int from = 0, block = 0; from < rows; from += kBlock, ++block) {
        for (int k = 0; k < 2; ++k) {
            const int s = (block + k) % 2;
            // The result can be ignored, as the loop is bounded by the row count. With 5000 rows
            // the third call asks for 2000, gets 1000 and stops at the end of the cursor.
            r.fetch[s].time([&] { sides[s]->fetch(kBlock); });
        }
    }
    for (int s = 0; s < 2; ++s)
        r.fetch[s].time([&] { sides[s]->endFetch(); });
    return r;
}

// Takes a copy, so the caller's order is kept. The list must not be empty, which main ensures by
// running at least one counted round. Seven values give v[3]; four give the mean of v[1] and v[2].
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one row, so no rate is worked out from an empty run; text that is not a number also
    // ends up as 1.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    // The first round in a process pays for warming the engine's caches: it is not counted.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    prepareEnvironment();
    const Rows data(rows);
    std::vector<Round> results;
    // The bound is inclusive: 7 counted rounds make 8 passes, and pass 0 is not stored.
    for (int round = 0; round <= rounds; ++round) {
        const QString n = QString::number(round);
        // The select has no condition, so reusing a database would also fetch the rows of earlier
        // rounds.
        auto layer = std::make_unique<Layer>(freshDatabase(dir, u"layer"_s + n + u".fdb"_s), data);
        auto raw = std::make_unique<Raw>(freshDatabase(dir, u"raw"_s + n + u".fdb"_s), data);
        const Round r = runRound(*layer, *raw, rows);
        // Row 0 alone adds 25, so a sum of 0 means nothing was fetched. A mismatch is only
        // reported; the round still counts.
        if (layer->sum == 0 || raw->sum != layer->sum)
            std::puts("(the two sides fetched different rows)");
        if (round > 0)
            results.push_back(r);
    }

    // Ratio raw / layer: 1.0 means the layer costs nothing over the raw API.
    auto ratios = [&](bool insert, bool cpu) {
        std::vector<double> v;
        for (const Round &r : results) {
            const Clock &l = insert ? r.insert[0] : r.fetch[0];
            const Clock &w = insert ? r.insert[1] : r.fetch[1];
            // A raw time of 0.95 s beside 1.00 s for the layer gives 0.95, so higher is better for
            // the layer.
            v.push_back(cpu ? w.cpu / l.cpu : w.wall / l.wall);
        }
        return v;
    };
    // The best rate comes from the round with the shortest wall time for that side and phase.
    auto bestRate = [&](bool insert, int side) {
        double best = 0;
        for (const Round &r : results)
            best = std::max(best, rows / (insert ? r.insert[side] : r.fetch[side]).wall);
        return best;
    };
    std::printf("%d rows, embedded engine, %d rounds interleaved in blocks of %d rows (plus one warm-up)\n", rows,
                rounds, kBlock);
    std::printf("%-26s %14s %14s\n", "", "insert", "fetch");
    std::printf("%-26s %14.0f %14.0f\n", "layer, best rows/s", bestRate(true, 0), bestRate(false, 0));
    std::printf("%-26s %14.0f %14.0f\n", "raw API, best rows/s", bestRate(true, 1), bestRate(false, 1));
    for (bool cpu : {false, true}) {
        const auto ins = ratios(true, cpu), fet = ratios(false, cpu);
        const char *what = cpu ? "thread CPU" : "wall";
        // The largest ratio is the best one, and the insert and fetch figures may come from
        // different rounds.
        std::printf("ratio %-10s best     %14.3f %14.3f\n", what, *std::max_element(ins.begin(), ins.end()),
                    *std::max_element(fet.begin(), fet.end()));
        std::printf("ratio %-10s median   %14.3f %14.3f\n", what, median(ins), median(fet));
    }
    // The goal is only printed for comparison; the exit code does not depend on it.
    std::printf("goal: insert ratio at least %.2f (raw API time / layer time)\n", kGoal);
    return 0;
}
