/*
 * Drives a navigator bar against a query on a real table and checks which buttons are enabled,
 * what a click does to the data set, and how confirmation, events, keyboard and held buttons take
 * part. The fixture ties the bar to one data source; a test then puts a query behind that source,
 * so state flows from the query to the buttons and clicks flow back. The defaults tests use a bar
 * without a data source.
 */
#include "test_query_fixture.h"

#include "kvx/KvxDBNavigator.h"
#include "kvx/KvxDataSource.h"
#include "kvx/MessageRecorder.h"
#include "kvx/Ntconsts.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

using namespace kvx;
using namespace vireo::db;

namespace {

// The buttons enabled now, as a set.
KvxNavigateBtns enabledButtons(const KvxDBNavigator &nav)
{
    KvxNavigateBtns out;
    for (int i = 0; i < KvxNavigateBtnCount; ++i)
        if (nav.button(KvxNavigateBtn(i))->isEnabled())
            out.insert(KvxNavigateBtn(i));
    return out;
}

QString names(const KvxNavigateBtns &buttons)
{
    // Indexed by the value of KvxNavigateBtn, so the order must follow the enum (4 gives "Next")
    // and a new button needs an entry here, or the loop reads past the end.
    static const char *const n[] = {"SetQBE", "ExecQBE", "First", "Prior", "Next",
                                    "Last", "Insert", "Delete", "Post", "Cancel"};
    QStringList out;
    for (int i = 0; i < KvxNavigateBtnCount; ++i)
        if (buttons.contains(KvxNavigateBtn(i)))
            out << QString::fromLatin1(n[i]);
    return out.join(u' ');
}

// Lets the event loop run until the condition holds; false when it never does.
bool waitFor(const std::function<bool()> &condition)
{
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running events. The 20 ms limit bounds each round of events; timers fire inside it, which
    // the repeating of a held button depends on.
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class KvxDBNavigatorTest : public KvxQueryTest
{
protected:
    void SetUp() override
    {
        KvxQueryTest::SetUp();
        source = new KvxDataSource(&owner);
        nav = std::make_unique<KvxDBNavigator>();
        nav->SetDataSource(source);
    }

    // Adds rows named "Obra 1" to "Obra n" and returns the query still closed, so that a test can
    // set the access level or log events before it calls open(). Rows already in the table stay.
    KvxQuery *boundWorks(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            addWork(u"11111111111"_s, u"Obra %1"_s.arg(i));
        KvxQuery *q = works();
        source->setDataSet(q);
        return q;
    }

    KvxDataSource *source = nullptr;
    std::unique_ptr<KvxDBNavigator> nav;
};

} // namespace

TEST(KvxDBNavigatorDefaults, ShowsInsertAndDeleteWithTheResourceHints)
{
    KvxDBNavigator nav;
    nav.show();
    EXPECT_EQ(nav.VisibleButtons(), KvxNavigateBtns({nbInsert, nbDelete}));
    EXPECT_TRUE(nav.Flat());
    EXPECT_TRUE(nav.ConfirmDelete());
    EXPECT_TRUE(nav.Hints().isEmpty());
    // Two buttons of 25 and a margin of 5 on each side: 2 * 25 + 10 = 60 wide, 25 + 10 = 35 high.
    EXPECT_EQ(nav.size(), QSize(60, 35));
    EXPECT_EQ(nav.button(nbInsert)->geometry(), QRect(5, 5, 25, 25));
    EXPECT_EQ(nav.button(nbDelete)->geometry(), QRect(30, 5, 25, 25));
    for (int i = 0; i < KvxNavigateBtnCount; ++i) {
        const auto b = KvxNavigateBtn(i);
        EXPECT_EQ(nav.button(b)->isVisible(), b == nbInsert || b == nbDelete) << i;
        EXPECT_TRUE(nav.button(b)->autoRaise());
        // Only prior and next repeat while held.
        EXPECT_EQ(nav.button(b)->autoRepeat(), b == nbPrior || b == nbNext) << i;
    }
    // Listed in the order of the button values, because the loop below pairs them by index.
    const QStringList hints{SSetQBE, SExecQBE, SFirstRecord, SPriorRecord, SNextRecord,
                            SLastRecord, SInsertRecord, SDeleteRecord, SPostEdit, SCancelEdit};
    for (int i = 0; i < KvxNavigateBtnCount; ++i)
        EXPECT_EQ(nav.button(KvxNavigateBtn(i))->toolTip(), hints.at(i));
    // Nothing bound: every button is off.
    EXPECT_TRUE(enabledButtons(nav).isEmpty());
}

TEST(KvxDBNavigatorDefaults, NeverSmallerThanItsVisibleButtons)
{
    KvxDBNavigator nav;
    nav.SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    nav.resize(20, 10);
    // The requested 20 x 10 is raised to the minimum for four buttons, 110 x 35. The last one
    // starts at 5 + 3 * 25 = 80.
    EXPECT_EQ(nav.size(), QSize(4 * 25 + 10, 35));
    EXPECT_EQ(nav.button(nbLast)->geometry(), QRect(80, 5, 25, 25));
    EXPECT_FALSE(nav.button(nbInsert)->isVisibleTo(&nav));
    // A hidden button is also laid out outside the bar's area, not just made invisible.
    EXPECT_FALSE(nav.rect().intersects(nav.button(nbInsert)->geometry()));
    nav.SetVisibleButtons({});
    // With no visible button the width of one is still kept: 25 + 10 = 35.
    EXPECT_EQ(nav.minimumSizeHint(), QSize(35, 35));
}

TEST(KvxDBNavigatorDefaults, CustomHintsReplaceByPosition)
{
    KvxDBNavigator nav;
    // The third entry belongs to the button of value 2, nbFirst. Empty entries, and positions past
    // the end of the list such as nbPrior, keep their default hint.
    nav.SetHints({QString(), QString(), u"Vai ao início"_s});
    EXPECT_EQ(nav.button(nbFirst)->toolTip(), u"Vai ao início"_s);
    EXPECT_EQ(nav.button(nbSetQBE)->toolTip(), SSetQBE);
    EXPECT_EQ(nav.button(nbPrior)->toolTip(), SPriorRecord);
    // A list equal to the defaults is no custom list.
    nav.SetHints(KvxDBNavigator::DefaultHints());
    EXPECT_TRUE(nav.Hints().isEmpty());
    EXPECT_EQ(nav.button(nbFirst)->toolTip(), SFirstRecord);
}

TEST_F(KvxDBNavigatorTest, EnablingFollowsTheDataSet)
{
    struct Case
    {
        const char *name;
        int rows;
        KvxQueryAccessLevel level;
        // Runs after the query is opened and brings it into the state under test.
        std::function<void(KvxQuery &)> act;
        KvxNavigateBtns expected;
    };
    const KvxNavigateBtns qbe{nbSetQBE, nbExecQBE};
    // An open query always has the two QBE buttons. On the first row first and prior are off, on
    // the last row next and last are off, and an empty set is at both ends. Editing adds post and
    // cancel without taking the others away; query-only access removes insert and delete.
    const std::vector<Case> cases{
        {"closed", 2, qtalFullAccess, [](KvxQuery &q) { q.close(); }, {}},
        {"empty, full access", 0, qtalFullAccess, [](KvxQuery &) {}, qbe + KvxNavigateBtns{nbInsert}},
        {"first of two", 2, qtalFullAccess, [](KvxQuery &) {}, qbe + KvxNavigateBtns{nbNext, nbLast, nbInsert, nbDelete}},
        {"last of two", 2, qtalFullAccess, [](KvxQuery &q) { q.last(); },
         qbe + KvxNavigateBtns{nbFirst, nbPrior, nbInsert, nbDelete}},
        {"editing", 2, qtalFullAccess, [](KvxQuery &q) { q.last(); q.edit(); },
         qbe + KvxNavigateBtns{nbFirst, nbPrior, nbInsert, nbDelete, nbPost, nbCancel}},
        {"query only", 2, qtalQueryOnly, [](KvxQuery &) {}, qbe + KvxNavigateBtns{nbNext, nbLast}},
        {"query only, empty", 0, qtalQueryOnly, [](KvxQuery &) {}, qbe},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // boundWorks adds to what the table holds, so without this the rows of earlier cases would
        // be counted in.
        exec(u"DELETE FROM OBRA"_s);
        KvxQuery *q = boundWorks(c.rows);
        q->SetKVXAccessLevel(c.level);
        q->open();
        c.act(*q);
        EXPECT_EQ(names(enabledButtons(*nav)), names(c.expected));
        // Unbound before the delete, so that neither source nor bar is left with a query that is
        // gone.
        source->setDataSet(nullptr);
        delete q;
    }
}

TEST_F(KvxDBNavigatorTest, DisablingTheBarTurnsEveryButtonOff)
{
    KvxQuery *q = boundWorks(2);
    q->open();
    nav->setEnabled(false);
    EXPECT_TRUE(enabledButtons(*nav).isEmpty());
    nav->setEnabled(true);
    // The state comes back from the data set: the query is on the first of two rows, so next is
    // on.
    EXPECT_TRUE(nav->button(nbNext)->isEnabled());
}

TEST_F(KvxDBNavigatorTest, ButtonsMoveAndEdit)
{
    KvxQuery *q = boundWorks(3);
    q->open();
    nav->BtnClick(nbLast);
    EXPECT_EQ(q->currentRow(), 2);
    nav->BtnClick(nbPrior);
    EXPECT_EQ(q->currentRow(), 1);
    nav->BtnClick(nbFirst);
    EXPECT_EQ(q->currentRow(), 0);
    nav->BtnClick(nbNext);
    EXPECT_EQ(q->currentRow(), 1);
    // Next at the end sets the end mark without a move: the buttons still follow.
    nav->BtnClick(nbLast);
    nav->BtnClick(nbNext);
    EXPECT_FALSE(nav->button(nbNext)->isEnabled());

    nav->BtnClick(nbInsert);
    EXPECT_EQ(q->state(), DataSetState::Insert);
    nav->BtnClick(nbCancel);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    q->edit();
    q->fieldByName(u"NM_OBRA"_s)->setText(u"Escola"_s);
    nav->BtnClick(nbPost);
    // Counted in the table itself, so the post must have written the row and not only changed it
    // in the query.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Escola'"_s), 1);
}

TEST_F(KvxDBNavigatorTest, DeleteAsksFirstAndDeletesOnlyOnYes)
{
    KvxQuery *q = boundWorks(2);
    q->open();
    MessageRecorder rec;
    rec.setStrict();
    // The answer has to be queued before the click, because the question is asked and answered
    // inside BtnClick.
    rec.answerNext(mrNo);
    nav->BtnClick(nbDelete);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(rec.messages().at(0).text, u"Confirma a exclusão do registro ?"_s);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 2);

