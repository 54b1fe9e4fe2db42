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
    void SetUp() override
    {
        UiDatabaseTest::SetUp();
        addWorks({{1, QStringLiteral("Casa Azul"), QStringLiteral("11222333000181"), QStringLiteral("1"), 1234.5,
                   QDate(2024, 3, 5), 2},
                  {2, QStringLiteral("Galpão"), QStringLiteral("12345678909"), QStringLiteral("3"), 80, QDate(2024, 4, 1), 1}});
        query = works();
        source.setDataSet(query.get());
        query->open();
        window.resize(400, 300);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }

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

    void leave() { focusOn(other); }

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
    auto *edit = control<DBEdit>(QStringLiteral("NM_OBRA"));
    EXPECT_EQ(edit->text(), QStringLiteral("Casa Azul"));
    EXPECT_EQ(edit->maxLength(), 55);
    EXPECT_EQ(edit->property("dataSource").value<db::DataSource *>(), &source);
    EXPECT_EQ(edit->property("dataField").toString(), QStringLiteral("NM_OBRA"));

    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, QStringLiteral("Casa Verde"));
    EXPECT_EQ(query->state(), DataSetState::Edit);
    // Nothing is in the field until the control is left.
    EXPECT_EQ(query->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Casa Azul"));
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Casa Verde"));
    query->post();
    EXPECT_EQ(stored(1, QStringLiteral("NM_OBRA")).toString(), QStringLiteral("Casa Verde"));

    // Moving to another row shows that row.
    query->next();
    EXPECT_EQ(edit->text(), QStringLiteral("Galpão"));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ControlsTest, PostWritesWhatIsStillBeingTyped)
{
    auto *edit = control<DBEdit>(QStringLiteral("NM_OBRA"));
    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, QStringLiteral("Sobrado"));
    query->post(); // a toolbar button does not take the focus
    EXPECT_EQ(stored(1, QStringLiteral("NM_OBRA")).toString(), QStringLiteral("Sobrado"));
}

TEST_F(ControlsTest, EditTurnsLettersToUpperCaseAndAcceptsOnlyAllowedCharacters)
{
    auto *name = control<DBEdit>(QStringLiteral("NM_OBRA"));
    name->setCharCase(CharCase::Upper);
    focusOn(name);
    name->selectAll();
    vireo::test::typeText(name, QStringLiteral("Rua são joão"));
    EXPECT_EQ(name->text(), QStringLiteral("RUA SÃO JOÃO"));

    auto *owner = control<DBEdit>(QStringLiteral("ID_RESPONSAVEL"));
    owner->setAllowedCharacters(QStringLiteral("0123456789"));
    focusOn(owner);
    owner->selectAll();
    vireo::test::typeText(owner, QStringLiteral("12a.3-4"));
    EXPECT_EQ(owner->text(), QStringLiteral("1234"));
    // Pasted text goes through the same rules.
    owner->selectAll();
    owner->insert(QStringLiteral("9x9"));
    EXPECT_EQ(owner->text(), QStringLiteral("1234"));
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("RUA SÃO JOÃO"));
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->asString(), QStringLiteral("1234"));
}

