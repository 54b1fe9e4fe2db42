/*
 * Exercises the data grid over a real query, after checking on their own the arithmetic that sorts
 * and groups rows and the layout's form in an INI section. The grid tests share a fixture with a
 * query of five works, ids 1 to 5, so an expected order can be read as a list of ids. Changes
 * enter through the query, the grid's methods or simulated keys, mouse and drops, and the checks
 * then look at the other side: the tree model, the data set or the stored rows. Steps within a
 * test build on each other, so their order matters. Model indexes are fetched again after a change
 * that rebuilds the tree.
 */
#include "grid_fixture.h"

#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/os/IniDocument.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridLayout.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/RowArrangement.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <utility>
#include <QPointer>
#include <QTreeView>

using namespace vireo;
using namespace vireo::ui;
using vireo::test::focusOn;
using vireo::test::settle;
using RowKind = GridTreeModel::RowKind;
using vireo::test::GridTest;
using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- order and grouping

TEST(RowArrangement, SortsNullsFirstThenByValue)
{
    // The first date is the later one, so ascending order must give the null, then d2, then d1:
    // rows 2, 1, 0.
    const QDateTime d1(QDate(2024, 1, 2), QTime(0, 0)), d2(QDate(2023, 5, 1), QTime(10, 0));
    struct Case
    {
        const char *what;
        std::vector<db::Value> values;
        Qt::SortOrder order;
        // Source row numbers in the order they are shown. For 3, 1.5, null, 2 ascending, the null
        // in row 2 leads, then 1.5, 2 and 3, which gives 2, 1, 3, 0.
        std::vector<int> expected;
    } cases[] = {
        {"numbers", {3, 1.5, db::Value(), 2}, Qt::AscendingOrder, {2, 1, 3, 0}},
        {"numbers down", {3, 1.5, db::Value(), 2}, Qt::DescendingOrder, {0, 3, 1, 2}},
        {"dates", {d1, d2, db::Value()}, Qt::AscendingOrder, {2, 1, 0}},
        {"texts ignore case and accents come in place",
         {u"bola"_s, u"Árvore"_s, u"abacate"_s, u"Casa"_s},
         Qt::AscendingOrder,
         {2, 1, 0, 3}},
        {"equal rows keep their order", {1, 0, 1, 0}, Qt::AscendingOrder, {1, 3, 0, 2}},
    };
    for (const Case &c : cases) {
        RowArrangement a;
        // The arguments are the row count, the group columns, the sort columns and a reader of one
        // cell. With a single column of values the reader can ignore which column is asked for.
        a.arrange(int(c.values.size()), {}, {{0, c.order}}, [&](int row, int) { return c.values[size_t(row)]; });
        EXPECT_EQ(a.rows(), c.expected) << c.what;
        EXPECT_TRUE(a.groups().empty());
    }
}

TEST(RowArrangement, GroupsAreRangesOfTheSortedRowsLevelByLevel)
{
    // Column 0: owner, column 1: year, column 2: name.
    const std::vector<std::vector<db::Value>> rows = {
        {u"B"_s, 2024, u"x"_s}, {u"A"_s, 2023, u"y"_s},
        {u"B"_s, 2023, u"z"_s}, {u"a"_s, 2023, u"w"_s},
        {u"B"_s, 2024, u"v"_s},
    };
    RowArrangement a;
    a.arrange(int(rows.size()), {{0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}}, {{2, Qt::AscendingOrder}},
              [&](int row, int col) { return rows[size_t(row)][size_t(col)]; });
    // Owners a and A hold rows 3 and 1, both of 2023, so the names w and y decide. Under B the
    // year 2024 comes first with v (row 4) and x (row 0), then 2023 with row 2.
    EXPECT_EQ(a.rows(), (std::vector<int>{3, 1, 4, 0, 2}));
    ASSERT_EQ(a.groups().size(), 2u); // "A" and "a" are one group
    const auto &a0 = a.groups()[0];
    // A group's first is a position in the sorted rows, not a source row number: position 0 here
    // holds source row 3.
    EXPECT_EQ(a0.first, 0);
    EXPECT_EQ(a0.count, 2);
    ASSERT_EQ(a0.children.size(), 1u);
    const auto &b = a.groups()[1];
    EXPECT_EQ(b.first, 2);
    EXPECT_EQ(b.count, 3);
    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(b.children[0].count, 2); // 2024 first: descending
    EXPECT_EQ(b.children[0].level, 1);
    // Positions in a nested group count from the start of the whole arrangement, not from the
    // parent: B starts at 2, its two rows of 2024 fill 2 and 3, and 2023 starts at 4.
    EXPECT_EQ(b.children[1].first, 4);
}

// ---------------------------------------------------------------- layout in an INI section

