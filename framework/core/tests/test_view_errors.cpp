#include "test_query_fixture.h"

#include "kvx/KvxDataSource.h"
#include "kvx/MessageRecorder.h"

#include "vireo/ui/DataGrid.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridTreeModel.h"

#include <QTreeView>

using namespace Qt::StringLiterals;

using namespace kvx;
using namespace vireo::db;

namespace {

class PlatformControlErrors : public KvxQueryTest
{
};

} // namespace

// A platform control runs the user's command in its own guard: an engine error raised there
// reaches the user translated, as the framework's own controls show it.
TEST_F(PlatformControlErrors, AnEngineErrorInTheGridIsTranslated)
{
    exec(u"CREATE UNIQUE INDEX IX_NM_OBRA ON OBRA (NM_OBRA)"_s);
    addWork(u"11111111111"_s, u"Escola"_s);
    addWork(u"11111111111"_s, u"Creche"_s);
    KvxQuery *q = works();
    q->setCachedUpdates(false); // a row is written as soon as it is posted
    auto *source = new KvxDataSource(&owner);
    source->setDataSet(q);
    vireo::ui::DataGrid grid;
    grid.setDataSource(source);
    q->open();
    grid.show();

    MessageRecorder rec;
    const int name = grid.dataModel()->columnOf(u"NM_OBRA"_s);
    ASSERT_TRUE(grid.dataModel()->writeText(0, name, u"Creche"_s));
    ASSERT_EQ(q->state(), DataSetState::Edit);
    // Leaving the row posts it; the second "Creche" breaks the unique index.
    grid.view()->setCurrentIndex(grid.treeModel()->index(1, 0));

    EXPECT_EQ(rec.texts().join(u'|').toStdString(), "Registro já Existente.\nCampo chave duplicado.");
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(q->currentRow(), 0);
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 1"_s), u"Escola"_s);
}
