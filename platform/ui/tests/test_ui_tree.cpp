/*
 * Drives two data-bound controls, a tree of departments and a picture box, against a real
 * database. Each fixture builds a table and a window, stores rows straight into the table, then
 * opens a live query and binds it to the control through a data source. From there a test acts on
 * one side, the data set or the control, and checks the other side and in places the table itself.
 * Rows have to be stored before the query opens, since opening is what reads them. The line edit
 * beside the picture box takes the focus when a test must leave the control.
 */
#include "ui_test_support.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/ui/DBGraphicEdit.h"
#include "vireo/ui/DBTreeList.h"

#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QImageWriter>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>

using namespace vireo;
using namespace vireo::ui;
using vireo::db::DataSetState;
using vireo::test::focusOn;
using vireo::test::settle;
using namespace Qt::StringLiterals;

namespace {

// One row to insert. An invalid parent is stored as NULL, and the area may be left out where a
// case is only about the shape of the tree.
struct Node
{
    int id;
    QVariant parent; // invalid: none
    QString name;
    double area = 0;
};

// A table of departments that hang under each other, shown in a tree beside a plain edit
// that takes the focus away.
class TreeListTest : public vireo::test::UiDatabaseTest
{
protected:
    // The base class creates the database, so it goes first. The window is the parent of both
    // controls and deletes them.
    void SetUp() override
    {
        UiDatabaseTest::SetUp();
        db.executeCommitted(u"CREATE TABLE SETOR (ID_SETOR INTEGER NOT NULL PRIMARY KEY, "
                             "ID_SETOR_PAI INTEGER, NM_SETOR VARCHAR(40), VL_AREA DOUBLE PRECISION, "
                             "NU_ORDEM INTEGER)"_s);
        window.resize(500, 400);
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        tree = new DBTreeList(&window);
        layout->addWidget(tree);
    }

    // Rows come in the order given.
    void addNodes(const std::vector<Node> &nodes)
    {
        db::Transaction tr = db.startTransaction();
        db::Statement s = db.prepare(tr, u"INSERT INTO SETOR (ID_SETOR, ID_SETOR_PAI, NM_SETOR, VL_AREA, "
                                          "NU_ORDEM) VALUES (?, ?, ?, ?, ?)"_s);
        // Numbering goes on from the rows already there, so a second call adds after the first. On
        // an emptied table it starts again at 1.
        int order = int(db.scalar(u"SELECT COUNT(*) FROM SETOR"_s).toInt());
        for (const Node &n : nodes) {
            s.setParams({n.id, n.parent, n.name, n.area, ++order});
            s.execute(tr);
        }
        tr.commit();
    }

    // Binds the tree completely before the query opens. The parent field stays visible here, so
    // the columns are 0 for the id, 1 for the parent, 2 for the name and 3 for the area.
    void openTree()
    {
        query = works(u"SELECT ID_SETOR, ID_SETOR_PAI, NM_SETOR, VL_AREA FROM SETOR ORDER BY NU_ORDEM"_s);
        source.setDataSet(query.get());
        tree->setDataSource(&source);
        tree->setKeyField(u"ID_SETOR"_s);
        tree->setParentField(u"ID_SETOR_PAI"_s);
        query->open();
        window.show();
        settle();
    }

    // The data set's row of a department.
    int rowOf(int id)
    {
        // Searches the fetched rows only and gives -1 for an id that is not among them. Row
        // numbers shift when rows come and go, so the tests name departments by id and look the
        // row up each time.
        for (int r = 0; r < query->fetchedRowCount(); ++r)
            if (query->valueAt(r, query->fieldByName(u"ID_SETOR"_s)).toInt() == id)
                return r;
        return -1;
    }
    // Passes -1 through, so the missing parent of a root also reads as -1.
    int idAt(int row) { return row < 0 ? -1 : query->valueAt(row, query->fieldByName(u"ID_SETOR"_s)).toInt(); }
    int parentId(int id) { return idAt(tree->parentRow(rowOf(id))); }
    // A negative id asks for the roots. An id that is not found turns into row -1 and gives the
    // roots as well.
    std::vector<int> childIds(int id)
    {
        std::vector<int> ids;
        for (int r : tree->childRows(id < 0 ? -1 : rowOf(id)))
            ids.push_back(idAt(r));
        return ids;
    }
    int currentId() { return idAt(tree->rowOfIndex(tree->currentIndex())); }
    QString shownText(int id, int column) { return tree->indexOfRow(rowOf(id), column).data().toString(); }