    rec.answerNext(mrYes);
    nav->BtnClick(nbDelete);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    EXPECT_EQ(q->recordCount(), 1);

    nav->SetConfirmDelete(false);
    nav->BtnClick(nbDelete);
    // Still the two questions from before: with ConfirmDelete off the third click deletes without
    // asking.
    EXPECT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 0);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxDBNavigatorTest, EventsSurroundTheActionAndOnClickAlwaysRuns)
{
    KvxQuery *q = boundWorks(2);
    QStringList log;
    // Both handlers log the row at the moment they run, which shows the order: for next, "before"
    // sees row 0 and "click" already sees row 1.
    nav->BeforeAction = [&](KvxDBNavigator &, KvxNavigateBtn b) {
        log << u"before %1 row %2"_s.arg(int(b)).arg(q->currentRow());
    };
    nav->OnClick = [&](KvxDBNavigator &, KvxNavigateBtn b) {
        log << u"click %1 row %2"_s.arg(int(b)).arg(q->currentRow());
    };
    // Closed: no action, no BeforeAction, but OnClick.
    nav->BtnClick(nbNext);
    // A closed query reports row -1.
    EXPECT_EQ(log, QStringList{u"click 4 row -1"_s});
    log.clear();
    q->open();
    nav->BtnClick(nbNext);
    nav->BtnClick(nbSetQBE);
    EXPECT_EQ(log, (QStringList{u"before 4 row 0"_s, u"click 4 row 1"_s,
                                u"before 0 row 1"_s, u"click 0 row 1"_s}));
    // A BeforeAction that refuses stops the action and the OnClick.
    log.clear();
    nav->BeforeAction = [](KvxDBNavigator &, KvxNavigateBtn) { abortSilently(); };
    // The exception leaves BtnClick for the caller; the row stays at 1 because the move to the
    // first row never started.
    EXPECT_THROW(nav->BtnClick(nbFirst), Abort);
    EXPECT_EQ(q->currentRow(), 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(KvxDBNavigatorTest, KeyboardMovesTheMarkAndSpaceClicks)
{
    KvxQuery *q = boundWorks(3);
    q->open();
    // Prior is left out between first and next, so that the arrow keys have a hidden button to
    // skip.
    nav->SetVisibleButtons({nbFirst, nbNext, nbInsert});
    nav->SetTabStop(true);
    int clicks = 0;
    nav->OnClick = [&](KvxDBNavigator &, KvxNavigateBtn) { ++clicks; };
    nav->show();
    // The mark stays on a button that is still visible.
    EXPECT_EQ(nav->focusedButton(), nbInsert);
    QTest::keyClick(nav.get(), Qt::Key_Left);
    EXPECT_EQ(nav->focusedButton(), nbNext);
    QTest::keyClick(nav.get(), Qt::Key_Left); // hidden prior skipped
    QTest::keyClick(nav.get(), Qt::Key_Left); // stays on the first visible one
    EXPECT_EQ(nav->focusedButton(), nbFirst);
    QTest::keyClick(nav.get(), Qt::Key_Right);
    EXPECT_EQ(nav->focusedButton(), nbNext);
    QTest::keyClick(nav.get(), Qt::Key_Space);
    EXPECT_EQ(q->currentRow(), 1);
    EXPECT_EQ(clicks, 1);
    // A disabled button does not react to space.
    q->last();
    q->next();
    ASSERT_FALSE(nav->button(nbNext)->isEnabled());
    QTest::keyClick(nav.get(), Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    // A mouse press moves the mark.
    QTest::mouseClick(nav->button(nbInsert), Qt::LeftButton);
    EXPECT_EQ(nav->focusedButton(), nbInsert);
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(clicks, 2);
}

TEST_F(KvxDBNavigatorTest, HeldNextRepeatsUntilAnErrorStopsIt)
{
    KvxQuery *q = boundWorks(5);
    q->open();
    nav->SetVisibleButtons({nbPrior, nbNext});
    nav->show();
    // Must exist before the press, as it catches the message that the failing repetition shows.
    MessageRecorder rec;
    int clicks = 0;
    nav->BeforeAction = [&](KvxDBNavigator &, KvxNavigateBtn) {
        // Thrown before the third move: clicks 1 and 2 go from row 0 to 1 to 2, and the third
        // leaves the row at 2.
        if (++clicks == 3)
            throw DataSetError(u"Registro bloqueado"_s);
    };
    QToolButton *next = nav->button(nbNext);
    QTest::mousePress(next, Qt::LeftButton);
    // The press itself moves nothing; the repetition makes the clicks.
    ASSERT_TRUE(waitFor([&] { return !rec.messages().isEmpty(); }));
    EXPECT_EQ(rec.texts(), QStringList{u"Registro bloqueado"_s});
    EXPECT_EQ(q->currentRow(), 2);
    // The error lifts the button and switches its repetition off although the mouse is still down;
    // otherwise the timer would go on clicking and show message after message.
    EXPECT_FALSE(next->isDown());
    EXPECT_FALSE(next->autoRepeat());
    // Gives a repetition still pending the chance to run; the count must stay at 3.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 3);
    QTest::mouseRelease(next, Qt::LeftButton);
    // The release restores the repetition for the next press.
    EXPECT_TRUE(next->autoRepeat());
}

TEST_F(KvxDBNavigatorTest, ForgetsADestroyedDataSource)
{
    KvxQuery *q = boundWorks(2);
    q->open();
    EXPECT_TRUE(nav->button(nbInsert)->isEnabled());
    // The bar must drop its pointer by itself when the source is destroyed. The click afterwards
    // does nothing; with the source still bound it would have moved to row 1.
    delete source;
    EXPECT_EQ(nav->DataSource(), nullptr);
    EXPECT_TRUE(enabledButtons(*nav).isEmpty());
    nav->BtnClick(nbNext);
    EXPECT_EQ(q->currentRow(), 0);
}
