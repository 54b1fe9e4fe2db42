/*
 * Drives the data-bound edits for registration numbers and competências with real key presses and
 * focus changes, over a live query on a temporary database. Typing puts the row into edit state,
 * leaving the edit validates and writes the column, and post() sends the row to the table. An
 * invalid value keeps the focus and leaves the column alone. The tests therefore look at three
 * places: the text in the edit, the field of the current row, and the stored value. They need a
 * window that can become active, since focus drives the validation.
 */
#include "qor/DBCompetencia.h"
#include "qor/DBMatricula.h"
#include "kvx/KvxDBPageControl.h"
#include "vireo/db/Abort.h"

#include "vireo/db/DataSource.h"
#include "vireo/db/Database.h"
#include "vireo/db/Field.h"
#include "vireo/db/Query.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/UiMessages.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

using namespace qor;
using vireo::db::DataSetState;

namespace {

// A fresh database with owners (kind, number) and their competências, a live query over it
// shown through a data source, and a window with the edits under test beside a plain edit
// to move the focus to. Messages the data layer would show are kept instead.
class DBEditsTest : public ::testing::Test
{
protected:
    // Three columns hold the same month and year in different forms: month first, year first, and
    // year first as a number. Row 1 belongs to a CNPJ owner with all three filled, row 2 to a CPF
    // owner with none, which gives the tests a filled and an empty value to move between.
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        db.executeCommitted(u"CREATE TABLE RESPONSAVEL (ID INTEGER NOT NULL PRIMARY KEY, "
                             "CS_TIP_RESP CHAR(1), ID_RESPONSAVEL VARCHAR(14), "
                             "COMPETENCIA VARCHAR(6), COMPETENCIA_AM VARCHAR(6), NU_COMPETENCIA INTEGER)"_s);
        db.executeCommitted(u"INSERT INTO RESPONSAVEL VALUES (1, '1', '11222333000181', '032005', "
                             "'200503', 200503)"_s);
        db.executeCommitted(u"INSERT INTO RESPONSAVEL VALUES (2, '3', '11144477735', NULL, NULL, NULL)"_s);
        query = std::make_unique<vireo::db::Query>();
        query->setDatabase(db);
        query->setSql(u"SELECT ID, CS_TIP_RESP, ID_RESPONSAVEL, COMPETENCIA, COMPETENCIA_AM, "
                       "NU_COMPETENCIA FROM RESPONSAVEL ORDER BY ID"_s);
        // The tests edit and post through this query, so it has to be updatable.
        query->setLive(true);
        source.setDataSet(query.get());
        query->open();

        // The handler is shared by the process and refers to this fixture. Its list shows both
        // which messages arrived and that none came when an edit should stay quiet.
        vireo::ui::UiMessages::setErrorHandler([this](const QString &t) { errors << t; });
        // The framework (linked for its page control) would show failures in its own windows.
        vireo::ui::UiMessages::setExceptionHandler({});
        // Layout and plain edit belong to the window, which deletes them; the two members are
        // plain pointers.
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }

    // Must run before the fixture is gone, as the handler would otherwise add to a list that no
    // longer exists.
    void TearDown() override { vireo::ui::UiMessages::setErrorHandler({}); }

    // Creates an edit tied to the shared data source and the given column. The window owns it, so
    // tests keep the pointer without deleting it, and several edits can show the same row at once.
    template<class Edit>
    Edit *bound(const QString &field)
    {
        auto *e = new Edit(&window);
        layout->insertWidget(0, e);
        e->setDataSource(&source);
        e->setDataField(field);
        e->show(); // a child added to a window already shown stays hidden otherwise
        return e;
    }

    // A clock fixed at 15 June 2010 makes that month the last one accepted, on whatever day the
    // test runs.
    TDBCompetencia *competencia(const QString &field)
    {
        auto *e = bound<TDBCompetencia>(field);
        e->setRelogio([] { return QDate(2010, 6, 15); });
        return e;
    }