    // Department 1 is a root with 2 and 4 under it, and 3 hangs under 2. Department 5 names a
    // parent, 99, that does not exist, so it is a second root.
    std::vector<Node> departments()
    {
        return {{1, {}, u"Prefeitura"_s, 5000},
                {2, 1, u"Obras"_s, 1234.5},
                {3, 2, u"Fiscalização"_s, 80},
                {4, 1, u"Finanças"_s, 0},
                {5, 99, u"Arquivo"_s, 12}};
    }

    vireo::test::MessageLog messages;
    // Members are destroyed from the last to the first: the window and its controls go while the
    // data source and the query they are bound to still exist.
    std::unique_ptr<db::Query> query;
    db::DataSource source;
    QWidget window;
    QLineEdit *other = nullptr;
    DBTreeList *tree = nullptr;
};

} // namespace

TEST_F(TreeListTest, RowsHangUnderTheRowWhoseKeyTheirParentHolds)
{
    struct Case
    {
        const char *what;
        std::vector<Node> rows;
        std::vector<std::pair<int, int>> parents; // id, parent id (-1: root)
        std::vector<int> roots;
    };
    // In the last case rows 1 and 2 name each other. The row that comes first, 1, is taken as the
    // root, and 2 stays under it; otherwise neither could be reached from the top.
    const std::vector<Case> cases = {
        {"a chain and siblings, children in the data set's order",
         {{1, {}, u"a"_s}, {4, 1, u"d"_s}, {2, 1, u"b"_s}, {3, 2, u"c"_s}},
         {{1, -1}, {4, 1}, {2, 1}, {3, 2}},
         {1}},
        {"a child read before its parent", {{3, 2, u"c"_s}, {2, 1, u"b"_s}, {1, {}, u"a"_s}}, {{3, 2}, {2, 1}, {1, -1}}, {1}},
        {"a parent that is not there makes a root", {{1, {}, u"a"_s}, {2, 99, u"b"_s}}, {{1, -1}, {2, -1}}, {1, 2}},
        {"a row that is its own parent is a root", {{1, 1, u"a"_s}}, {{1, -1}}, {1}},
        {"rows that are each other's parents still show", {{1, 2, u"a"_s}, {2, 1, u"b"_s}, {3, 1, u"c"_s}},
         {{1, -1}, {2, 1}, {3, 1}}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.executeCommitted(u"DELETE FROM SETOR"_s);
        addNodes(c.rows);
        // There is no query on the first pass. Later passes close the old one before openTree
        // replaces it.
        if (query)
            query->close();
        openTree();
        for (const auto &[id, parent] : c.parents)
            EXPECT_EQ(parentId(id), parent) << "department " << id;
        EXPECT_EQ(childIds(-1), c.roots);
        // Counts the top nodes through the model as well, so a node shown twice or left out would
        // be noticed.
        EXPECT_EQ(tree->model()->rowCount(), int(c.roots.size()));
    }
    // Siblings keep the data set's order.
    EXPECT_EQ(childIds(1), (std::vector<int>{2, 3}));
}

TEST_F(TreeListTest, ParentsInALaterPacketOfTheResultAreFound)
{
    std::vector<Node> rows;
    // The 499 children come first and their parent last, so the parent's row is read after every
    // row that refers to it.
    for (int id = 1; id < 500; ++id)
        rows.push_back({id, 500, u"Setor %1"_s.arg(id)});
    rows.push_back({500, {}, u"Sede"_s});
    addNodes(rows);
    openTree();
    EXPECT_EQ(childIds(-1), std::vector<int>{500});
    EXPECT_EQ(childIds(500).size(), 499u);
    // The root 500 is one step above department 7, which makes its level 1.
    EXPECT_EQ(tree->level(rowOf(7)), 1);
}

TEST_F(TreeListTest, ColumnsShowCaptionsWidthsAndTheFieldsFormats)
{
    addNodes(departments());
    // Does the work of openTree by hand, because the fields have to be set up before the query
    // opens.
    query = works(u"SELECT ID_SETOR, ID_SETOR_PAI, NM_SETOR, VL_AREA FROM SETOR ORDER BY NU_ORDEM"_s);
    query->addField(u"VL_AREA"_s)->setDisplayFormat(u"#,##0.00"_s);
    query->addField(u"ID_SETOR_PAI"_s)->setVisible(false);
    query->addField(u"NM_SETOR"_s)->setDisplayLabel(u"Nome"_s);
    source.setDataSet(query.get());
    tree->setDataSource(&source);
    tree->setKeyField(u"ID_SETOR"_s);
    tree->setParentField(u"ID_SETOR_PAI"_s);
    query->open();
    window.show();
    settle();

    // Without columns of its own the tree shows every visible field, with its label.
    EXPECT_EQ(tree->visibleColumns(), (QStringList{u"ID_SETOR"_s, u"NM_SETOR"_s, u"VL_AREA"_s}));
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), u"Nome"_s);
    // The hidden parent field takes no column, so the area is column 2 here and not 3. The
    // pattern's comma and point come out as the local signs: 1234.5 gives 1.234,50.
    EXPECT_EQ(shownText(2, 2), u"1.234,50"_s);

    // Columns added by hand replace the automatic ones, and their order is the order of adding.
    // What a column sets wins over its field: the caption Setor over the label Nome, one decimal
    // over two.
    GridColumn *name = tree->addColumn(u"NM_SETOR"_s);
    GridColumn *area = tree->addColumn(u"VL_AREA"_s);
    GridColumn *key = tree->addColumn(u"ID_SETOR"_s);
    name->setCaption(u"Setor"_s);
    name->setWidth(180);
    area->setDisplayFormat(u"#,##0.0"_s);
    key->setVisible(false);
    settle();
    EXPECT_EQ(tree->visibleColumns(), (QStringList{u"NM_SETOR"_s, u"VL_AREA"_s}));
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal).toString(), u"Setor"_s);
    // Neither the column nor the field has a caption of its own, so the header falls back to the
    // field's name.
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), u"VL_AREA"_s);
    EXPECT_EQ(tree->header()->sectionSize(0), 180);
    EXPECT_EQ(shownText(3, 0), u"Fiscalização"_s);
    EXPECT_EQ(shownText(2, 1), u"1.234,5"_s);
    EXPECT_EQ(tree->model()->flags(tree->indexOfRow(0)) & Qt::ItemIsEditable, Qt::ItemFlags());

    // A column dragged wider keeps its width.
    tree->header()->resizeSection(1, 90);
    EXPECT_EQ(area->width(), 90);
    // Showing another column changes the column set, and the dragged width has to survive that.
    // The key was added last, so it appears at the end.
    key->setVisible(true);
    EXPECT_EQ(tree->visibleColumns(), (QStringList{u"NM_SETOR"_s, u"VL_AREA"_s, u"ID_SETOR"_s}));
    EXPECT_EQ(tree->header()->sectionSize(1), 90);
}

