/*
 * Drives data-bound controls with focus moves and key presses over a live query, then compares
 * three places: the control's text, the query's field and the stored row. Typing puts the query in
 * Edit, leaving the control or posting carries the text into the field, and posting carries the
 * row to the database. A value refused on leaving is reported through the fixture's message log.
 * The last two tests need no database: one covers a page control's tabs, the other the guard that
 * turns exceptions into messages.
 */
#include "ui_test_support.h"

#include "vireo/db/DataSource.h"
#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Field.h"
#include "vireo/ui/DBButtonEdit.h"
#include "vireo/ui/DBCheckBox.h"
#include "vireo/ui/DBCurrencyEdit.h"
#include "vireo/ui/DBDateEdit.h"
#include "vireo/ui/DBEdit.h"
#include "vireo/ui/DBLookupCombo.h"
#include "vireo/ui/DBMaskEdit.h"
#include "vireo/ui/DBMemo.h"
#include "vireo/ui/DBPickList.h"
#include "vireo/ui/DBSpinEdit.h"
#include "vireo/ui/PageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace vireo;
using namespace vireo::ui;
using vireo::db::DataSetState;
using vireo::test::focusOn;
using vireo::test::settle;

namespace {

// A window with the control under test and a plain edit to move the focus to.
class ControlsTest : public vireo::test::UiDatabaseTest
{
protected:
    // Opening leaves the query on row 1, so tests start from its values: an area of 1234.5, 2
    // floors and kind "1". Row 2 serves the tests that move.
    void SetUp() override
    {
        UiDatabaseTest::SetUp();
        addWorks({{1, u"Casa Azul"_s, u"11222333000181"_s, u"1"_s, 1234.5,
                   QDate(2024, 3, 5), 2},
                  {2, u"Galpão"_s, u"12345678909"_s, u"3"_s, 80, QDate(2024, 4, 1), 1}});
        query = works();
        source.setDataSet(query.get());
        query->open();
        window.resize(400, 300);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }

    // Binds the source first and then the field. The query is already open, so the control comes
    // back showing the current row. The window owns the control, and tests must not delete the
    // pointer they get. Controls bound to the same field by repeated calls share one value.
    template <class Control>
    Control *control(const QString &field)
    {
        auto *c = new Control(&window);
        layout->addWidget(c);
        c->setDataSource(&source);
        c->setDataField(field);
        window.show();
        settle();
        return c;
    }

    // Losing the focus is what makes a text control write to its field, so tests call this before
    // they read the field without posting.
    void leave() { focusOn(other); }

    // Members are destroyed from last to first: the window takes its controls with it while the
    // source and the query still exist.
    vireo::test::MessageLog messages;
    std::unique_ptr<db::Query> query;
    db::DataSource source;
    QWidget window;
    QVBoxLayout *layout = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

TEST_F(ControlsTest, EditTypingEditsLeavingWritesAndPostReachesTheDatabase)
{
    auto *edit = control<DBEdit>(u"NM_OBRA"_s);
    EXPECT_EQ(edit->text(), u"Casa Azul"_s);
    // The test sets no limit; the 55 comes with the bound field.
    EXPECT_EQ(edit->maxLength(), 55);
    EXPECT_EQ(edit->property("dataSource").value<db::DataSource *>(), &source);
    EXPECT_EQ(edit->property("dataField").toString(), u"NM_OBRA"_s);

    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, u"Casa Verde"_s);
    EXPECT_EQ(query->state(), DataSetState::Edit);
    // Nothing is in the field until the control is left.
    EXPECT_EQ(query->fieldByName(u"NM_OBRA"_s)->asString(), u"Casa Azul"_s);
    leave();
    EXPECT_EQ(query->fieldByName(u"NM_OBRA"_s)->asString(), u"Casa Verde"_s);
    query->post();
    // Read back from the database, so a change that stayed in the query's buffer would fail here.
    EXPECT_EQ(stored(1, u"NM_OBRA"_s).toString(), u"Casa Verde"_s);