    // The focus in the edit, cursor at its start, as a click on its left end gives.
    void enter(QLineEdit *edit)
    {
        // An inactive window gives its children no focus, so the window is shown once and waited
        // for. A failed ASSERT leaves just this helper; the test itself goes on.
        if (!window.isVisible()) {
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        // With the cursor at the start, keys overwrite the masked text from its first position.
        edit->setCursorPosition(0);
    }

    // Moving the focus away is what triggers validation and writing. Events queued by the change
    // are then run, so the outcome is settled before the test looks at it.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    // The field in the current row of the query, which may hold a value not yet posted.
    QString column(const char *name) const { return query->fieldByName(QString::fromUtf8(name))->asString(); }
    // Asks the table itself with a separate statement, so it shows what was posted and not what
    // the row holds in memory.
    QVariant stored(int id, const char *name)
    {
        return db.scalar(u"SELECT %1 FROM RESPONSAVEL WHERE ID = %2"_s.arg(QString::fromUtf8(name)).arg(id));
    }

    // Members are destroyed in reverse order: the window with its edits goes before the data
    // source they point to, then the query, the database, and last the directory holding its file.
    // Changing the order would leave edits or the query with objects already gone.
    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
    std::unique_ptr<vireo::db::Query> query;
    vireo::db::DataSource source;
    QWidget window;
    QVBoxLayout *layout = nullptr;
    QLineEdit *other = nullptr;
    QStringList errors;
};

// --- registration numbers

TEST_F(DBEditsTest, MatriculaShowsTheNumberAndWritesDigitsOnly)
{
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    EXPECT_EQ(edit->displayText(), u"11.222.333/0001-81"_s);
    QSignalSpy exited(edit, &TMatriculaEdit::exited);

    enter(edit);
    // The separators may be typed along with the digits; the column still gets the 14 digits
    // alone.
    QTest::keyClicks(edit, u"11.444.777/0001-61"_s);
    // The first key has already started editing the row, before the edit is left.
    EXPECT_EQ(query->state(), DataSetState::Edit);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), u"11444777000161"_s);
    EXPECT_EQ(edit->displayText(), u"11.444.777/0001-61"_s);
    // Up to here the new number is in the row alone. After post() the table has it too.
    query->post();
    EXPECT_EQ(stored(1, "ID_RESPONSAVEL").toString(), u"11444777000161"_s);

    // The next row shows its own number.
    query->next();
    // The kind does not come from the row, so it is set by hand for the CPF owner of row 2.
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), u"111.444.777-35"_s);
}

TEST_F(DBEditsTest, AnInvalidNumberKeepsTheFocusAndWritesNothing)
{
    // Each number breaks a different rule, and the edit must pass on the validator's own message.
    struct Case
    {
        TTipo tipo;
        const char16_t *typed;
        const char16_t *mensagem;
    } cases[] = {
        {TTipo::CNPJ, u"11222333000182", u"DV do CNPJ inválido."},
        {TTipo::CNPJ, u"1122233300", u"CNPJ deve ter 14 caracteres."},
        {TTipo::CNPJ, u"11222333000009", u"Código da Filial do CNPJ inválido."},
        {TTipo::CPF, u"11111111111", u"CPF Inválido."},
        {TTipo::CEI, u"300012345674", u"CEI inválido."},
    };
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        edit->setTpMatricula(c.tipo);
        enter(edit);
        // Clearing first matters because keys overwrite and do not insert. The ten digits
        // 1122233300 typed over the old number would be followed by its remaining 0181 and make
        // the valid old number again.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        leave();
        EXPECT_TRUE(edit->hasFocus()) << typed.toStdString();
        EXPECT_EQ(edit->Mensagem(), QString::fromUtf16(c.mensagem));
        EXPECT_EQ(edit->Digitos(), typed); // what was typed stays for the user to correct
        EXPECT_EQ(column("ID_RESPONSAVEL"), u"11222333000181"_s);
    }
    EXPECT_TRUE(errors.isEmpty()); // the form shows the message, not the edit

    // Posting without leaving the edit does not store it either: the post stops silently,
    // the row stays in edit with what was typed.
    edit->setTpMatricula(TTipo::CNPJ);
    // The last refused number kept the focus here, so the edit can be typed into without enter().
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, u"11222333000182"_s);
    EXPECT_THROW(query->post(), vireo::db::Abort);
    EXPECT_TRUE(query->isEditing());
    EXPECT_EQ(edit->Digitos(), u"11222333000182"_s);
    // On post the message goes to the handler, once. Leaving the edit above reported nothing
    // there.
    EXPECT_EQ(errors, QStringList{u"DV do CNPJ inválido."_s});
    EXPECT_EQ(stored(1, "ID_RESPONSAVEL").toString(), u"11222333000181"_s);
}