TEST(GridLayout, WrittenAndReadBackFromItsSection)
{
    GridLayout layout;
    layout.columns = {{u"NM_OBRA"_s, 180, true}, {u"ID_OBRA"_s, 60, false}};
    layout.sort = {{u"ID_RESPONSAVEL"_s, Qt::AscendingOrder}, {u"DT_ATUALIZACAO"_s, Qt::DescendingOrder}};
    layout.groups = {u"ID_RESPONSAVEL"_s};

    os::IniDocument ini;
    ini.writeString(u"OUTRA"_s, u"X"_s, u"1"_s);
    ini.writeString(u"GRID"_s, u"Velha"_s, u"sai"_s);
    layout.write(ini, u"GRID"_s);
    // Writing replaces the whole section, so a key left over from an earlier layout cannot mix
    // with the new one. Other sections stay as they are.
    EXPECT_FALSE(ini.valueExists(u"GRID"_s, u"Velha"_s));
    // A column is stored as field, width and visibility, and section and key names are found
    // whatever their case.
    EXPECT_EQ(ini.readString(u"grid"_s, u"column0"_s), u"NM_OBRA;180;1"_s);
    EXPECT_EQ(ini.readString(u"GRID"_s, u"Sort"_s), u"ID_RESPONSAVEL:A;DT_ATUALIZACAO:D"_s);
    EXPECT_EQ(ini.readString(u"OUTRA"_s, u"X"_s), u"1"_s);

    // Going through bytes checks that the layout survives the file's text form, not just the
    // document in memory.
    const auto back = GridLayout::read(os::IniDocument::fromBytes(ini.toBytes()), u"GRID"_s);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, layout);

    // A missing section gives no layout at all, which a caller can tell apart from a layout with
    // damaged entries.
    EXPECT_FALSE(GridLayout::read(ini, u"NADA"_s));
    os::IniDocument broken;
    // The count promises three columns but just two are there. The first has an unreadable width
    // and is kept with width 0, the second has no field name and is dropped, and the third is
    // absent, which leaves one.
    broken.writeString(u"GRID"_s, u"ColumnCount"_s, u"3"_s);
    broken.writeString(u"GRID"_s, u"Column0"_s, u"NM_OBRA;x;1"_s);
    broken.writeString(u"GRID"_s, u"Column1"_s, u";10;1"_s);
    const auto partial = GridLayout::read(broken, u"GRID"_s);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->columns.size(), 1u);
    EXPECT_EQ(partial->columns[0].width, 0);
}

// ---------------------------------------------------------------- the grid over a real query


TEST_F(GridTest, ShowsTheRowsInTheirOwnOrderWithFieldsTexts)
{
    EXPECT_EQ(column(u"NM_OBRA"_s),
              (QStringList{u"Casa Azul"_s, u"Galpão"_s, u"Armazém"_s, u"Barracão"_s, u"Edifício"_s}));
    EXPECT_EQ(column(u"DT_ATUALIZACAO"_s).first(), u"05/03/2024"_s);
    EXPECT_EQ(grid->visibleColumns().size(), 6);
    // Read through Qt's property system, so the data source must stay a declared property under
    // this name.
    EXPECT_EQ(grid->property("dataSource").value<db::DataSource *>(), &source);
    EXPECT_EQ(tree()->headerData(1, Qt::Horizontal).toString(), u"NM_OBRA"_s);
    // The header takes its text from the field when asked, so a label changed after the grid was
    // built shows without a rebuild.
    query->fieldByName(u"NM_OBRA"_s)->setDisplayLabel(u"Nome da Obra"_s);
    EXPECT_EQ(tree()->headerData(1, Qt::Horizontal).toString(), u"Nome da Obra"_s);
}

