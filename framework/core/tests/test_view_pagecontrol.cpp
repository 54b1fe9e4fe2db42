/*
 * Checks that turning to a page opens the closed data sets behind the data controls placed
 * directly on it. The tests put controls with their own data sources on a page, then switch to it
 * or call loaded(), which does the same for the page already current. A data set that fails to
 * open is shown as a message on a switch, but thrown to the caller by loaded().
 */
#include "test_query_fixture.h"

#include "kvx/KvxDBPageControl.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxdxDBEdit.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"

#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace kvx;
using namespace vireo::db;

namespace {

class KvxDBPageControlTest : public KvxQueryTest
{
protected:
    void SetUp() override
    {
        KvxQueryTest::SetUp();
        addWork(u"11111111111"_s, u"Escola"_s);
        pages.addTab(new QWidget, u"Cadastro"_s);
        listPage = new QWidget;
        pages.addTab(listPage, u"Lista"_s);
        // Set after both pages are added, so nothing that addTab triggers is recorded.
        pages.OnChange = [this](KvxDBPageControl &) { changes << pages.currentIndex(); };
    }

    KvxDataSource *sourceOf(KvxQuery *q)
    {
        auto *s = new KvxDataSource(&owner);
        s->setDataSet(q);
        return s;
    }

    KvxDBPageControl pages;
    QWidget *listPage = nullptr;
    QList<int> changes;
};

} // namespace

TEST_F(KvxDBPageControlTest, SwitchingToAPageOpensItsControlsClosedDataSets)
{
    KvxQuery *gridQuery = works();
    KvxQuery *editQuery = owners();
    KvxQuery *nested = works();
    auto *grid = new KvxdxDBGrid(listPage);
    grid->setDataSource(sourceOf(gridQuery));
    auto *edit = new KvxdxDBEdit(listPage);
    edit->setDataSource(sourceOf(editQuery));
    edit->setDataField(u"NM_RESPONSAVEL"_s);
    // Only the page's own children count, not controls inside a panel of it.
    auto *panel = new QWidget(listPage);
    auto *deep = new KvxdxDBGrid(panel);
    deep->setDataSource(sourceOf(nested));
    // The layout becomes a child object of the page too, without being a control.
    new QVBoxLayout(listPage);

    pages.setCurrentIndex(1);
    EXPECT_TRUE(gridQuery->isActive());
    EXPECT_TRUE(editQuery->isActive());
    EXPECT_FALSE(nested->isActive());
    EXPECT_EQ(grid->view()->model()->rowCount(), 1);
    EXPECT_EQ(changes, QList<int>{1});

    // An open data set is left as it is (no new reading).
    gridQuery->last();
    pages.setCurrentIndex(0);
    pages.setCurrentIndex(1);
    EXPECT_EQ(gridQuery->currentRow(), 0);
    EXPECT_EQ(changes, (QList<int>{1, 0, 1}));
}

TEST_F(KvxDBPageControlTest, LoadedOpensTheActivePageAndAFailureIsShown)
{
    // The table does not exist, so opening this query fails. It sits on the second page, out of
    // reach of the first loaded() call.
    KvxQuery *q = query(u"SELECT * FROM TABELA_INEXISTENTE"_s);
    (new KvxdxDBGrid(listPage))->setDataSource(sourceOf(q));
    KvxQuery *ok = works();
    (new KvxdxDBGrid(pages.widget(0)))->setDataSource(sourceOf(ok));
    changes.clear();
    pages.loaded();
    EXPECT_TRUE(ok->isActive());
    // loaded() reports page 0 through OnChange although the index did not change.
    EXPECT_EQ(changes, QList<int>{0});

    // The user's switch: the error is shown, the page is switched all the same.
    MessageRecorder rec;
    pages.setCurrentIndex(1);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Error);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_FALSE(q->isActive());
    // The owner's call passes the error on.
    EXPECT_ANY_THROW(pages.loaded());
}