TEST_F(DBEditsTest, TheKindSwitchesTheMaskOfTheSameNumber)
{
    query->next(); // a CPF owner
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    // The 11 digits are kept and just grouped by the CNPJ mask, with blanks for the missing ones.
    // Switching the kind changes the display and not the number.
    EXPECT_EQ(edit->displayText(), u"11.144.477/735 -  "_s);
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), u"111.444.777-35"_s);

    // Typed digits survive the switch too, and are checked by the new kind's rule.
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // A valid CPF, not yet written to the row when the kind switches twice.
    QTest::keyClicks(edit, u"12345678909"_s);
    edit->setTpMatricula(TTipo::CNPJ);
    EXPECT_EQ(edit->displayText(), u"12.345.678/909 -  "_s);
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), u"123.456.789-09"_s);
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), u"12345678909"_s);
}

TEST_F(DBEditsTest, MatriculaEscapeBringsTheColumnBack)
{
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    enter(edit);
    QTest::keyClicks(edit, u"99"_s);
    // The two keys replace the first two digits and the others stay in place.
    EXPECT_EQ(edit->displayText(), u"99.222.333/0001-81"_s);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->displayText(), u"11.222.333/0001-81"_s);
    // The restored text is fully selected.
    EXPECT_EQ(edit->selectedText(), edit->text());
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), u"11222333000181"_s);
    // Leaving after Escape must not count as a change, or the row would be posted with nothing new
    // in it.
    EXPECT_FALSE(query->isModified());
}

TEST_F(DBEditsTest, EmptyMatriculaIsValid)
{
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    // Passing through an empty number writes nothing.
    query->append();
    // Entering and leaving a new row's empty edit must leave the field null, not write an empty
    // text.
    enter(edit);
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_TRUE(query->fieldByName(u"ID_RESPONSAVEL"_s)->isNull());
    // Drops the new row and returns to the first one, whose number is erased next.
    query->cancel();
    query->first();

    // Erasing a number is a change like any other: the column becomes empty.
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_FALSE(edit->hasFocus());
    query->post();
    // Erasing stores null, the same as a number that was never given.
    EXPECT_TRUE(stored(1, "ID_RESPONSAVEL").isNull());
}

TEST_F(DBEditsTest, MatriculaFollowsItsDataSource)
{
    auto *edit = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    // With the query closed there is no row to write to, so the edit empties and refuses input.
    // Opening it again brings both back without a call on the edit.
    query->close();
    EXPECT_EQ(edit->Digitos(), QString());
    EXPECT_TRUE(edit->isReadOnly());
    query->open();
    EXPECT_EQ(edit->Digitos(), u"11222333000181"_s);
    EXPECT_FALSE(edit->isReadOnly());

    // A data source of its own, so it can be deleted while the edit still uses it.
    auto *own = new vireo::db::DataSource;
    own->setDataSet(query.get());
    edit->setDataSource(own);
    delete own;
    // The edit has to forget the deleted data source and its field; a pointer kept here would be
    // used at the next key or focus change.
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->Digitos(), QString());
}