TEST_F(GridTest, HeaderClicksSortByOneOrSeveralColumns)
{
    clickHeader(u"NM_OBRA"_s);
    EXPECT_EQ(column(u"NM_OBRA"_s),
              (QStringList{u"Armazém"_s, u"Barracão"_s, u"Casa Azul"_s, u"Edifício"_s, u"Galpão"_s}));
    clickHeader(u"NM_OBRA"_s); // again: the other way round
    EXPECT_EQ(column(u"NM_OBRA"_s).first(), u"Galpão"_s);

    // Shift adds a column: floors, then area descending within the same floors.
    clickHeader(u"NU_PAVIMENTO"_s);
    clickHeader(u"VL_AREA"_s, Qt::ShiftModifier);
    // The first Shift click adds the area ascending, and the second turns that column alone
    // around, leaving the floors ascending.
    clickHeader(u"VL_AREA"_s, Qt::ShiftModifier);
    ASSERT_EQ(grid->sortColumns().size(), 2u);
    // Works 3 and 2 share floor count 1 and the larger area goes first; then come works 1, 4 and 5
    // with 2, 3 and 9 floors.
    EXPECT_EQ(column(u"ID_OBRA"_s), (QStringList{u"3"_s, u"2"_s, u"1"_s, u"4"_s, u"5"_s}));

    // Ctrl takes a column away; without sort columns the data set's order is back.
    clickHeader(u"NU_PAVIMENTO"_s, Qt::ControlModifier);
    clickHeader(u"VL_AREA"_s, Qt::ControlModifier);
    EXPECT_TRUE(grid->sortColumns().empty());
    EXPECT_EQ(column(u"ID_OBRA"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

TEST_F(GridTest, GroupingMakesGroupRowsThatOpenAndClose)
{
    grid->groupBy(u"ID_RESPONSAVEL"_s);
    EXPECT_TRUE(grid->isGrouped());
    // A grouped column leaves the cells, as its value already stands in the group rows.
    EXPECT_FALSE(grid->visibleColumns().contains(u"ID_RESPONSAVEL"_s));
    // A group row reads caption, value and, in brackets, the number of its rows. The counts 3, 1
    // and 1 add up to the five works.
    EXPECT_EQ(topLevelTexts(), (QStringList{u"ID_RESPONSAVEL : 11222333000181 (3)"_s, u"ID_RESPONSAVEL : 12345678909 (1)"_s,
                                            u"ID_RESPONSAVEL : 98765432100 (1)"_s}));
    const QModelIndex first = tree()->index(0, 0);
    EXPECT_EQ(tree()->rowKind(first), RowKind::Group);
    EXPECT_EQ(tree()->rowCount(first), 3);

    grid->fullExpand();
    for (int r = 0; r < tree()->rowCount(); ++r)
        EXPECT_TRUE(grid->view()->isExpanded(tree()->index(r, 0)));
    grid->fullCollapse();
    EXPECT_FALSE(grid->view()->isExpanded(first));

    // A second level, sorted within; the rows under each group follow the sort columns.
    grid->groupBy(u"NU_PAVIMENTO"_s);
    grid->sortBy(u"NM_OBRA"_s, false);
    // Fetched again because the new level and the sort rebuilt the tree, and a QModelIndex must
    // not be kept across such a change.
    const QModelIndex owner = tree()->index(0, 0);
    ASSERT_EQ(tree()->rowCount(owner), 3); // floors 1, 2 and 9
    EXPECT_EQ(tree()->index(0, 0, owner).data().toString(), u"NU_PAVIMENTO : 1 (1)"_s);
    // The sort by name works inside the groups: floor 1 comes first and holds Armazém alone.
    EXPECT_EQ(column(u"NM_OBRA"_s).first(), u"Armazém"_s);

    grid->ungroup(u"ID_RESPONSAVEL"_s);
    grid->ungroup(u"NU_PAVIMENTO"_s);
    EXPECT_FALSE(grid->isGrouped());
    EXPECT_TRUE(grid->visibleColumns().contains(u"ID_RESPONSAVEL"_s));
    EXPECT_EQ(tree()->rowKind(tree()->index(0, 0)), RowKind::Data);
}

TEST_F(GridTest, OpenGroupsStayOpenWhenAChangedRowIsSortedAgain)
{
    grid->groupBy(u"ID_RESPONSAVEL"_s);
    // Just the first group is opened, so what is checked below is that its state is carried over
    // and not that new groups start open.
    grid->view()->expand(tree()->index(0, 0));
    // Work 2 moves to the first owner: its group grows, its old group goes.
    query->locate(u"ID_OBRA"_s, 2);
    query->edit();
    query->fieldByName(u"ID_RESPONSAVEL"_s)->setAsString(u"11222333000181"_s);
    query->post();
    settle();
    EXPECT_EQ(topLevelTexts(), (QStringList{u"ID_RESPONSAVEL : 11222333000181 (4)"_s, u"ID_RESPONSAVEL : 98765432100 (1)"_s}));
    EXPECT_TRUE(grid->view()->isExpanded(tree()->index(0, 0)));
    // The focused row is the data set's, inside its open group.
    EXPECT_EQ(tree()->sourceRow(grid->view()->currentIndex()), query->currentRow());

    // A deleted row leaves its group; a group left empty goes.
    query->locate(u"ID_OBRA"_s, 4);
    query->deleteRecord();
    // Work 4 was alone under its owner, so the tree drops from two groups to one.
    EXPECT_EQ(tree()->rowCount(), 1);
    EXPECT_EQ(stored(4, u"ID_OBRA"_s), db::Value());
}

TEST_F(GridTest, FocusedRowIsTheDataSetsCurrentRow)
{
    QTreeView *view = grid->view();
    // Row numbers start at 0, so index 2 is work 3 while the grid is neither sorted nor grouped.
    view->setCurrentIndex(tree()->index(2, 1));
    EXPECT_EQ(query->fieldByName(u"ID_OBRA"_s)->asInteger(), 3);
    query->last();
    EXPECT_EQ(tree()->sourceRow(view->currentIndex()), 4);

    // Inside a closed group: the group opens to show it.
    grid->groupBy(u"ID_RESPONSAVEL"_s);
    grid->fullCollapse();
    query->locate(u"ID_OBRA"_s, 4);
    const QModelIndex current = view->currentIndex();
    EXPECT_EQ(tree()->sourceRow(current), query->currentRow());
    // The data set moved to a row hidden in a closed group, and the view has to open the parent
    // for the current row to be seen.
    EXPECT_TRUE(view->isExpanded(current.parent()));
}

TEST_F(GridTest, SavedLayoutComesBackInANewGrid)
{
    grid->moveColumn(u"NM_OBRA"_s, 0);
    grid->hideColumn(u"NU_PAVIMENTO"_s);
    // column() counts in the order the columns were added, so 3 is still VL_AREA after the move
    // above. The width check on the second grid relies on this.
    grid->column(3)->setWidth(133);
    grid->groupBy(u"ID_RESPONSAVEL"_s);
    grid->sortBy(u"DT_ATUALIZACAO"_s, false);
    // Sorting again by the same column turns its order around and adds no second entry.
    grid->sortBy(u"DT_ATUALIZACAO"_s, false); // descending
    const QString file = dir.file(u"usuario.ini"_s);
    // A foreign section whose value has a backslash, to show that saving a layout leaves the
    // user's other settings exactly as they were.
    os::IniFile(file).writeString(u"Outros"_s, u"Chave"_s, u"C:\\valor"_s);
    grid->saveLayout(file, u"GRID"_s);
    EXPECT_EQ(os::IniFile(file).readString(u"Outros"_s, u"Chave"_s), u"C:\\valor"_s);

    // The layout names columns by field, so the new grid gets its columns before loading. It adds
    // them in the plain order, which makes the moved, hidden and resized ones come from the file.
    DataGrid second;
    second.setDataSource(&source);
    for (const char *f : {"ID_OBRA", "NM_OBRA", "ID_RESPONSAVEL", "VL_AREA", "DT_ATUALIZACAO", "NU_PAVIMENTO"})
        second.addColumn(QString::fromUtf8(f));
    ASSERT_TRUE(second.loadLayout(file, u"GRID"_s));
    EXPECT_EQ(second.layout(), grid->layout());
    // Four of the six remain: NU_PAVIMENTO was hidden and ID_RESPONSAVEL went to the grouping.
    EXPECT_EQ(second.visibleColumns(), (QStringList{u"NM_OBRA"_s, u"ID_OBRA"_s, u"VL_AREA"_s, u"DT_ATUALIZACAO"_s}));
    EXPECT_EQ(second.columnWidth(u"VL_AREA"_s), 133);
    EXPECT_EQ(second.groupColumns(), QStringList{u"ID_RESPONSAVEL"_s});
    ASSERT_EQ(second.sortColumns().size(), 1u);
    EXPECT_EQ(second.sortColumns()[0].order, Qt::DescendingOrder);
    // The loaded grouping is applied to the rows at once: one top row for each of the three
    // owners.
    EXPECT_EQ(second.treeModel()->rowCount(), 3);

    // The layout the owner set up comes back on request; a file without one is no layout.
    second.restoreDefaultLayout();
    // The default is the state the columns had before loadLayout, with the six columns visible and
    // no grouping.
    EXPECT_EQ(second.visibleColumns().size(), 6);
    EXPECT_FALSE(second.isGrouped());
    EXPECT_FALSE(second.loadLayout(dir.file(u"nenhum.ini"_s), u"GRID"_s));
}

TEST_F(GridTest, ColumnChooserHoldsHiddenColumnsAndKeepsLockedOnesIn)
{
    grid->hideColumn(u"VL_AREA"_s);
    // Locking a column that is visible also hides it, without a call to hideColumn.
    grid->column(5)->setChooserLocked(true); // NU_PAVIMENTO
    EXPECT_FALSE(grid->visibleColumns().contains(u"NU_PAVIMENTO"_s));
    grid->setColumnChooserCaption(u"Seletor de campos"_s);
    grid->showColumnChooser();
    settle();
    EXPECT_TRUE(grid->isColumnChooserVisible());
    // The chooser's list is found as a descendant of the grid, so it must stay in the grid's
    // object tree.
    auto *list = grid->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) {
        shown << list->item(i)->text();
        const bool locked = list->item(i)->text() == u"NU_PAVIMENTO";
        // A locked column is still listed, but it cannot be dragged out.
        EXPECT_EQ(bool(list->item(i)->flags() & Qt::ItemIsDragEnabled), !locked);
    }
    // NU_PAVIMENTO comes first though VL_AREA was hidden before it and also precedes it among the
    // columns.
    EXPECT_EQ(shown, (QStringList{u"NU_PAVIMENTO"_s, u"VL_AREA"_s}));

    // The result tells whether the column was shown, so a refusal by the lock can be noticed by
    // the caller.
    EXPECT_FALSE(grid->showColumn(u"NU_PAVIMENTO"_s));
    EXPECT_TRUE(grid->showColumn(u"VL_AREA"_s, 0));
    EXPECT_EQ(grid->visibleColumns().first(), u"VL_AREA"_s);
    EXPECT_EQ(list->count(), 1);
    // A layout cannot bring a locked column out either.
    GridLayout l = grid->layout();
    for (auto &c : l.columns)
        c.visible = true;
    grid->applyLayout(l);
    EXPECT_FALSE(grid->visibleColumns().contains(u"NU_PAVIMENTO"_s));
    grid->hideColumnChooser();
    EXPECT_FALSE(grid->isColumnChooserVisible());
}

TEST_F(GridTest, CellsAreEditedInPlaceAndARefusedValueKeepsTheEditor)
{
    // This is a copy, so a changed option has no effect on the grid until setOptions.
    auto options = grid->options();
    options.editing = true;
    grid->setOptions(options);
    QTreeView *view = grid->view();
    focusOn(view);
    const QModelIndex name = tree()->index(1, tree()->columnOfField(u"NM_OBRA"_s));
    view->setCurrentIndex(name);
    view->edit(name);
    auto *editor = view->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    vireo::test::typeText(editor, u"Galpão Novo"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // Return writes the text to the field and leaves the record in edit. The row is stored when
    // the focus moves to another row.
    EXPECT_EQ(query->state(), db::DataSetState::Edit);
    EXPECT_EQ(query->fieldByName(u"NM_OBRA"_s)->asString(), u"Galpão Novo"_s);
    // Moving to another row posts.
    view->setCurrentIndex(tree()->index(0, 1));
    EXPECT_EQ(stored(2, u"NM_OBRA"_s).toString(), u"Galpão Novo"_s);

    const QModelIndex floors = tree()->index(0, tree()->columnOfField(u"NU_PAVIMENTO"_s));
    view->setCurrentIndex(floors);
    view->edit(floors);
    editor = view->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    vireo::test::typeText(editor, u"muitos"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // The text is no number, so the field refuses it and one message is shown.
    ASSERT_EQ(messages.errors.size(), 1) << messages.errors.join(u'|').toStdString();
    // The same editor object must still be there: a new one would have lost the typed text and the
    // cursor.
    EXPECT_EQ(view->findChild<QLineEdit *>(), editor);
    EXPECT_EQ(editor->text(), u"muitos"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    // Escape drops the refused text, and the field still has the 2 it started with.
    EXPECT_EQ(query->fieldByName(u"NU_PAVIMENTO"_s)->asInteger(), 2);
}

// A date cell reads a date typed as digits alone, as the form's date edit does.
TEST_F(GridTest, ADateCellReadsDigitsAloneAsTheDateEditDoes)
{
    auto options = grid->options();
    options.editing = true;
    grid->setOptions(options);
    QTreeView *view = grid->view();
    focusOn(view);
    const QModelIndex date = tree()->index(0, tree()->columnOfField(u"DT_ATUALIZACAO"_s));
    view->setCurrentIndex(date);
    view->edit(date);
    auto *editor = view->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    // Day, month and year without separators. A day of 22 cannot pass for a month, so the order in
    // which the digits are read is really tested.
    vireo::test::typeText(editor, u"22122026"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(query->fieldByName(u"DT_ATUALIZACAO"_s)->asDateTime().date(), QDate(2026, 12, 22));
}

// A key that reaches the editor while its refused value's message is up (the Tab that Enter
// queued as it moves on) leaves the editor open on what was typed.
TEST_F(GridTest, AKeyDuringARefusedValuesMessageKeepsTheEditor)
{
    auto options = grid->options();
    options.editing = true;
    grid->setOptions(options);
    QTreeView *view = grid->view();
    focusOn(view);
    const QModelIndex floors = tree()->index(0, tree()->columnOfField(u"NU_PAVIMENTO"_s));
    view->setCurrentIndex(floors);
    view->edit(floors);
    // A guarded pointer, because an editor closed by the Tab would be deleted. The pointer would
    // then be null and the check after the message would say so.
    QPointer<QLineEdit> editor = view->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    vireo::test::typeText(editor, u"muitos"_s);
    bool first = true;
    // The handler runs while Return is still being handled, so the Tab it sends reaches the editor
    // in the middle of the refused commit.
    ui::UiMessages::setErrorHandler([&](const QString &t) {
        messages.errors << t;
        // The flag is cleared before the key is sent. A second message raised by that Tab would
        // then be counted but would send no further Tab, and the handler could not call itself
        // without end.
        if (std::exchange(first, false) && editor)
            QTest::keyClick(editor, Qt::Key_Tab);
    });
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // One message in all: the Tab must not commit the same bad value a second time.
    EXPECT_EQ(messages.errors.size(), 1) << messages.errors.join(u'|').toStdString();
    ASSERT_TRUE(editor);
    EXPECT_EQ(view->findChild<QLineEdit *>(), editor.data());
    EXPECT_EQ(editor->text(), u"muitos"_s);
    // Tab would normally move to another cell, so the current cell must be checked as well as the
    // editor.
    EXPECT_EQ(view->currentIndex(), floors);
}

TEST_F(GridTest, InsertAndDeleteKeysWithTheGridsConfirmation)
{
    auto options = grid->options();
    options.inserting = true;
    options.deleting = true;
    grid->setOptions(options);
    QTreeView *view = grid->view();
    focusOn(view);
    view->setCurrentIndex(tree()->index(3, 1));

    // The reply for the next question. A refusal must leave the five records, and the same keys
    // with a yes then take one away.
    messages.answers = {false};
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.confirmations, QStringList{u"Confirma exclusão do registro?"_s});
    EXPECT_EQ(query->recordCount(), 5);
    messages.answers = {true};
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query->recordCount(), 4);
    EXPECT_FALSE(stored(4, u"ID_OBRA"_s).isValid());

    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(query->state(), db::DataSetState::Insert);
    // Four records are left after the deletion, and the new row counts as the fifth before
    // anything is posted.
    EXPECT_EQ(tree()->rowCount(), 5);
    EXPECT_EQ(tree()->sourceRow(view->currentIndex()), query->currentRow());
    // Escape cancels the insertion, so the row goes from the tree as well as from the data set.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(query->state(), db::DataSetState::Browse);
    EXPECT_EQ(tree()->rowCount(), 4);
}

TEST_F(GridTest, SeveralSelectedRowsAreDeletedTogether)
{
    auto options = grid->options();
    options.multiSelect = true;
    options.deleting = true;
    grid->setOptions(options);
    // Two separate ranges with a gap between them, which a single range could not express. The
    // Rows flag below widens each from its first cell to the whole row.
    QItemSelection sel;
    sel.select(tree()->index(1, 0), tree()->index(1, 0));
    sel.select(tree()->index(3, 0), tree()->index(3, 0));
    grid->view()->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 3}));
    // One answer is given for two rows, as the question is asked once for the whole selection.
    messages.answers = {true};
    grid->deleteSelection();
    // Works 2 and 4 must go. Deleting rows 1 and 3 by number from the top would fail, because
    // after the first deletion row 3 is work 5.
    EXPECT_EQ(column(u"ID_OBRA"_s), (QStringList{u"1"_s, u"3"_s, u"5"_s}));
}

TEST_F(GridTest, LeavingTheGridCancelsANewRowNothingWasTypedInto)
{
    auto options = grid->options();
    options.cancelOnExit = true;
    grid->setOptions(options);
    QWidget window;
    auto *other = new QLineEdit(&window);
    grid->setParent(&window);
    grid->show();
    focusOn(grid->view());
    // The insertion is made on the data set with the grid focused. When the focus leaves, the
    // untouched row is cancelled and the five records remain.
    query->insert();
    focusOn(other);
    EXPECT_EQ(query->state(), db::DataSetState::Browse);
    EXPECT_EQ(query->recordCount(), 5);
    focusOn(grid->view());
    query->insert();
    // One field set is enough to make the new row worth keeping, so leaving the grid does not
    // cancel it.
    query->fieldByName(u"NM_OBRA"_s)->setAsString(u"Nova"_s);
    focusOn(other);
    EXPECT_EQ(query->state(), db::DataSetState::Insert);
    // Taken back from the window before that is destroyed: a QWidget deletes its children, and the
    // grid belongs to the fixture's pointer.
    grid->setParent(nullptr);
}

TEST_F(GridTest, FootersSumTheRowsOfTheGridAndOfEachGroup)
{
    // The picture applies to the summary's text, shown with a point for thousands and a comma for
    // decimals.
    grid->column(3)->setSummary(SummaryKind::Sum, u",0.00"_s);
    grid->column(1)->setSummary(SummaryKind::Count);
    auto options = grid->options();
    options.footer = true;
    options.groupFooters = true;
    grid->setOptions(options);
    GridSnapshot snap = grid->snapshot();
    ASSERT_TRUE(snap.hasFooter);
    EXPECT_EQ(snap.footer.value(3), u"1.495,75"_s);
    EXPECT_EQ(snap.footer.value(1), u"5"_s);

    grid->groupBy(u"ID_RESPONSAVEL"_s);
    const QModelIndex owner = tree()->index(0, 0);
    ASSERT_EQ(tree()->rowCount(owner), 4); // three works and the footer
    // The footer is the group's last child, after works 1, 3 and 5 in rows 0 to 2.
    const QModelIndex footer = tree()->index(3, 3, owner);
    EXPECT_EQ(tree()->rowKind(footer), RowKind::Footer);
    EXPECT_EQ(footer.data().toString(), u"1.370,50"_s);
    // A change of a value shows in the footers.
    query->locate(u"ID_OBRA"_s, 1);
    query->edit();
    query->fieldByName(u"VL_AREA"_s)->setAsFloat(20.5);
    query->post();
    settle();
    // The area of work 1 fell from 120.50 to 20.50, so the group's sum drops by 100 from 1,370.50,
    // and the grid's from 1,495.75.
    EXPECT_EQ(tree()->index(3, 3, tree()->index(0, 0)).data().toString(), u"1.270,50"_s);
    // The snapshot numbers just the columns it shows, so the area moves from 3 to 2, while the
    // tree model keeps it at 3.
    EXPECT_EQ(grid->snapshot().footer.value(2), u"1.395,75"_s); // the owner's column is the group
}

TEST_F(GridTest, ColumnsDrawTheOwnersTextAndFormat)
{
    GridColumn *owner = grid->columnByField(u"ID_RESPONSAVEL"_s);
    // The function receives the raw value and the text the grid would show. Values of 14
    // characters are cut into 2, 3, 3, 4 and 2, so 11222333000181 becomes 11.222.333/0001-81, and
    // others pass through unchanged.
    owner->setCustomText([](const db::Value &v, const QString &text) {
        const QString s = v.toString();
        if (s.size() == 14)
            return u"%1.%2.%3/%4-%5"_s.arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2));
        return text;
    });
    grid->columnByField(u"VL_AREA"_s)->setDisplayFormat(u",0.00"_s);
    // Texts and stored values pair up by position: 1 shows Térreo and 2 shows Dois. Values outside
    // the list, here 3 and 9, show as they are.
    grid->columnByField(u"NU_PAVIMENTO"_s)->setPickList({u"Térreo"_s, u"Dois"_s}, {u"1"_s, u"2"_s});
    EXPECT_EQ(column(u"ID_RESPONSAVEL"_s).first(), u"11.222.333/0001-81"_s);
    EXPECT_EQ(column(u"VL_AREA"_s).first(), u"120,50"_s);
    EXPECT_EQ(column(u"NU_PAVIMENTO"_s), (QStringList{u"Dois"_s, u"Térreo"_s, u"Térreo"_s, u"3"_s, u"9"_s}));
    // Grouped, the group rows say the same.
    grid->groupBy(u"ID_RESPONSAVEL"_s);
    EXPECT_EQ(tree()->index(0, 0).data().toString(), u"ID_RESPONSAVEL : 11.222.333/0001-81 (3)"_s);
}