    // Moving to another row shows that row.
    query->next();
    EXPECT_EQ(edit->text(), u"Galpão"_s);
    EXPECT_TRUE(messages.errors.isEmpty());
}

// There is no leave() here: the control still has the focus, so the post itself has to collect the
// typed text before it writes the row.
TEST_F(ControlsTest, PostWritesWhatIsStillBeingTyped)
{
    auto *edit = control<DBEdit>(u"NM_OBRA"_s);
    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, u"Sobrado"_s);
    query->post(); // a toolbar button does not take the focus
    EXPECT_EQ(stored(1, u"NM_OBRA"_s).toString(), u"Sobrado"_s);
}

TEST_F(ControlsTest, EditTurnsLettersToUpperCaseAndAcceptsOnlyAllowedCharacters)
{
    auto *name = control<DBEdit>(u"NM_OBRA"_s);
    name->setCharCase(CharCase::Upper);
    focusOn(name);
    name->selectAll();
    vireo::test::typeText(name, u"Rua são joão"_s);
    EXPECT_EQ(name->text(), u"RUA SÃO JOÃO"_s);

    auto *owner = control<DBEdit>(u"ID_RESPONSAVEL"_s);
    owner->setAllowedCharacters(u"0123456789"_s);
    focusOn(owner);
    owner->selectAll();
    // Typed one key at a time, so each refused character is dropped alone: "a", "." and "-" go,
    // and "1234" is left.
    vireo::test::typeText(owner, u"12a.3-4"_s);
    EXPECT_EQ(owner->text(), u"1234"_s);
    // Pasted text goes through the same rules.
    owner->selectAll();
    // An insert is judged as one text. The "x" refuses all of "9x9", and the selected "1234" stays
    // instead of being replaced by "99".
    owner->insert(u"9x9"_s);
    EXPECT_EQ(owner->text(), u"1234"_s);
    leave();
    EXPECT_EQ(query->fieldByName(u"NM_OBRA"_s)->asString(), u"RUA SÃO JOÃO"_s);
    EXPECT_EQ(query->fieldByName(u"ID_RESPONSAVEL"_s)->asString(), u"1234"_s);
}

TEST_F(ControlsTest, EscapeBringsTheFieldsValueBack)
{
    auto *edit = control<DBEdit>(u"NM_OBRA"_s);
    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, u"Outra"_s);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), u"Casa Azul"_s);
    // The restored text comes back selected, so the next key typed replaces it.
    EXPECT_EQ(edit->selectedText(), edit->text());
    // With nothing typed, Esc is the window's (a dialog closes on it).
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &esc);
    EXPECT_FALSE(esc.isAccepted());
    leave();
    EXPECT_EQ(query->fieldByName(u"NM_OBRA"_s)->asString(), u"Casa Azul"_s);
    // Typing had put the query in Edit, yet after Esc leaving the control must not mark the row as
    // changed.
    EXPECT_FALSE(query->isModified());
}