TEST_F(DBEditsTest, APageControlOpensTheDataSetOfAMatriculaOnItsPage)
{
    // Closed so that the page control has something to open.
    query->close();
    kvx::KvxDBPageControl pages;
    pages.addTab(new QWidget, u"Cadastro"_s);
    auto *page = new QWidget;
    pages.addTab(page, u"Responsável"_s);
    auto *edit = new TDBMatricula(page);
    edit->setDataSource(&source);
    edit->setDataField(u"ID_RESPONSAVEL"_s);
    // The edit sits on the second page, so this is a real change of page. It must open the query
    // behind the edits found there, after which the edit shows row 1.
    pages.setCurrentIndex(1);
    EXPECT_TRUE(query->isActive());
    EXPECT_EQ(edit->Digitos(), u"11222333000181"_s);
}

// --- competências

TEST_F(DBEditsTest, CompetenciaInEitherOrderOfTheColumn)
{
    // The user sees and types month first in all three cases; the order set on the edit decides
    // how the column is read and written. Typing 042009 gives 042009 in the first column and
    // 200904 in the other two.
    struct Case
    {
        const char *field;
        TMonthYearOrderOptions ordem;
        const char16_t *written;
    } cases[] = {
        {"COMPETENCIA", TMonthYearOrderOptions::MY, u"042009"},
        {"COMPETENCIA_AM", TMonthYearOrderOptions::YM, u"200904"},
        {"NU_COMPETENCIA", TMonthYearOrderOptions::YM, u"200904"},
    };
    for (const Case &c : cases) {
        auto *edit = competencia(QString::fromUtf8(c.field));
        // Set after the edit was bound, so it must read the column again: 200503 has to show as
        // 03/2005.
        edit->setMonthYearOrder(c.ordem);
        EXPECT_EQ(edit->displayText(), u"03/2005"_s) << c.field;
        // The key is the same for all three columns, as it comes from month and year and not from
        // the form stored.
        EXPECT_EQ(edit->Chave(), 200503);
        enter(edit);
        QTest::keyClicks(edit, u"042009"_s);
        leave();
        EXPECT_EQ(edit->Mensagem(), QString()) << c.field;
        EXPECT_EQ(column(c.field), QString::fromUtf16(c.written));
        EXPECT_EQ(edit->Ano(), 2009);
    }
    // The three edits changed the same row without a post between them, so one post stores all
    // three.
    query->post();
    EXPECT_EQ(stored(1, "COMPETENCIA").toString(), u"042009"_s);
    EXPECT_EQ(stored(1, "COMPETENCIA_AM").toString(), u"200904"_s);
    EXPECT_EQ(stored(1, "NU_COMPETENCIA").toInt(), 200904);
}

TEST_F(DBEditsTest, CompetenciaWrittenAsValidated)
{
    // A two-digit year is widened and a blank counts as 0 before the column gets the value.
    auto *edit = competencia(u"COMPETENCIA_AM"_s);
    edit->setMonthYearOrder(TMonthYearOrderOptions::YM);
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Year 99 is above 50 and becomes 1999, so a year-first column gets 199903.
    QTest::keyClicks(edit, u"0399"_s);
    leave();
    EXPECT_EQ(edit->displayText(), u"03/1999"_s);
    EXPECT_EQ(column("COMPETENCIA_AM"), u"199903"_s);

    enter(edit);
    // Delete at the start blanks the first digit without moving the rest. On leaving, the blank
    // turns into 0 and the text is whole again.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), u" 3/1999"_s);
    leave();
    EXPECT_EQ(edit->displayText(), u"03/1999"_s);
    EXPECT_EQ(column("COMPETENCIA_AM"), u"199903"_s);
    EXPECT_EQ(edit->Mes(), 3);
}