// A column of one-character codes shown through a pick list is as wide as its longest text.
TEST_F(GridTest, APickListColumnIsWideEnoughForItsTexts)
{
    GridColumn *andares = grid->columnByField(u"NU_PAVIMENTO"_s);
    andares->setPickList({u"Térreo"_s, u"Residencial e Comercial"_s}, {u"1"_s, u"2"_s});
    settle();
    const int section = grid->view()->header()->sectionSize(tree()->columnOfField(u"NU_PAVIMENTO"_s));
    // Strictly wider than the bare text, since a cell also needs some margin around it.
    EXPECT_GT(section, grid->view()->fontMetrics().horizontalAdvance(u"Residencial e Comercial"_s));
}

// Cells of the first column are indented under the groups: the column widens by that much
// while grouped, so its text is not cut, and keeps its own width for the layout.
TEST_F(GridTest, TheFirstColumnMakesRoomForTheGroupsIndentation)
{
    GridColumn *obra = grid->columnByField(u"ID_OBRA"_s);
    obra->setWidth(60);
    settle();
    QTreeView *view = grid->view();
    // Goes down through the first child of each group until a row is no group, so it serves one
    // level of grouping as well as two.
    const auto folha = [&] {
        QModelIndex i = tree()->index(0, 0);
        while (tree()->rowKind(i) == RowKind::Group)
            i = tree()->index(0, 0, i);
        return i;
    };
    for (const QStringList &grupos : {QStringList{u"ID_RESPONSAVEL"_s}, QStringList{u"ID_RESPONSAVEL"_s, u"NU_PAVIMENTO"_s}}) {
        SCOPED_TRACE(grupos.join(u',').toStdString());
        for (const QString &g : grupos)
            if (!grid->groupColumns().contains(g))
                grid->groupBy(g);
        grid->fullExpand();
        settle();
        const QModelIndex i = folha();
        ASSERT_EQ(tree()->rowKind(i), RowKind::Data);
        // The view leaves the indentation out of a cell's rectangle. The 60 here is what remains
        // for text, so the header section itself must be wider.
        EXPECT_EQ(view->visualRect(i).width(), 60) << "the cell keeps the column's own width";
        EXPECT_EQ(obra->width(), 60);
    }
    // Widened by hand while grouped: the column keeps what the user gave it.
    view->header()->resizeSection(0, view->header()->sectionSize(0) + 10);
    EXPECT_EQ(obra->width(), 70);
    grid->clearGrouping();
    settle();
    EXPECT_EQ(view->header()->sectionSize(0), 70);
}