TEST_F(ControlsTest, EscapeBringsTheFieldsValueBack)
{
    auto *edit = control<DBEdit>(QStringLiteral("NM_OBRA"));
    focusOn(edit);
    edit->selectAll();
    vireo::test::typeText(edit, QStringLiteral("Outra"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("Casa Azul"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // With nothing typed, Esc is the window's (a dialog closes on it).
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &esc);
    EXPECT_FALSE(esc.isAccepted());
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Casa Azul"));
    EXPECT_FALSE(query->isModified());
}

TEST_F(ControlsTest, KeysThatChangeTheValueStartEditingAlikeInEveryControl)
{
    auto *name = control<DBEdit>(QStringLiteral("NM_OBRA"));
    auto *memo = control<DBMemo>(QStringLiteral("NM_OBRA"));
    auto *floors = control<DBEdit>(QStringLiteral("NU_PAVIMENTO"));
    auto *spin = control<DBSpinEdit>(QStringLiteral("NU_PAVIMENTO"));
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
        EXPECT_EQ(query->state() == DataSetState::Edit, c.edits)
            << c.control->metaObject()->className() << " key " << c.key;
        query->cancel();
    }
    EXPECT_EQ(floors->text(), QStringLiteral("2"));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ControlsTest, RefusedValueIsToldAndTheFocusReturns)
{
    auto *floors = control<DBEdit>(QStringLiteral("NU_PAVIMENTO"));
    focusOn(floors);
    floors->selectAll();
    vireo::test::typeText(floors, QStringLiteral("2-1"));
    leave();
    settle();
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(floors->hasFocus());
    EXPECT_EQ(floors->text(), QStringLiteral("2-1")); // nothing typed is lost
    EXPECT_EQ(query->fieldByName(QStringLiteral("NU_PAVIMENTO"))->asInteger(), 2);

    // A field's own check refuses the same way.
    auto *name = control<DBEdit>(QStringLiteral("NM_OBRA"));
    query->fieldByName(QStringLiteral("NM_OBRA"))->onValidate = [](db::Field &, const db::Value &v) {
        if (v.toString().startsWith(u'X'))
            throw db::DataSetError(QStringLiteral("Nome inválido."));
    };
    QTest::keyClick(floors, Qt::Key_Escape);
    focusOn(name);
    name->selectAll();
    vireo::test::typeText(name, QStringLiteral("Xis"));
    leave();
    settle();
    EXPECT_EQ(messages.errors.value(1), QStringLiteral("Nome inválido."));
    EXPECT_TRUE(name->hasFocus());
}

TEST_F(ControlsTest, ReadOnlyDataLeavesTheControlsInert)
{
    query->setReadOnly(true);
    auto *edit = control<DBEdit>(QStringLiteral("NM_OBRA"));
    auto *check = control<DBCheckBox>(QStringLiteral("IN_ATIVO"));
    auto *pick = control<DBPickList>(QStringLiteral("CS_TIP_RESP"));
    pick->setItems({QStringLiteral("CNPJ"), QStringLiteral("CPF")}, {QStringLiteral("1"), QStringLiteral("3")});
    focusOn(edit);
    vireo::test::typeText(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("Casa Azul"));
    check->click();
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(pick->choose(1));
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_TRUE(messages.errors.isEmpty()); // refused quietly, as a read-only control is
}

TEST_F(ControlsTest, MaskEditStoresWhatWasTypedAndRefusesAPartialNumber)
{
    auto *cnpj = control<DBMaskEdit>(QStringLiteral("ID_RESPONSAVEL"));
    cnpj->setEditMask(QStringLiteral("99\\.999\\.999\\/9999\\-99;0; "));
    EXPECT_EQ(cnpj->displayText(), QStringLiteral("11.222.333/0001-81"));

    focusOn(cnpj);
    cnpj->setCursorPosition(0);
    vireo::test::typeText(cnpj, QStringLiteral("98765432000110"));
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->asString(), QStringLiteral("98765432000110"));

    // A mask of required digits refuses a part of a number.
    cnpj->setEditMask(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"));
    focusOn(cnpj);
    cnpj->clear();
    vireo::test::typeText(cnpj, QStringLiteral("1234"));
    leave();
    settle();
    ASSERT_EQ(messages.errors.size(), 1);
    EXPECT_TRUE(messages.errors.first().startsWith(QStringLiteral("Valor de entrada inválido")));
    EXPECT_TRUE(cnpj->hasFocus());

    // Emptied: no number at all.
    cnpj->clear();
    QTest::keyClick(cnpj, Qt::Key_Backspace);
    leave();
    EXPECT_TRUE(query->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->isNull());
}

TEST_F(ControlsTest, DateEditReadsShortDatesAndThePickedDay)
{
    auto *date = control<DBDateEdit>(QStringLiteral("DT_ATUALIZACAO"));
    EXPECT_EQ(date->text(), QStringLiteral("05/03/2024"));
    focusOn(date);
    date->selectAll();
    vireo::test::typeText(date, QStringLiteral("1/2/24"));
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("DT_ATUALIZACAO"))->asDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(date->text(), QStringLiteral("01/02/2024"));

    focusOn(date);
    date->selectAll();
    vireo::test::typeText(date, QStringLiteral("31/02/2024"));
    leave();
    settle();
    EXPECT_EQ(messages.errors.size(), 1);
    QTest::keyClick(date, Qt::Key_Escape);

    date->pickDate(QDate(2025, 12, 24));
    EXPECT_EQ(query->fieldByName(QStringLiteral("DT_ATUALIZACAO"))->asDateTime().date(), QDate(2025, 12, 24));
    query->post();
    EXPECT_EQ(stored(1, QStringLiteral("DT_ATUALIZACAO")).toDateTime().date(), QDate(2025, 12, 24));
}