TEST_F(DBEditsTest, AnInvalidCompetenciaKeepsTheFocusAndWritesNothing)
{
    // July 2010 is one month after the fixed clock, and "03" has no year. The column keeps its
    // value through all of them, though the row has been in edit state since the first key.
    struct Case
    {
        const char16_t *typed;
        const char16_t *mensagem;
    } cases[] = {
        {u"081960", u"Competência deve ser posterior a 08/1960."},
        {u"132000", u"Mes inválido."},
        {u"072010", u"Competência posterior a data atual."},
        {u"03", u"Competência inválida."},
    };
    auto *edit = competencia(u"COMPETENCIA"_s);
    for (const Case &c : cases) {
        enter(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf16(c.typed));
        leave();
        EXPECT_TRUE(edit->hasFocus()) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_TRUE(edit->Invalido());
        EXPECT_EQ(edit->Mensagem(), QString::fromUtf16(c.mensagem));
        EXPECT_EQ(column("COMPETENCIA"), u"032005"_s);
    }
    // The current month is fine.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, u"062010"_s);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(column("COMPETENCIA"), u"062010"_s);
}

TEST_F(DBEditsTest, RequiredCompetenciaRefusesAnEmptyValue)
{
    auto *edit = competencia(u"COMPETENCIA"_s);
    edit->setRequired(true);
    // Browsing through an empty one asks for nothing.
    query->next();
    enter(edit);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->Mensagem(), QString());

    // Once the row is being edited it must be given.
    query->edit();
    enter(edit);
    leave();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->Mensagem(), u"Competência deve ser informada."_s);
    // The refusal kept the focus, so the keys go straight to the edit.
    QTest::keyClicks(edit, u"122009"_s);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(column("COMPETENCIA"), u"122009"_s);

    // Not required: erasing empties the column.
    edit->setRequired(false);
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    // An erased competência becomes null, as an erased number does.
    EXPECT_TRUE(query->fieldByName(u"COMPETENCIA"_s)->isNull());
}

TEST_F(DBEditsTest, CompetenciaEscapeAndColumnsThatTakeOnlyNumbers)
{
    auto *edit = competencia(u"COMPETENCIA"_s);
    enter(edit);
    QTest::keyClicks(edit, u"04"_s);
    EXPECT_EQ(edit->displayText(), u"04/2005"_s);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->displayText(), u"03/2005"_s);
    EXPECT_EQ(edit->selectedText(), edit->text());
    leave();
    EXPECT_EQ(column("COMPETENCIA"), u"032005"_s);
    // Ends the edit state the typing above may have left, so that Browse further down proves the
    // refused key did not start editing.
    query->cancel();

    // A key a numeric column cannot take does not even start editing.
    auto *numero = competencia(u"NU_COMPETENCIA"_s);
    numero->setMonthYearOrder(TMonthYearOrderOptions::YM);
    enter(numero);
    // The column is an integer one, so its field refuses the letter before the edit or the row
    // changes.
    QTest::keyClicks(numero, u"x"_s);
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(numero->displayText(), u"03/2005"_s);
}

// --- both

TEST_F(DBEditsTest, ADataSetThatCannotChangeMakesTheEditsReadOnly)
{
    // Set before the edits are bound, so they must take it over from the data set when they
    // connect.
    query->setReadOnly(true);
    auto *matricula = bound<TDBMatricula>(u"ID_RESPONSAVEL"_s);
    auto *compet = competencia(u"COMPETENCIA"_s);
    // The two edits have different types; the casts give the list one common type so both go
    // through the same steps.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(matricula), static_cast<QLineEdit *>(compet)}) {
        enter(edit);
        EXPECT_TRUE(edit->isReadOnly());
        const QString before = edit->displayText();
        // Neither typing nor deleting may change the text, put the row into edit state or raise a
        // message, and the edit can still be left.
        QTest::keyClicks(edit, u"42"_s);
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->displayText(), before);
        leave();
        EXPECT_FALSE(edit->hasFocus());
    }
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_TRUE(errors.isEmpty());

    // The edit was bound while the query was read-only, so it has to notice that changes are
    // allowed again; after enter() it accepts input.
    query->setReadOnly(false);
    enter(compet);
    EXPECT_FALSE(compet->isReadOnly());
}

} // namespace