TEST_F(TreeListTest, TheCurrentNodeIsTheDataSetsCurrentRow)
{
    addNodes(departments());
    openTree();
    EXPECT_EQ(currentId(), 1);

    // The data set moves: the node is selected and shown.
    ASSERT_TRUE(query->locate(u"ID_SETOR"_s, 3));
    EXPECT_EQ(currentId(), 3);
    // The test has not expanded anything itself; bringing node 3 into view must open its parent 2
    // and the root 1.
    EXPECT_TRUE(tree->isRowExpanded(rowOf(2)));
    EXPECT_TRUE(tree->isRowExpanded(rowOf(1)));
    EXPECT_TRUE(tree->selectionModel()->isSelected(tree->indexOfRow(rowOf(3))));

    // The user moves: the data set follows, by the mouse and by the keys.
    tree->setCurrentIndex(tree->indexOfRow(rowOf(4)));
    EXPECT_EQ(query->currentRow(), rowOf(4));
    focusOn(tree);
    // With department 2 open the nodes read 1, 2, 3, 4 from the top, so one step up from 4 is 3.
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(query->fieldByName(u"ID_SETOR"_s)->asInteger(), 3);
    QTest::keyClick(tree, Qt::Key_Left); // to the parent
    EXPECT_EQ(query->fieldByName(u"ID_SETOR"_s)->asInteger(), 2);

    tree->fullCollapse();
    EXPECT_FALSE(tree->isRowExpanded(rowOf(1)));
    tree->fullExpand();
    EXPECT_TRUE(tree->isRowExpanded(rowOf(1)) && tree->isRowExpanded(rowOf(2)));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(TreeListTest, ANodeThatCannotBeLeftGetsTheFocusBack)
{
    addNodes(departments());
    openTree();
    // Makes every post fail, so a changed row cannot be left.
    query->beforePost = [](db::DataSet &) { throw db::DataSetError(u"Nome do setor inválido."_s); };
    query->edit();
    query->fieldByName(u"NM_SETOR"_s)->setAsString(u"Gabinete"_s);

    tree->setCurrentIndex(tree->indexOfRow(rowOf(4)));
    settle();
    // Exactly one message, even though both the tree and the data set take part in the move.
    EXPECT_EQ(messages.errors, QStringList{u"Nome do setor inválido."_s});
    // The edit stays open with its row, and the tree's current node is back on department 1 along
    // with the data set.
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(query->currentRow(), rowOf(1));
}

TEST_F(TreeListTest, RowsAddedRemovedOrMovedChangeTheTree)
{
    addNodes(departments());
    openTree();
    // Opens every node so that the checks below can tell whether a change to the tree keeps the
    // nodes open.
    tree->fullExpand();

    // A new department under Obras.
    query->append();
    query->fieldByName(u"ID_SETOR"_s)->setAsInteger(6);
    query->fieldByName(u"ID_SETOR_PAI"_s)->setAsInteger(2);
    query->fieldByName(u"NM_SETOR"_s)->setAsString(u"Habite-se"_s);
    query->post();
    EXPECT_EQ(childIds(2), (std::vector<int>{3, 6}));
    EXPECT_EQ(currentId(), 6);
    EXPECT_EQ(shownText(6, 0), u"6"_s);
    EXPECT_TRUE(tree->isRowExpanded(rowOf(1)) && tree->isRowExpanded(rowOf(2)));

    // A department moved: Finanças under Obras.
    ASSERT_TRUE(query->locate(u"ID_SETOR"_s, 4));
    query->edit();
    query->fieldByName(u"ID_SETOR_PAI"_s)->setAsInteger(2);
    query->post();
    // Children follow the data set's row order and not the order in which they were attached: 4
    // arrived last but its row lies before that of 6.
    EXPECT_EQ(childIds(2), (std::vector<int>{3, 4, 6}));
    EXPECT_EQ(childIds(1), std::vector<int>{2});
    EXPECT_EQ(currentId(), 4);

    // A name changed redraws the node only.
    query->edit();
    query->fieldByName(u"NM_SETOR"_s)->setAsString(u"Tesouraria"_s);
    query->post();
    EXPECT_EQ(shownText(4, 2), u"Tesouraria"_s);

    // Obras deleted: what hung under it becomes roots.
    ASSERT_TRUE(query->locate(u"ID_SETOR"_s, 2));
    query->deleteRecord();
    // Departments 3, 4 and 6 have lost their parent and join the roots 1 and 5, again in row
    // order.
    EXPECT_EQ(childIds(-1), (std::vector<int>{1, 3, 4, 5, 6}));
    // Which row becomes current after a deletion is left open; the tree and the data set must
    // agree on it.
    EXPECT_EQ(currentId(), idAt(query->currentRow()));
    // Five rows, one added and one deleted leave five, which shows that the live query wrote to
    // the table.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM SETOR"_s).toInt(), 5);

    // Closed, the tree is empty; opened again, it is whole.
    query->close();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    query->open();
    std::vector<int> roots = childIds(-1);
    // Department 6 was added without an NU_ORDEM, so its place after reopening depends on how the
    // database sorts NULL. Sorting the ids takes that out of the comparison.
    std::sort(roots.begin(), roots.end());
    EXPECT_EQ(roots, (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(currentId(), idAt(0));
    EXPECT_TRUE(messages.errors.isEmpty());
}

namespace {

// A table of photographs, one picture control and a plain edit that takes the focus away.
class GraphicEditTest : public vireo::test::UiDatabaseTest
{
protected:
    void SetUp() override
    {
        UiDatabaseTest::SetUp();
        db.executeCommitted(u"CREATE TABLE FOTO (ID_FOTO INTEGER NOT NULL PRIMARY KEY, IM_FOTO BLOB SUB_TYPE 0)"_s);
        window.resize(300, 300);
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        picture = new DBGraphicEdit(&window);
        picture->setFixedSize(202, 202); // 200 x 200 inside the frame
        picture->setLineWidth(1);
        layout->addWidget(picture);
    }

    // An invalid QVariant stores NULL, a row without a picture.
    void store(int id, const QVariant &bytes)
    {
        db::Transaction tr = db.startTransaction();
        db::Statement s = db.prepare(tr, u"INSERT INTO FOTO (ID_FOTO, IM_FOTO) VALUES (?, ?)"_s);
        s.setParams({id, bytes});
        s.execute(tr);
        tr.commit();
    }

    // Here the query is already open when the control is bound, so the control must pick up the
    // current row at binding.
    void open()
    {
        query = works(u"SELECT ID_FOTO, IM_FOTO FROM FOTO ORDER BY ID_FOTO"_s);
        source.setDataSet(query.get());
        query->open();
        picture->setDataSource(&source);
        picture->setDataField(u"IM_FOTO"_s);
        window.show();
        settle();
    }

    // Reads the table and not the query, so it shows what a post has really written.
    QByteArray stored(int id) { return db.scalar(u"SELECT IM_FOTO FROM FOTO WHERE ID_FOTO = %1"_s.arg(id)).toByteArray(); }

    static QImage image(int width, int height, QColor color)
    {
        QImage i(width, height, QImage::Format_RGB32);
        i.fill(color);
        return i;
    }
    // Without a writer for the format the bytes stay empty, so callers must choose one that Qt can
    // write.
    static QByteArray encoded(const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    vireo::test::MessageLog messages;
    std::unique_ptr<db::Query> query;
    db::DataSource source;
    QWidget window;
    QLineEdit *other = nullptr;
    DBGraphicEdit *picture = nullptr;
};

} // namespace

TEST_F(GraphicEditTest, ShowsThePictureOfTheRowScaledToFitKeepingItsShape)
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    std::vector<std::pair<int, QByteArray>> rows;
    int id = 0;
    // Which formats can be written depends on the installed image plugins, so those without a
    // writer are left out. The check after the loop demands at least two.
    for (const char *format : {"png", "bmp", "jpg", "gif"})
        if (writable.contains(QByteArray(format)))
            store(++id, encoded(image(40, 20, Qt::red), format));
    ASSERT_GE(id, 2);
    store(++id, QVariant());
    store(++id, QByteArray("not a picture"));
    open();

    // The last two rows hold no picture. With three writable formats id ends at 5: rows 0 to 2 are
    // pictures, row 3 is NULL and row 4 holds the bytes that are none.
    for (int row = 0; row < id - 2; ++row) {
        query->setCurrentRow(row);
        SCOPED_TRACE(row);
        ASSERT_FALSE(picture->picture().isNull());
        EXPECT_EQ(picture->picture().size(), QSize(40, 20));
        // The inner area is 200 by 200 and starts at 1. A picture of 40 by 20 grows by 5, the
        // smaller of 5 and 10, to 200 by 100, and the spare 100 rows are split evenly: 1 + 50 =
        // 51.
        EXPECT_EQ(picture->pictureRect(), QRect(1, 51, 200, 100));
        // Limits instead of an exact colour, since JPEG does not keep colours exactly.
        const QColor middle = picture->grab().toImage().pixelColor(100, 100);
        EXPECT_GT(middle.red(), 200);
        EXPECT_LT(middle.green(), 60);
    }
    picture->setStretch(false);
    EXPECT_EQ(picture->pictureRect().size(), QSize(40, 20));
    EXPECT_EQ(picture->pictureRect().center(), QRect(1, 1, 200, 200).center());

    // No picture, or bytes that are none, show nothing.
    query->setCurrentRow(id - 2);
    EXPECT_TRUE(picture->picture().isNull());
    query->setCurrentRow(id - 1);
    EXPECT_TRUE(picture->picture().isNull());
    EXPECT_TRUE(picture->pictureRect().isNull());
}

TEST_F(GraphicEditTest, APastedPictureIsWrittenAsPngWhenTheRowIsPosted)
{
    // The old picture is a BMP of another size, so PNG bytes in the table can only come from the
    // paste.
    store(1, encoded(image(10, 10, Qt::blue), "bmp"));
    store(2, QVariant());
    open();
    QGuiApplication::clipboard()->setImage(image(64, 32, Qt::green));

    focusOn(picture);
    QTest::keyClick(picture, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(picture->picture().size(), QSize(64, 32));
    // Nothing is in the field until the control is left or the row posted.
    EXPECT_EQ(QImage::fromData(query->fieldByName(u"IM_FOTO"_s)->value().toByteArray()).size(), QSize(10, 10));
    // The control still has the focus, so posting itself must fetch the pending picture from it.
    query->post();
    const QByteArray png = stored(1);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage back = QImage::fromData(png, "PNG");
    EXPECT_EQ(back.size(), QSize(64, 32));
    // PNG loses nothing, so the colour can be compared exactly.
    EXPECT_EQ(back.pixelColor(5, 5), QColor(Qt::green));

    // On an empty row, leaving the control writes the picture into the field.
    query->next();
    focusOn(picture);
    QTest::keyClick(picture, Qt::Key_V, Qt::ControlModifier);
    focusOn(other);
    // Checked before the post, to show that losing the focus is enough to fill the field.
    EXPECT_TRUE(query->fieldByName(u"IM_FOTO"_s)->value().toByteArray().startsWith("\x89PNG"));
    query->post();
    EXPECT_EQ(QImage::fromData(stored(2)).size(), QSize(64, 32));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(GraphicEditTest, DeleteClearsThePictureAndEscBringsItBack)
{
    store(1, encoded(image(10, 10, Qt::blue), "png"));
    open();
    focusOn(picture);
    QTest::keyClick(picture, Qt::Key_Delete);
    EXPECT_TRUE(picture->picture().isNull());
    EXPECT_EQ(query->state(), DataSetState::Edit);
    // The deletion has not reached the field yet, so the control can take the picture from there
    // again.
    QTest::keyClick(picture, Qt::Key_Escape);
    EXPECT_EQ(picture->picture().size(), QSize(10, 10));

    // The same key again, but this time the control is left, which carries the empty picture into
    // the field.
    QTest::keyClick(picture, Qt::Key_Delete);
    focusOn(other);
    EXPECT_TRUE(query->fieldByName(u"IM_FOTO"_s)->isNull());
    query->post();
    // A cleared picture is stored as NULL and not as a blob of zero bytes.
    EXPECT_TRUE(db::isNull(db.scalar(u"SELECT IM_FOTO FROM FOTO WHERE ID_FOTO = 1"_s)));
}

TEST_F(GraphicEditTest, AReadOnlyDataSetOrAClipboardWithoutAPictureChangesNothing)
{
    const QByteArray original = encoded(image(10, 10, Qt::blue), "png");
    store(1, original);
    open();
    query->setReadOnly(true);
    QGuiApplication::clipboard()->setImage(image(64, 32, Qt::green));
    focusOn(picture);
    QTest::keyClick(picture, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(picture, Qt::Key_Delete);
    // On a read-only data set both keys are ignored without a message, and the row does not go
    // into edit.
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(picture->picture().size(), QSize(10, 10));
    EXPECT_TRUE(messages.errors.isEmpty());

    // Text on the clipboard is no picture: the user is told and the row stays as it was.
    query->setReadOnly(false);
    QGuiApplication::clipboard()->setText(u"Casa Azul"_s);
    QTest::keyClick(picture, Qt::Key_V, Qt::ControlModifier);
    // The list holds this one message, which also confirms that the read-only attempts added none.
    EXPECT_EQ(messages.errors, QStringList{u"A área de transferência não contém uma imagem."_s});
    EXPECT_EQ(query->state(), DataSetState::Browse);
    // Leaving the control with nothing pending must not write. The comparison is byte for byte, so
    // even the same picture encoded anew could fail it.
    focusOn(other);
    EXPECT_EQ(stored(1), original);
}