// Each case presses one key in one control and checks whether the query went into Edit. Pasting,
// cutting, deleting and typing count as changes; copying and moving the cursor do not. Two pairs
// of controls share a field, so different control classes are held to the same rule on the same
// data.
TEST_F(ControlsTest, KeysThatChangeTheValueStartEditingAlikeInEveryControl)
{
    auto *name = control<DBEdit>(u"NM_OBRA"_s);
    auto *memo = control<DBMemo>(u"NM_OBRA"_s);
    auto *floors = control<DBEdit>(u"NU_PAVIMENTO"_s);
    auto *spin = control<DBSpinEdit>(u"NU_PAVIMENTO"_s);
    struct Case
    {
        QWidget *control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool edits;
    };
    const Case cases[] = {
        {name, Qt::Key_Insert, Qt::ShiftModifier, true},
        {name, Qt::Key_V, Qt::ControlModifier, true},
        {name, Qt::Key_X, Qt::ControlModifier, true},
        {name, Qt::Key_Delete, Qt::NoModifier, true},
        {name, Qt::Key_Backspace, Qt::NoModifier, true},
        {name, Qt::Key_A, Qt::NoModifier, true},
        {name, Qt::Key_C, Qt::ControlModifier, false},
        {name, Qt::Key_Left, Qt::NoModifier, false},
        {memo, Qt::Key_Insert, Qt::ShiftModifier, true},
        {memo, Qt::Key_Return, Qt::NoModifier, true},
        // A character the field cannot hold is refused (with a beep) before editing starts.
        {floors, Qt::Key_A, Qt::NoModifier, false},
        {floors, Qt::Key_5, Qt::NoModifier, true},
        {spin, Qt::Key_A, Qt::NoModifier, false},
        {spin, Qt::Key_Insert, Qt::ShiftModifier, true},
    };
    for (const Case &c : cases) {
        focusOn(c.control);
        QTest::keyClick(c.control, c.key, c.modifiers);
        // The outcome is compared as a boolean, so a key that wrongly starts editing fails just as
        // one that wrongly does not. The class and key are printed because all cases share this
        // line.
        EXPECT_EQ(query->state() == DataSetState::Edit, c.edits)
            << c.control->metaObject()->className() << " key " << c.key;
        // Puts the row back to Browse, or the next case would find the query already in Edit and
        // prove nothing.
        query->cancel();
    }
    // The "5" typed in a cancelled case has gone, and the control shows the row's 2 again.
    EXPECT_EQ(floors->text(), u"2"_s);
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ControlsTest, RefusedValueIsToldAndTheFocusReturns)
{
    auto *floors = control<DBEdit>(u"NU_PAVIMENTO"_s);
    focusOn(floors);
    floors->selectAll();
    // Each character is acceptable in a whole number, but "2-1" together is not one, so the
    // refusal can come only on leaving.
    vireo::test::typeText(floors, u"2-1"_s);
    leave();
    // The focus is given back through the event loop, so it has to run before hasFocus is checked.
    settle();
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(floors->hasFocus());
    EXPECT_EQ(floors->text(), u"2-1"_s); // nothing typed is lost
    EXPECT_EQ(query->fieldByName(u"NU_PAVIMENTO"_s)->asInteger(), 2);

    // A field's own check refuses the same way.
    auto *name = control<DBEdit>(u"NM_OBRA"_s);
    // A validator refuses by throwing. "Xis" passes every check on typing and fails here, when
    // leaving writes it to the field.
    query->fieldByName(u"NM_OBRA"_s)->onValidate = [](db::Field &, const db::Value &v) {
        if (v.toString().startsWith(u'X'))
            throw db::DataSetError(u"Nome inválido."_s);
    };
    // Drops the refused "2-1"; otherwise moving on to the name would raise the first error again.
    QTest::keyClick(floors, Qt::Key_Escape);
    focusOn(name);
    name->selectAll();
    vireo::test::typeText(name, u"Xis"_s);
    leave();
    settle();
    // The second message in the log. value() gives an empty string when there is none, so a
    // missing message fails the comparison without stopping the test.
    EXPECT_EQ(messages.errors.value(1), u"Nome inválido."_s);
    EXPECT_TRUE(name->hasFocus());
}