TEST_F(ControlsTest, CheckBoxWritesItsTwoValues)
{
    auto *check = control<DBCheckBox>(QStringLiteral("IN_ATIVO"));
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(query->fieldByName(QStringLiteral("IN_ATIVO"))->asString(), QStringLiteral("F"));
    check->click();
    EXPECT_EQ(query->fieldByName(QStringLiteral("IN_ATIVO"))->asString(), QStringLiteral("T"));

    check->setValueChecked(QStringLiteral("S;T"));
    check->setValueUnchecked(QStringLiteral("N"));
    EXPECT_TRUE(check->isChecked()); // "T" is one of the checked spellings
    check->click();
    EXPECT_EQ(query->fieldByName(QStringLiteral("IN_ATIVO"))->asString(), QStringLiteral("N"));
    check->click();
    EXPECT_EQ(query->fieldByName(QStringLiteral("IN_ATIVO"))->asString(), QStringLiteral("S"));
    query->post();
    EXPECT_EQ(stored(1, QStringLiteral("IN_ATIVO")).toString(), QStringLiteral("S"));
}

TEST_F(ControlsTest, LookupListShowsTheListFieldAndWritesTheKey)
{
    db::Query kinds;
    kinds.setDatabase(db);
    kinds.setSql(QStringLiteral("SELECT CS_ELEM, NM_ELEM FROM TIPO ORDER BY CS_ELEM"));
    db::DataSource kindSource;
    kindSource.setDataSet(&kinds);
    kinds.open();

    auto *kind = control<DBLookupCombo>(QStringLiteral("CS_TIP_RESP"));
    kind->setListSource(&kindSource);
    kind->setKeyField(QStringLiteral("CS_ELEM"));
    kind->setListField(QStringLiteral("NM_ELEM"));
    ASSERT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->currentText(), QStringLiteral("CNPJ"));
    query->next();
    EXPECT_EQ(kind->currentText(), QStringLiteral("CPF"));

    EXPECT_TRUE(kind->choose(0));
    EXPECT_EQ(query->fieldByName(QStringLiteral("CS_TIP_RESP"))->asString(), QStringLiteral("1"));
    query->post();
    EXPECT_EQ(stored(2, QStringLiteral("CS_TIP_RESP")).toString(), QStringLiteral("1"));

    // A key the list does not have shows nothing.
    query->edit();
    query->fieldByName(QStringLiteral("CS_TIP_RESP"))->setAsString(QStringLiteral("2"));
    EXPECT_EQ(kind->currentIndex(), -1);

    // A new row in the list is offered once the loop is idle.
    db.executeCommitted(QStringLiteral("INSERT INTO TIPO VALUES ('4', 'CEI')"));
    kinds.close();
    kinds.open();
    settle();
    EXPECT_EQ(kind->count(), 3);
}