TEST_F(GridTest, RowsStillOnTheServerComeAsTheGridScrolls)
{
    std::vector<Work> many;
    // Ids 10 to 1009 make 1000 rows, which with the fixture's five give 1005. Each area equals its
    // id.
    for (int i = 10; i < 1010; ++i)
        many.push_back({i, u"Obra %1"_s.arg(i), u"1"_s, u"1"_s, double(i), QDate(2024, 1, 1), 1});
    addWorks(many);
    // Opened again so that the query sees the added rows.
    query->close();
    query->open();
    settle();
    const int first = tree()->rowCount();
    EXPECT_LT(first, 1005);
    grid->view()->scrollToBottom();
    settle();
    // The first scroll may fetch rows that move the bottom further down, so the view is sent there
    // again.
    grid->view()->scrollToBottom();
    settle();
    EXPECT_GT(tree()->rowCount(), first);

    // Sorting needs every row.
    grid->sortBy(u"VL_AREA"_s, false);
    EXPECT_EQ(tree()->rowCount(), 1005);
    // The largest area is last when compared as a number; compared as text, 999 would come after
    // 1009.
    EXPECT_EQ(column(u"ID_OBRA"_s).last(), u"1009"_s);
}

namespace {

// What the grid's drag and drop carries: the grid, where the column comes from (0 headers,
// 1 group panel, 2 column chooser) and the field.
void dropColumn(DataGrid *grid, QWidget *target, int origin, const QString &field, const QPoint &at)
{
    QMimeData mime;
    // The grid's address travels as a number beside origin and field. This must match the format
    // the grid reads, or the enter event is not accepted.
    mime.setData(u"application/x-vireo-grid-column"_s,
                 u"%1;%2;%3"_s.arg(quintptr(grid)).arg(origin).arg(field).toUtf8());
    // The events are sent straight to the target in the order a real drag brings them, enter, move
    // and drop, so no mouse or drag loop is needed.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // In a helper this leaves the helper alone, and the calling test goes on to its next check.
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QWidget *childOfClass(QWidget *parent, const char *className)
{
    // Compares the exact class name with its namespace, so a subclass does not match. Returns null
    // when there is none.
    for (QWidget *w : parent->findChildren<QWidget *>())
        if (qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    return nullptr;
}

} // namespace

TEST_F(GridTest, ColumnsDroppedOnThePanelTheHeadersAndTheChooser)
{
    QWidget *panel = childOfClass(grid.get(), "vireo::ui::GroupPanel");
    ASSERT_TRUE(panel);
    QHeaderView *header = grid->view()->header();
    dropColumn(grid.get(), panel, 0, u"ID_RESPONSAVEL"_s, QPoint(5, 5));
    dropColumn(grid.get(), panel, 0, u"NU_PAVIMENTO"_s, QPoint(2, 5)); // before the first box
    // The second drop landed left of the first box, so the new level goes outside the existing
    // one.
    EXPECT_EQ(grid->groupColumns(), (QStringList{u"NU_PAVIMENTO"_s, u"ID_RESPONSAVEL"_s}));

    // A group box dropped on the left edge of the headers: ungrouped, first column.
    dropColumn(grid.get(), header->viewport(), 1, u"NU_PAVIMENTO"_s, QPoint(1, 5));
    EXPECT_EQ(grid->groupColumns(), QStringList{u"ID_RESPONSAVEL"_s});
    EXPECT_EQ(grid->visibleColumns().first(), u"NU_PAVIMENTO"_s);

    // A header dropped past the last one moves there.
    const int last = header->logicalIndex(header->count() - 1);
    dropColumn(grid.get(), header->viewport(), 0, u"NM_OBRA"_s,
               QPoint(header->sectionViewportPosition(last) + header->sectionSize(last) - 2, 5));
    EXPECT_EQ(grid->visibleColumns().last(), u"NM_OBRA"_s);

    // A header dropped on the chooser is hidden; one dragged from the chooser comes back.
    grid->showColumnChooser();
    settle();
    auto *list = grid->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    dropColumn(grid.get(), list->viewport(), 0, u"DT_ATUALIZACAO"_s, QPoint(5, 5));
    EXPECT_FALSE(grid->visibleColumns().contains(u"DT_ATUALIZACAO"_s));
    // ID_RESPONSAVEL is still grouped and out of the cells, yet the chooser lists just the hidden
    // column.
    EXPECT_EQ(list->count(), 1);
    dropColumn(grid.get(), header->viewport(), 2, u"DT_ATUALIZACAO"_s, QPoint(1, 5));
    EXPECT_EQ(grid->visibleColumns().first(), u"DT_ATUALIZACAO"_s);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(GridTest, DoubleClickOnARowTellsTheOwner)
{
    QSignalSpy clicked(grid.get(), &DataGrid::rowDoubleClicked);
    QTreeView *view = grid->view();
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // tree view.
    const QRect r = view->visualRect(tree()->index(2, 1));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_EQ(clicked.count(), 1);
    // The signal carries the row number, here 2 for the third row.
    EXPECT_EQ(clicked.first().first().toInt(), 2);
}