// Three kinds of input are tried: typing, clicking and choosing. Each must leave its control's
// value alone and the query in Browse.
TEST_F(ControlsTest, ReadOnlyDataLeavesTheControlsInert)
{
    query->setReadOnly(true);
    auto *edit = control<DBEdit>(u"NM_OBRA"_s);
    auto *check = control<DBCheckBox>(u"IN_ATIVO"_s);
    auto *pick = control<DBPickList>(u"CS_TIP_RESP"_s);
    pick->setItems({u"CNPJ"_s, u"CPF"_s}, {u"1"_s, u"3"_s});
    focusOn(edit);
    vireo::test::typeText(edit, u"abc"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), u"Casa Azul"_s);
    check->click();
    EXPECT_TRUE(check->isChecked());
    // The refusal is also told to the caller, by the false result.
    EXPECT_FALSE(pick->choose(1));
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_TRUE(messages.errors.isEmpty()); // refused quietly, as a read-only control is
}

TEST_F(ControlsTest, MaskEditStoresWhatWasTypedAndRefusesAPartialNumber)
{
    auto *cnpj = control<DBMaskEdit>(u"ID_RESPONSAVEL"_s);
    // The punctuation belongs to the display and not to the value: the field holds 14 digits and
    // the control shows 18 characters. That is why the field check below expects bare digits.
    cnpj->setEditMask(u"99\\.999\\.999\\/9999\\-99;0; "_s);
    EXPECT_EQ(cnpj->displayText(), u"11.222.333/0001-81"_s);

    focusOn(cnpj);
    // With a mask, typing fills positions from the cursor onwards, so it has to start at the first
    // one.
    cnpj->setCursorPosition(0);
    vireo::test::typeText(cnpj, u"98765432000110"_s);
    leave();
    EXPECT_EQ(query->fieldByName(u"ID_RESPONSAVEL"_s)->asString(), u"98765432000110"_s);

    // A mask of required digits refuses a part of a number.
    cnpj->setEditMask(u"00\\.000\\.000\\/0000\\-00;0;_"_s);
    focusOn(cnpj);
    cnpj->clear();
    // Four digits of the fourteen that are required. The mask lets them be typed, and the check
    // falls on leaving.
    vireo::test::typeText(cnpj, u"1234"_s);
    leave();
    settle();
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().startsWith(u"Valor de entrada inválido"_s));
    EXPECT_TRUE(cnpj->hasFocus());

    // Emptied: no number at all.
    cnpj->clear();
    QTest::keyClick(cnpj, Qt::Key_Backspace);
    leave();
    // Stored as null, not as an empty mask with its punctuation.
    EXPECT_TRUE(query->fieldByName(u"ID_RESPONSAVEL"_s)->isNull());
}