TEST_F(ControlsTest, PickListShowsTextsForStoredValues)
{
    auto *pick = control<DBPickList>(QStringLiteral("CS_TIP_RESP"));
    pick->setItems({QString(), QStringLiteral("CNPJ"), QStringLiteral("CPF")},
                   {QString(), QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(pick->currentText(), QStringLiteral("CNPJ"));
    EXPECT_TRUE(pick->choose(2));
    EXPECT_EQ(query->fieldByName(QStringLiteral("CS_TIP_RESP"))->asString(), QStringLiteral("3"));
    // The empty item stands for no value; a value outside the list shows blank.
    EXPECT_TRUE(pick->choose(0));
    EXPECT_TRUE(query->fieldByName(QStringLiteral("CS_TIP_RESP"))->isNull());
    EXPECT_EQ(pick->currentIndex(), 0);
    query->fieldByName(QStringLiteral("CS_TIP_RESP"))->setAsString(QStringLiteral(" "));
    EXPECT_NE(pick->currentIndex(), 1);
    EXPECT_NE(pick->currentIndex(), 2);
}

TEST_F(ControlsTest, SpinEditStepsWithinItsRangeAndCurrencyEditShowsThePicture)
{
    auto *floors = control<DBSpinEdit>(QStringLiteral("NU_PAVIMENTO"));
    floors->setRange(0, 3);
    focusOn(floors);
    QTest::keyClick(floors, Qt::Key_Up);
    EXPECT_EQ(floors->text(), QStringLiteral("3"));
    QTest::keyClick(floors, Qt::Key_Up);
    EXPECT_EQ(floors->text(), QStringLiteral("3"));
    leave();
    EXPECT_EQ(query->fieldByName(QStringLiteral("NU_PAVIMENTO"))->asInteger(), 3);

    auto *area = control<DBCurrencyEdit>(QStringLiteral("VL_AREA"));
    EXPECT_EQ(area->text(), QStringLiteral("1.234,50"));
    focusOn(area);
    EXPECT_EQ(area->text(), QStringLiteral("1234,5"));
    area->selectAll();
    vireo::test::typeText(area, QStringLiteral("99,75"));
    leave();
    EXPECT_DOUBLE_EQ(query->fieldByName(QStringLiteral("VL_AREA"))->asFloat(), 99.75);
    EXPECT_EQ(area->text(), QStringLiteral("99,75"));
    query->post();
    EXPECT_DOUBLE_EQ(stored(1, QStringLiteral("VL_AREA")).toDouble(), 99.75);
}

TEST_F(ControlsTest, MemoKeepsLinesAndItsLength)
{
    auto *memo = control<DBMemo>(QStringLiteral("TX_OBS"));
    memo->setMaxLength(12);
    memo->setCharCase(CharCase::Upper);
    focusOn(memo);
    vireo::test::typeText(memo, QStringLiteral("linha"));
    QTest::keyClick(memo, Qt::Key_Return);
    vireo::test::typeText(memo, QStringLiteral("segunda linha"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("LINHA\nSEGUND"));
    leave();
    query->post();
    EXPECT_EQ(stored(1, QStringLiteral("TX_OBS")).toString(), QStringLiteral("LINHA\nSEGUND"));
}

TEST_F(ControlsTest, ButtonEditTellsItsOwnerOfTheClick)
{
    auto *edit = control<DBButtonEdit>(QStringLiteral("NM_OBRA"));
    QSignalSpy clicked(edit, &DBButtonEdit::buttonClicked);
    edit->buttonAction()->trigger();
    focusOn(edit);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(edit->text(), QStringLiteral("Casa Azul"));
}

TEST_F(ControlsTest, ControlsFollowTheDataSetClosingAndOpening)
{
    auto *edit = control<DBEdit>(QStringLiteral("NM_OBRA"));
    query->close();
    EXPECT_TRUE(edit->text().isEmpty());
    query->open();
    EXPECT_EQ(edit->text(), QStringLiteral("Casa Azul"));
    // A field the data set does not have shows nothing and takes no typing.
    edit->setDataField(QStringLiteral("NADA"));
    focusOn(edit);
    vireo::test::typeText(edit, QStringLiteral("x"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(query->state(), DataSetState::Browse);
}

TEST(PageControl, PagesWithHiddenTabsAreFoundByName)
{
    PageControl pages;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("tbsGrid"));
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("tbsMain"));
    pages.addPage(list, QStringLiteral("Lista"));
    pages.addPage(form, QStringLiteral("Cadastro"));
    pages.setTabsVisible(false);
    pages.show();
    settle();
    EXPECT_FALSE(pages.tabBar()->isVisible());
    EXPECT_EQ(pages.page(QStringLiteral("tbsMain")), form);
    EXPECT_EQ(pages.page(QStringLiteral("nada")), nullptr);
    EXPECT_EQ(pages.pageCaption(form), QStringLiteral("Cadastro"));
    pages.setActivePage(form);
    EXPECT_EQ(pages.activePage(), form);
    pages.addPage(new QWidget, QStringLiteral("Outra"));
    EXPECT_FALSE(pages.tabBar()->isVisible()); // a new page keeps the tabs hidden
    pages.setTabsVisible(true);
    pages.setPageTabVisible(list, false);
    EXPECT_FALSE(pages.isPageTabVisible(list));
    EXPECT_TRUE(pages.isPageTabVisible(form));
}

TEST(UiMessages, GuardShowsFailuresAndPassesThemToTheFrameworksHandler)
{
    vireo::test::MessageLog messages;
    EXPECT_TRUE(UiMessages::guard([] {}));
    EXPECT_FALSE(UiMessages::guard([] { db::abortSilently(); }));
    EXPECT_FALSE(UiMessages::guard([] { throw db::DataSetError(QStringLiteral("O campo Nome deve ser informado.")); }));
    EXPECT_FALSE(UiMessages::guard([] { throw db::FbError({335544665}, -803, QStringLiteral("violation of PRIMARY or UNIQUE KEY")); }));
    EXPECT_EQ(messages.errors, (QStringList{QStringLiteral("O campo Nome deve ser informado."),
                                            QStringLiteral("violation of PRIMARY or UNIQUE KEY")}));

    std::intptr_t code = 0;
    UiMessages::setExceptionHandler([&](const std::exception &e) {
        if (const auto *fb = dynamic_cast<const db::FbError *>(&e))
            code = fb->gdsCode();
    });
    UiMessages::guard([] { throw db::FbError({335544665}, -803, QStringLiteral("violation")); });
    UiMessages::setExceptionHandler({});
    EXPECT_EQ(code, 335544665);
    EXPECT_EQ(messages.errors.size(), 2);
}
