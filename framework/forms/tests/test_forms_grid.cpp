/*
 * Drives the list page of a works view through its actions, its keys and direct calls on the grid,
 * and compares the outcome with the tree model, the database and the files written. Each test
 * begins with openList(), because the grid has neither columns nor rows to check until the query
 * has run and the list page is showing. After changing the grid or the query directly, a test
 * calls update() before it reads action states. Exports go to the fixture's temporary directory
 * and are read back from there.
 */
#include "forms_fixture.h"

#include "vireo/test/XlsxReader.h"

#include "vireo/test/ModalDriver.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/PageControl.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace kvx;

namespace {

// Stands in for the desktop's handler of local files.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Handlers are kept per scheme for the whole process and called by slot name, hence the
    // Q_OBJECT class and the moc include that closes the file. From here on file URLs are
    // recorded, and no desktop program starts.
    OpenedFiles() { QDesktopServices::setUrlHandler(u"file"_s, this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Runs the body with the current directory set to dir, restoring it afterwards.
struct CurrentDir
{
    // previous is filled in the initialiser list, before the body changes the directory. The
    // current directory belongs to the whole process, so one left behind would shift relative
    // paths in later tests.
    explicit CurrentDir(const QString &dir) : previous(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(previous); }
    QString previous;
};

QString readAll(const QString &fileName)
{
    // A file that cannot be opened gives an empty string, so a caller looking for text in it fails
    // on its own check.
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class KvxFormsGridTest : public KvxFormsTest
{
protected:
    // The view showing every work on its list page.
    void openList()
    {
        addSampleWorks();
        openView();
        // The query runs before the page switch because actFormGrid is disabled as long as the
        // view is in QBE mode.
        trigger(view->actMasterExecQBE);
        trigger(view->actFormGrid);
        ASSERT_EQ(view->PageControl->currentWidget(), view->tbsGrid);
    }

    // Both helpers go through view at the time of the call, so they also serve a view that was
    // deleted and opened again.
    vireo::ui::GridTreeModel *tree() const { return view->kvxDBGrid->treeModel(); }
    QTreeView *treeView() const { return view->kvxDBGrid->view(); }
};

} // namespace

TEST_F(KvxFormsGridTest, GroupingEnablesExpandAndCollapseOfTheGroups)
{
    openList();
    EXPECT_FALSE(view->actExpandir->isEnabled());
    view->kvxDBGrid->groupBy(u"ID_BAIRRO"_s);
    update();
    ASSERT_TRUE(view->actExpandir->isEnabled());
    EXPECT_TRUE(view->actRetrair->isEnabled());
    // The top-level rows are now the groups, ordered by district: four works give three rows, and
    // row 0 is Centro.
    ASSERT_EQ(tree()->rowCount(), 3); // Centro, Jardim, Vila Nova

    // Collapsing comes before expanding, so the expanded check cannot pass merely on the state
    // that grouping left behind.
    trigger(view->actRetrair);
    for (int r = 0; r < tree()->rowCount(); ++r)
        EXPECT_FALSE(treeView()->isExpanded(tree()->index(r, 0))) << r;
    trigger(view->actExpandir);
    for (int r = 0; r < tree()->rowCount(); ++r)
        EXPECT_TRUE(treeView()->isExpanded(tree()->index(r, 0))) << r;
    const QModelIndex centro = tree()->index(0, 0);
    EXPECT_EQ(tree()->rowKind(centro), vireo::ui::GridTreeModel::RowKind::Group);
    EXPECT_GE(tree()->rowCount(centro), 2);

    // Not while editing a row.
    view->kvxMasterQuery->edit();
    // The edit was started on the query and not by an action, so the states have to be refreshed
    // before they are read.
    update();
    EXPECT_FALSE(view->actExpandir->isEnabled());
    view->kvxMasterQuery->cancel();
}

TEST_F(KvxFormsGridTest, SortingAndALayoutSavedAreRestoredInANewView)
{
    openList();
    view->kvxDBGrid->sortBy(u"VL_AREA"_s, false);
    view->kvxDBGrid->sortBy(u"NM_OBRA"_s, true);
    view->kvxDBGrid->rearrange();
    // By area, smallest first, then by name.
    const QModelIndex first = tree()->index(0, 0);
    // Sorting rearranges the tree while the query keeps its own row order. sourceRow() translates
    // the displayed row before the value is fetched; using the tree's row number directly could
    // read another work.
    EXPECT_EQ(view->kvxMasterQuery->valueAt(tree()->sourceRow(first), view->kvxMasterQuery->fieldByName(u"NM_OBRA"_s)),
              QVariant(u"Posto de Saúde"_s));
    view->kvxDBGrid->sortBy(u"VL_AREA"_s, true); // turned round: largest first
    view->kvxDBGrid->rearrange();
    EXPECT_EQ(view->kvxMasterQuery->valueAt(tree()->sourceRow(tree()->index(0, 0)),
                                            view->kvxMasterQuery->fieldByName(u"NM_OBRA"_s)),
              QVariant(u"Ginásio"_s));
    view->kvxDBGrid->groupBy(u"ID_BAIRRO"_s);
    view->kvxDBGrid->hideColumn(u"ID_OBRA"_s);
    const QString ini = dir.file(u"layout.ini"_s);
    view->kvxDBGrid->saveLayout(ini, u"Obras"_s);
    // Held by value, so it survives the deletion of the view and can be compared with what the new
    // view loads.
    const vireo::ui::GridLayout saved = view->kvxDBGrid->layout();
    delete view;

    openView();
    trigger(view->actMasterExecQBE);
    // The grid makes its columns when it is first shown.
    trigger(view->actFormGrid);
    // The new grid has to start ungrouped; otherwise the grouping found after loadLayout() would
    // not prove that it came from the file.
    EXPECT_FALSE(view->kvxDBGrid->isGrouped());
    ASSERT_TRUE(view->kvxDBGrid->loadLayout(ini, u"Obras"_s));
    EXPECT_EQ(view->kvxDBGrid->layout(), saved);
    EXPECT_EQ(view->kvxDBGrid->groupColumns(), QStringList{u"ID_BAIRRO"_s});
    EXPECT_FALSE(view->kvxDBGrid->visibleColumns().contains(u"ID_OBRA"_s));
    update();
    EXPECT_TRUE(view->actExpandir->isEnabled());
}

TEST_F(KvxFormsGridTest, HtmlExportWritesGridHtmAndOpensIt)
{
    openList();
    // The export lands in the current directory, so the test moves into the temporary one before
    // triggering it.
    CurrentDir cwd(dir.path());
    OpenedFiles opened;
    trigger(view->actHTMLExport);
    const QString file = QDir(dir.path()).filePath(u"Grid.htm"_s);
    ASSERT_TRUE(QFile::exists(file));
    const QString html = readAll(file);
    for (const char *name : {"Escola Municipal", "Posto de Saúde", "Creche", "Ginásio"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(name))) << name;
    // Comparing whole lists also checks the number of calls: the file is opened once and nothing
    // else is.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
}

TEST_F(KvxFormsGridTest, SpreadsheetExportAsksForTheFileAndWritesTheCells)
{
    openList();
    const QString target = dir.file(u"obras"_s);
    QString filter;
    // The driver has to exist before the action is triggered, since the dialog is handled while
    // trigger() is still running.
    vireo::test::ModalDriver driver([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        filter = dialog->nameFilters().join(u';');
        // Typed without the extension, which the dialog adds.
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_NE(name, nullptr);
        name->setText(target);
        // accept() is protected in QFileDialog but is a slot, so it can be reached by name through
        // the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    trigger(view->actXLSExport);
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(filter, u"Microsoft Excel (*.xlsx)"_s);

    vireo::test::XlsxReader xlsx;
    ASSERT_TRUE(xlsx.open(target + u".xlsx"_s));
    EXPECT_EQ(xlsx.rowCount(), 5); // header and four works
    EXPECT_EQ(xlsx.cell(u"B1"_s)->text, u"NM_OBRA"_s);
    EXPECT_EQ(xlsx.cell(u"B2"_s)->text, u"Escola Municipal"_s);
    EXPECT_EQ(xlsx.cell(u"C3"_s)->text, u"Vila Nova"_s);
    // The header takes row 1, so work n is in row n + 1: D4 belongs to the third work.
    EXPECT_DOUBLE_EQ(xlsx.cell(u"D4"_s)->number(), 450.25);
}

TEST_F(KvxFormsGridTest, SpreadsheetExportCancelledWritesNothing)
{
    openList();
    vireo::test::ModalDriver driver([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    trigger(view->actXLSExport);
    EXPECT_FALSE(driver.timedOut());
    EXPECT_TRUE(QDir(dir.path()).entryList({u"*.xlsx"_s}).isEmpty());
}

TEST_F(KvxFormsGridTest, TheGridsOwnDeletionAsksThroughTheFrameworksMessages)
{
    openList();
    MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(mrNo);
    // The key goes to the tree view itself and no action is involved. Answering No must leave all
    // four rows in the table, and the same key answered Yes leaves three.
    QTest::keyClick(treeView(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(count(), 4);
    rec.answerNext(mrYes);
    QTest::keyClick(treeView(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxFormsGridTest, ColumnChooserOpensWithItsPortugueseCaption)
{
    openList();
    view->kvxDBGrid->hideColumn(u"VL_AREA"_s);
    trigger(view->actCustomColumn);
    EXPECT_TRUE(view->kvxDBGrid->isColumnChooserVisible());
    // The chooser is a window of its own, not a child of the view, so it is looked for among the
    // visible top-level widgets by its title.
    const QWidget *chooser = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == u"Seletor de campos"_s)
            chooser = w;
    EXPECT_NE(chooser, nullptr);
    view->kvxDBGrid->hideColumnChooser();
}

#include "test_forms_grid.moc"