TEST_F(ControlsTest, DateEditReadsShortDatesAndThePickedDay)
{
    auto *date = control<DBDateEdit>(u"DT_ATUALIZACAO"_s);
    EXPECT_EQ(date->text(), u"05/03/2024"_s);
    focusOn(date);
    date->selectAll();
    // Read day first: 1 February, with 24 taken as 2024. Leaving rewrites the text in its full
    // form, with zeros and a four-digit year.
    vireo::test::typeText(date, u"1/2/24"_s);
    leave();
    EXPECT_EQ(query->fieldByName(u"DT_ATUALIZACAO"_s)->asDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(date->text(), u"01/02/2024"_s);

    // Digits alone, as a clerk types a date without its separators: day, month and year.
    for (const auto &[typed, day] : {std::pair{u"22122026"_s, QDate(2026, 12, 22)}, std::pair{u"030425"_s, QDate(2025, 4, 3)},
                                     std::pair{u"0705"_s, QDate(QDate::currentDate().year(), 5, 7)}}) {
        focusOn(date);
        date->selectAll();
        vireo::test::typeText(date, typed);
        leave();
        EXPECT_EQ(query->fieldByName(u"DT_ATUALIZACAO"_s)->asDateTime().date(), day) << typed.toStdString();
    }
    EXPECT_TRUE(messages.errors.isEmpty());

    focusOn(date);
    date->selectAll();
    // The characters are all fit for a date, but February has no day 31, so this is refused on
    // leaving.
    vireo::test::typeText(date, u"31/02/2024"_s);
    leave();
    settle();
    EXPECT_EQ(messages.errors.size(), 1);
    // Gives up the refused text so that the picked day starts from a clean control.
    QTest::keyClick(date, Qt::Key_Escape);

    // A picked day reaches the field at once, without leaving the control.
    date->pickDate(QDate(2025, 12, 24));
    EXPECT_EQ(query->fieldByName(u"DT_ATUALIZACAO"_s)->asDateTime().date(), QDate(2025, 12, 24));
    query->post();
    EXPECT_EQ(stored(1, u"DT_ATUALIZACAO"_s).toDateTime().date(), QDate(2025, 12, 24));
}

TEST_F(ControlsTest, CheckBoxWritesItsTwoValues)
{
    auto *check = control<DBCheckBox>(u"IN_ATIVO"_s);
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(query->state(), DataSetState::Edit);
    // A click writes straight to the field, with no need to leave the control.
    EXPECT_EQ(query->fieldByName(u"IN_ATIVO"_s)->asString(), u"F"_s);
    check->click();
    EXPECT_EQ(query->fieldByName(u"IN_ATIVO"_s)->asString(), u"T"_s);

    // The semicolon separates spellings that count as checked, and the first is the one written.
    // The field holds "T", so the box stays checked; one click writes "N", and the next writes
    // "S", not the old "T".
    check->setValueChecked(u"S;T"_s);
    check->setValueUnchecked(u"N"_s);
    EXPECT_TRUE(check->isChecked()); // "T" is one of the checked spellings
    check->click();
    EXPECT_EQ(query->fieldByName(u"IN_ATIVO"_s)->asString(), u"N"_s);
    check->click();
    EXPECT_EQ(query->fieldByName(u"IN_ATIVO"_s)->asString(), u"S"_s);
    query->post();
    EXPECT_EQ(stored(1, u"IN_ATIVO"_s).toString(), u"S"_s);
}

TEST_F(ControlsTest, LookupListShowsTheListFieldAndWritesTheKey)
{
    db::Query kinds;
    kinds.setDatabase(db);
    // The order fixes the indexes used below: item 0 is key "1", CNPJ, and item 1 is key "3", CPF.
    kinds.setSql(u"SELECT CS_ELEM, NM_ELEM FROM TIPO ORDER BY CS_ELEM"_s);
    db::DataSource kindSource;
    kindSource.setDataSet(&kinds);
    kinds.open();

    auto *kind = control<DBLookupCombo>(u"CS_TIP_RESP"_s);
    kind->setListSource(&kindSource);
    kind->setKeyField(u"CS_ELEM"_s);
    kind->setListField(u"NM_ELEM"_s);
    ASSERT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->currentText(), u"CNPJ"_s);
    query->next();
    EXPECT_EQ(kind->currentText(), u"CPF"_s);

    // The query is on row 2, whose key is "3". Choosing item 0 changes it to "1", and the list's
    // own text is not written anywhere.
    EXPECT_TRUE(kind->choose(0));
    EXPECT_EQ(query->fieldByName(u"CS_TIP_RESP"_s)->asString(), u"1"_s);
    query->post();
    EXPECT_EQ(stored(2, u"CS_TIP_RESP"_s).toString(), u"1"_s);

    // A key the list does not have shows nothing.
    query->edit();
    query->fieldByName(u"CS_TIP_RESP"_s)->setAsString(u"2"_s);
    EXPECT_EQ(kind->currentIndex(), -1);

    // A new row in the list is offered once the loop is idle.
    db.executeCommitted(u"INSERT INTO TIPO VALUES ('4', 'CEI')"_s);
    // The inserted row comes in when the list's query is opened again. The control then refills on
    // the idle loop, hence the settle() before counting.
    kinds.close();
    kinds.open();
    settle();
    EXPECT_EQ(kind->count(), 3);
}

