// Inserts 100,000 rows in one transaction and fetches them back, through the data layer and
// through Firebird's raw API, and prints rows/s and the ratio. Run by hand:
//   build/bin/bench_db [rows] [rounds]
#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

using namespace vireo::db;

namespace {

const char *kCreate = "CREATE TABLE B (ID INTEGER NOT NULL, NM VARCHAR(55), VL DOUBLE PRECISION, DT DATE)";
const char *kInsert = "INSERT INTO B (ID, NM, VL, DT) VALUES (?, ?, ?, ?)";
const char *kSelect = "SELECT ID, NM, VL, DT FROM B";

struct Figures
{
    double insertSecs = 0;
    double fetchSecs = 0;
};

Figures throughLayer(const ConnectionParams &p, int rows)
{
    Database db = Database::attach(p);
    Figures f;
    QElapsedTimer t;
    t.start();
    {
        Transaction tr = db.startTransaction();
        Statement s = db.prepare(tr, QString::fromLatin1(kInsert));
        const QDateTime when(QDate(2026, 12, 1), QTime(10, 0));
        for (int i = 0; i < rows; ++i) {
            s.setParams({i, u"Rua das Acácias número %1"_s.arg(i), i * 1.5, when});
            s.execute(tr);
        }
        tr.commit();
    }
    f.insertSecs = t.nsecsElapsed() / 1e9;
    t.restart();
    qint64 sum = 0;
    {
        Transaction tr = db.startTransaction();
        Statement s = db.prepare(tr, QString::fromLatin1(kSelect));
        s.execute(tr);
        while (s.fetch())
            sum += s.value(0).toInt() + s.value(1).toString().size() + s.value(3).toDateTime().isValid() +
                   qint64(s.value(2).toDouble());
        tr.commit();
    }
    f.fetchSecs = t.nsecsElapsed() / 1e9;
    if (sum == 0)
        std::puts("(no rows)");
    return f;
}

Figures throughRawApi(const ConnectionParams &p, int rows)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider *prov = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = p.serverName.toUtf8();
    IAttachment *att = prov->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    Figures f;
    QElapsedTimer t;
    t.start();
    {
        ITransaction *tra = att->startTransaction(&st, 0, nullptr);
        IStatement *stmt = att->prepare(&st, tra, 0, kInsert, 1, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *in = stmt->getInputMetadata(&st);
        std::vector<unsigned char> buf(in->getMessageLength(&st));
        const unsigned oId = in->getOffset(&st, 0), oNm = in->getOffset(&st, 1), oVl = in->getOffset(&st, 2),
                       oDt = in->getOffset(&st, 3);
        for (unsigned i = 0; i < 4; ++i)
            *reinterpret_cast<short *>(&buf[in->getNullOffset(&st, i)]) = 0;
        IUtil *util = master->getUtilInterface();
        ISC_TIMESTAMP ts{util->encodeDate(2026, 12, 1), util->encodeTime(10, 0, 0, 0)};
        for (int i = 0; i < rows; ++i) {
            const int id = i;
            const QByteArray nm = u"Rua das Acácias número %1"_s.arg(i).toUtf8();
            const double vl = i * 1.5;
            std::memcpy(&buf[oId], &id, sizeof id);
            const unsigned short len = static_cast<unsigned short>(nm.size());
            std::memcpy(&buf[oNm], &len, sizeof len);
            std::memcpy(&buf[oNm + 2], nm.constData(), size_t(len));
            std::memcpy(&buf[oVl], &vl, sizeof vl);
            std::memcpy(&buf[oDt], &ts, sizeof ts);
            stmt->execute(&st, tra, in, buf.data(), nullptr, nullptr);
        }
        in->release();
        stmt->free(&st);
        tra->commit(&st);
    }
    f.insertSecs = t.nsecsElapsed() / 1e9;
    t.restart();
    {
        ITransaction *tra = att->startTransaction(&st, 0, nullptr);
        IStatement *stmt = att->prepare(&st, tra, 0, kSelect, 1, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *out = stmt->getOutputMetadata(&st);
        std::vector<unsigned char> buf(out->getMessageLength(&st));
        IResultSet *rs = stmt->openCursor(&st, tra, nullptr, nullptr, out, 0);
        const unsigned oId = out->getOffset(&st, 0), oNm = out->getOffset(&st, 1), oVl = out->getOffset(&st, 2),
                       oDt = out->getOffset(&st, 3);
        IUtil *util = master->getUtilInterface();
        qint64 sum = 0;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            int id;
            std::memcpy(&id, &buf[oId], sizeof id);
            unsigned short len;
            std::memcpy(&len, &buf[oNm], sizeof len);
            // Decode every value into the Qt types the layer gives, so both sides do the same work.
            sum += id + QString::fromUtf8(reinterpret_cast<const char *>(&buf[oNm + 2]), len).size();
            double vl;
            std::memcpy(&vl, &buf[oVl], sizeof vl);
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, &buf[oDt], sizeof ts);
            unsigned y, mo, d, h, mi, se, fr;
            util->decodeDate(ts.timestamp_date, &y, &mo, &d);
            util->decodeTime(ts.timestamp_time, &h, &mi, &se, &fr);
            const QDateTime when(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(se), int(fr / 10)));
            sum += when.isValid() + qint64(vl);
        }
        rs->close(&st);
        out->release();
        stmt->free(&st);
        tra->commit(&st);
        if (sum == 0)
            std::puts("(no rows)");
    }
    f.fetchSecs = t.nsecsElapsed() / 1e9;
    att->detach(&st);
    dpb->dispose();
    prov->release();
    return f;
}

