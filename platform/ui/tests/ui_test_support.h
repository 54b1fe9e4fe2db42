#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/UiMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vireo::test {

using namespace Qt::StringLiterals;

// Answers the controls' messages instead of a person: errors are kept, confirmations are
// answered from a queue (no when it runs out) and kept too.
class MessageLog
{
public:
    MessageLog()
    {
        ui::UiMessages::setErrorHandler([this](const QString &t) { errors << t; });
        ui::UiMessages::setConfirmHandler([this](const QString &t) {
            confirmations << t;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
    }
    ~MessageLog()
    {
        ui::UiMessages::setErrorHandler({});
        ui::UiMessages::setConfirmHandler({});
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList errors;
    QStringList confirmations;
    QList<bool> answers;
};

// Runs what the event loop has waiting (deferred focus changes, idle-time work).
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Shows the window and gives the widget the keyboard focus, as a click would.
inline void focusOn(QWidget *w)
{
    QWidget *win = w->window();
    win->show();
    win->activateWindow();
    QApplication::setActiveWindow(win);
    w->setFocus(Qt::MouseFocusReason);
    settle();
}

// Types text into a widget key by key, accented letters too.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A fresh database file with a works table and a table of kinds, as the register has.
class UiDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = newDatabaseParams(dir);
        db = db::Database::create(params);
        db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), "
            "ID_RESPONSAVEL VARCHAR(14), CS_TIP_RESP CHAR(1), VL_AREA DOUBLE PRECISION, DT_ATUALIZACAO DATE, "
            "NU_PAVIMENTO SMALLINT, TX_OBS BLOB SUB_TYPE TEXT, IN_ATIVO CHAR(1))"_s);
        db.executeCommitted(u"CREATE TABLE TIPO (CS_ELEM VARCHAR(9) NOT NULL PRIMARY KEY, NM_ELEM VARCHAR(70))"_s);
        db.executeCommitted(u"INSERT INTO TIPO VALUES ('1', 'CNPJ')"_s);
        db.executeCommitted(u"INSERT INTO TIPO VALUES ('3', 'CPF')"_s);
    }

    struct Work
    {
        int id;
        QString name;
        QString owner;
        QString kind;
        double area;
        QDate updated;
        int floors;
    };

    void addWorks(const std::vector<Work> &works)
    {
        db::Transaction tr = db.startTransaction();
        db::Statement s = db.prepare(tr, u"INSERT INTO OBRA (ID_OBRA, NM_OBRA, ID_RESPONSAVEL, CS_TIP_RESP, "
                                          "VL_AREA, DT_ATUALIZACAO, NU_PAVIMENTO, IN_ATIVO) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, 'T')"_s);
        for (const Work &w : works) {
            s.setParams({w.id, w.name, w.owner, w.kind, w.area, QDateTime(w.updated, QTime(0, 0)), w.floors});
            s.execute(tr);
        }
        tr.commit();
    }

    // A query that writes its rows at once (live, over OBRA's key).
    std::unique_ptr<db::Query> works(const QString &sql = u"SELECT ID_OBRA, NM_OBRA, ID_RESPONSAVEL, CS_TIP_RESP, VL_AREA, DT_ATUALIZACAO, "
                                         "NU_PAVIMENTO, TX_OBS, IN_ATIVO FROM OBRA ORDER BY ID_OBRA"_s)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabase(db);
        q->setSql(sql);
        q->setLive(true);
        return q;
    }

    QVariant stored(int id, const QString &column)
    {
        return db.scalar(u"SELECT %1 FROM OBRA WHERE ID_OBRA = %2"_s.arg(column).arg(id));
    }

    TempDir dir;
    db::ConnectionParams params;
    db::Database db;
};

} // namespace vireo::test