TEST_F(ControlsTest, PickListShowsTextsForStoredValues)
{
    auto *pick = control<DBPickList>(u"CS_TIP_RESP"_s);
    // The two lists run in parallel: a text and the value at the same index belong together. Item
    // 2 shows CPF and stores "3".
    pick->setItems({QString(), u"CNPJ"_s, u"CPF"_s},
                   {QString(), u"1"_s, u"3"_s});
    EXPECT_EQ(pick->currentText(), u"CNPJ"_s);
    EXPECT_TRUE(pick->choose(2));
    EXPECT_EQ(query->fieldByName(u"CS_TIP_RESP"_s)->asString(), u"3"_s);
    // The empty item stands for no value; a value outside the list shows blank.
    EXPECT_TRUE(pick->choose(0));
    EXPECT_TRUE(query->fieldByName(u"CS_TIP_RESP"_s)->isNull());
    EXPECT_EQ(pick->currentIndex(), 0);
    query->fieldByName(u"CS_TIP_RESP"_s)->setAsString(u" "_s);
    // A blank space matches neither "1" nor "3". The test accepts the empty item as well as no
    // item at all, and rules out just the two named ones.
    EXPECT_NE(pick->currentIndex(), 1);
    EXPECT_NE(pick->currentIndex(), 2);
}

TEST_F(ControlsTest, SpinEditStepsWithinItsRangeAndCurrencyEditShowsThePicture)
{
    auto *floors = control<DBSpinEdit>(u"NU_PAVIMENTO"_s);
    // Row 1 has 2 floors, so the first Up reaches the limit of 3 and the second has no effect.
    floors->setRange(0, 3);
    focusOn(floors);
    QTest::keyClick(floors, Qt::Key_Up);
    EXPECT_EQ(floors->text(), u"3"_s);
    QTest::keyClick(floors, Qt::Key_Up);
    EXPECT_EQ(floors->text(), u"3"_s);
    leave();
    EXPECT_EQ(query->fieldByName(u"NU_PAVIMENTO"_s)->asInteger(), 3);

    auto *area = control<DBCurrencyEdit>(u"VL_AREA"_s);
    // Without the focus the area is shown with grouping and two decimals. With it, the text is the
    // plain number "1234,5", which is easier to edit.
    EXPECT_EQ(area->text(), u"1.234,50"_s);
    focusOn(area);
    EXPECT_EQ(area->text(), u"1234,5"_s);
    area->selectAll();
    vireo::test::typeText(area, u"99,75"_s);
    leave();
    EXPECT_DOUBLE_EQ(query->fieldByName(u"VL_AREA"_s)->asFloat(), 99.75);
    EXPECT_EQ(area->text(), u"99,75"_s);
    query->post();
    EXPECT_DOUBLE_EQ(stored(1, u"VL_AREA"_s).toDouble(), 99.75);
}