ConnectionParams freshDatabase(const QTemporaryDir &dir, const char *name)
{
    ConnectionParams p;
    p.serverName = dir.filePath(QString::fromLatin1(name));
    p.userName = u"SYSDBA"_s;
    Database db = Database::create(p);
    db.executeCommitted(QString::fromLatin1(kCreate));
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    prepareEnvironment();
    // Both run several times, the best of each kept: the first run in a process pays for
    // warming the engine's caches, a shared machine adds noise to single runs, and each side
    // goes first every other round, so neither always meets a warmer engine.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
    Figures layer, raw;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray n = QByteArray::number(round);
        Figures r, l;
        if (round % 2 == 0) {
            r = throughRawApi(freshDatabase(dir, ("raw" + n + ".fdb").constData()), rows);
            l = throughLayer(freshDatabase(dir, ("layer" + n + ".fdb").constData()), rows);
        } else {
            l = throughLayer(freshDatabase(dir, ("layer" + n + ".fdb").constData()), rows);
            r = throughRawApi(freshDatabase(dir, ("raw" + n + ".fdb").constData()), rows);
        }
        auto best = [round](Figures &into, const Figures &f) {
            if (round == 0 || f.insertSecs < into.insertSecs)
                into.insertSecs = f.insertSecs;
            if (round == 0 || f.fetchSecs < into.fetchSecs)
                into.fetchSecs = f.fetchSecs;
        };
        best(raw, r);
        best(layer, l);
    }
    auto rate = [rows](double s) { return s > 0 ? rows / s : 0.0; };
    std::printf("%d rows, embedded engine\n", rows);
    std::printf("%-8s %14s %14s\n", "", "insert rows/s", "fetch rows/s");
    std::printf("%-8s %14.0f %14.0f\n", "layer", rate(layer.insertSecs), rate(layer.fetchSecs));
    std::printf("%-8s %14.0f %14.0f\n", "raw API", rate(raw.insertSecs), rate(raw.fetchSecs));
    std::printf("%-8s %14.2f %14.2f\n", "ratio", raw.insertSecs / layer.insertSecs, raw.fetchSecs / layer.fetchSecs);
    return 0;
}