TEST_F(ControlsTest, MemoKeepsLinesAndItsLength)
{
    auto *memo = control<DBMemo>(u"TX_OBS"_s);
    memo->setMaxLength(12);
    memo->setCharCase(CharCase::Upper);
    focusOn(memo);
    vireo::test::typeText(memo, u"linha"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    vireo::test::typeText(memo, u"segunda linha"_s);
    // The line break counts towards the limit: 5 letters, 1 break and 6 letters make 12, so "A
    // LINHA" finds no room.
    EXPECT_EQ(memo->toPlainText(), u"LINHA\nSEGUND"_s);
    leave();
    query->post();
    EXPECT_EQ(stored(1, u"TX_OBS"_s).toString(), u"LINHA\nSEGUND"_s);
}

TEST_F(ControlsTest, ButtonEditTellsItsOwnerOfTheClick)
{
    auto *edit = control<DBButtonEdit>(u"NM_OBRA"_s);
    QSignalSpy clicked(edit, &DBButtonEdit::buttonClicked);
    // The action and Ctrl+Return each raise the signal once, which gives the count of 2. Neither
    // may touch the text.
    edit->buttonAction()->trigger();
    focusOn(edit);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(edit->text(), u"Casa Azul"_s);
}

TEST_F(ControlsTest, ControlsFollowTheDataSetClosingAndOpening)
{
    auto *edit = control<DBEdit>(u"NM_OBRA"_s);
    // The control stays bound while the query is closed: it goes empty, and fills again on opening
    // without a new setDataField.
    query->close();
    EXPECT_TRUE(edit->text().isEmpty());
    query->open();
    EXPECT_EQ(edit->text(), u"Casa Azul"_s);
    // A field the data set does not have shows nothing and takes no typing.
    edit->setDataField(u"NADA"_s);
    focusOn(edit);
    vireo::test::typeText(edit, u"x"_s);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(query->state(), DataSetState::Browse);
}

TEST(PageControl, PagesWithHiddenTabsAreFoundByName)
{
    PageControl pages;
    auto *list = new QWidget;
    list->setObjectName(u"tbsGrid"_s);
    auto *form = new QWidget;
    form->setObjectName(u"tbsMain"_s);
    pages.addPage(list, u"Lista"_s);
    pages.addPage(form, u"Cadastro"_s);
    pages.setTabsVisible(false);
    // Needed for the next check: the children of a window that is not shown are not visible
    // anyway, so the tab bar would pass without being hidden.
    pages.show();
    settle();
    EXPECT_FALSE(pages.tabBar()->isVisible());
    EXPECT_EQ(pages.page(u"tbsMain"_s), form);
    EXPECT_EQ(pages.page(u"nada"_s), nullptr);
    EXPECT_EQ(pages.pageCaption(form), u"Cadastro"_s);
    pages.setActivePage(form);
    EXPECT_EQ(pages.activePage(), form);
    pages.addPage(new QWidget, u"Outra"_s);
    EXPECT_FALSE(pages.tabBar()->isVisible()); // a new page keeps the tabs hidden
    pages.setTabsVisible(true);
    // Hides the tab of one page while the bar as a whole is visible; the other page's tab must not
    // follow.
    pages.setPageTabVisible(list, false);
    EXPECT_FALSE(pages.isPageTabVisible(list));
    EXPECT_TRUE(pages.isPageTabVisible(form));
}

TEST(UiMessages, GuardShowsFailuresAndPassesThemToTheFrameworksHandler)
{
    vireo::test::MessageLog messages;
    EXPECT_TRUE(UiMessages::guard([] {}));
    // An abort counts as a failure but leaves no message, so the three failures here log two
    // texts.
    EXPECT_FALSE(UiMessages::guard([] { db::abortSilently(); }));
    EXPECT_FALSE(UiMessages::guard([] { throw db::DataSetError(u"O campo Nome deve ser informado."_s); }));
    EXPECT_FALSE(UiMessages::guard([] { throw db::FbError({335544665}, -803, u"violation of PRIMARY or UNIQUE KEY"_s); }));
    EXPECT_EQ(messages.errors, (QStringList{u"O campo Nome deve ser informado."_s,
                                            u"violation of PRIMARY or UNIQUE KEY"_s}));

    std::intptr_t code = 0;
    // The guard passes the exception by reference, so its real type survives and the cast finds
    // the database error with its code.
    UiMessages::setExceptionHandler([&](const std::exception &e) {
        if (const auto *fb = dynamic_cast<const db::FbError *>(&e))
            code = fb->gdsCode();
    });
    UiMessages::guard([] { throw db::FbError({335544665}, -803, u"violation"_s); });
    // The handler is shared by the process and refers to a local variable, so it must be removed
    // before the test ends.
    UiMessages::setExceptionHandler({});
    EXPECT_EQ(code, 335544665);
    // Still 2: with an exception handler set, the guard does not also show the error itself.
    EXPECT_EQ(messages.errors.size(), 2);
}
