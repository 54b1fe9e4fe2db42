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

using namespace qor;
using vireo::db::DataSetState;

namespace {

// A fresh database with owners (kind, number) and their competências, a live query over it
// shown through a data source, and a window with the edits under test beside a plain edit
// to move the focus to. Messages the data layer would show are kept instead.
class DBEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        db.executeCommitted(QStringLiteral("CREATE TABLE RESPONSAVEL (ID INTEGER NOT NULL PRIMARY KEY, "
                                           "CS_TIP_RESP CHAR(1), ID_RESPONSAVEL VARCHAR(14), "
                                           "COMPETENCIA VARCHAR(6), COMPETENCIA_AM VARCHAR(6), NU_COMPETENCIA INTEGER)"));
        db.executeCommitted(QStringLiteral("INSERT INTO RESPONSAVEL VALUES (1, '1', '11222333000181', '032005', "
                                           "'200503', 200503)"));
        db.executeCommitted(QStringLiteral("INSERT INTO RESPONSAVEL VALUES (2, '3', '11144477735', NULL, NULL, NULL)"));
        query = std::make_unique<vireo::db::Query>();
        query->setDatabase(db);
        query->setSql(QStringLiteral("SELECT ID, CS_TIP_RESP, ID_RESPONSAVEL, COMPETENCIA, COMPETENCIA_AM, "
                                     "NU_COMPETENCIA FROM RESPONSAVEL ORDER BY ID"));
        query->setLive(true);
        source.setDataSet(query.get());
        query->open();

        vireo::ui::UiMessages::setErrorHandler([this](const QString &t) { errors << t; });
        // The framework (linked for its page control) would show failures in its own windows.
        vireo::ui::UiMessages::setExceptionHandler({});
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }

    void TearDown() override { vireo::ui::UiMessages::setErrorHandler({}); }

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

    TDBCompetencia *competencia(const QString &field)
    {
        auto *e = bound<TDBCompetencia>(field);
        e->setRelogio([] { return QDate(2010, 6, 15); });
        return e;
    }

    // The focus in the edit, cursor at its start, as a click on its left end gives.
    void enter(QLineEdit *edit)
    {
        if (!window.isVisible()) {
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->setCursorPosition(0);
    }

    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    QString column(const char *name) const { return query->fieldByName(QString::fromUtf8(name))->asString(); }
    QVariant stored(int id, const char *name)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM RESPONSAVEL WHERE ID = %2").arg(QString::fromUtf8(name)).arg(id));
    }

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
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("11.222.333/0001-81"));
    QSignalSpy exited(edit, &TMatriculaEdit::exited);

    enter(edit);
    QTest::keyClicks(edit, QStringLiteral("11.444.777/0001-61"));
    EXPECT_EQ(query->state(), DataSetState::Edit);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), QStringLiteral("11444777000161"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("11.444.777/0001-61"));
    query->post();
    EXPECT_EQ(stored(1, "ID_RESPONSAVEL").toString(), QStringLiteral("11444777000161"));

    // The next row shows its own number.
    query->next();
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), QStringLiteral("111.444.777-35"));
}

TEST_F(DBEditsTest, AnInvalidNumberKeepsTheFocusAndWritesNothing)
{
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
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        edit->setTpMatricula(c.tipo);
        enter(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        leave();
        EXPECT_TRUE(edit->hasFocus()) << typed.toStdString();
        EXPECT_EQ(edit->Mensagem(), QString::fromUtf16(c.mensagem));
        EXPECT_EQ(edit->Digitos(), typed); // what was typed stays for the user to correct
        EXPECT_EQ(column("ID_RESPONSAVEL"), QStringLiteral("11222333000181"));
    }
    EXPECT_TRUE(errors.isEmpty()); // the form shows the message, not the edit

    // Posting without leaving the edit does not store it either: the post stops silently,
    // the row stays in edit with what was typed.
    edit->setTpMatricula(TTipo::CNPJ);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("11222333000182"));
    EXPECT_THROW(query->post(), vireo::db::Abort);
    EXPECT_TRUE(query->isEditing());
    EXPECT_EQ(edit->Digitos(), QStringLiteral("11222333000182"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("DV do CNPJ inválido.")});
    EXPECT_EQ(stored(1, "ID_RESPONSAVEL").toString(), QStringLiteral("11222333000181"));
}

TEST_F(DBEditsTest, TheKindSwitchesTheMaskOfTheSameNumber)
{
    query->next(); // a CPF owner
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("11.144.477/735 -  "));
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), QStringLiteral("111.444.777-35"));

    // Typed digits survive the switch too, and are checked by the new kind's rule.
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("12345678909"));
    edit->setTpMatricula(TTipo::CNPJ);
    EXPECT_EQ(edit->displayText(), QStringLiteral("12.345.678/909 -  "));
    edit->setTpMatricula(TTipo::CPF);
    EXPECT_EQ(edit->displayText(), QStringLiteral("123.456.789-09"));
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), QStringLiteral("12345678909"));
}

TEST_F(DBEditsTest, MatriculaEscapeBringsTheColumnBack)
{
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    enter(edit);
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("99.222.333/0001-81"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->displayText(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(column("ID_RESPONSAVEL"), QStringLiteral("11222333000181"));
    EXPECT_FALSE(query->isModified());
}

TEST_F(DBEditsTest, EmptyMatriculaIsValid)
{
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    // Passing through an empty number writes nothing.
    query->append();
    enter(edit);
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_TRUE(query->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->isNull());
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
    EXPECT_TRUE(stored(1, "ID_RESPONSAVEL").isNull());
}

TEST_F(DBEditsTest, MatriculaFollowsItsDataSource)
{
    auto *edit = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    query->close();
    EXPECT_EQ(edit->Digitos(), QString());
    EXPECT_TRUE(edit->isReadOnly());
    query->open();
    EXPECT_EQ(edit->Digitos(), QStringLiteral("11222333000181"));
    EXPECT_FALSE(edit->isReadOnly());

    auto *own = new vireo::db::DataSource;
    own->setDataSet(query.get());
    edit->setDataSource(own);
    delete own;
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->Digitos(), QString());
}

TEST_F(DBEditsTest, APageControlOpensTheDataSetOfAMatriculaOnItsPage)
{
    query->close();
    kvx::KvxDBPageControl pages;
    pages.addTab(new QWidget, QStringLiteral("Cadastro"));
    auto *page = new QWidget;
    pages.addTab(page, QStringLiteral("Responsável"));
    auto *edit = new TDBMatricula(page);
    edit->setDataSource(&source);
    edit->setDataField(QStringLiteral("ID_RESPONSAVEL"));
    pages.setCurrentIndex(1);
    EXPECT_TRUE(query->isActive());
    EXPECT_EQ(edit->Digitos(), QStringLiteral("11222333000181"));
}

// --- competências

TEST_F(DBEditsTest, CompetenciaInEitherOrderOfTheColumn)
{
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
        edit->setMonthYearOrder(c.ordem);
        EXPECT_EQ(edit->displayText(), QStringLiteral("03/2005")) << c.field;
        EXPECT_EQ(edit->Chave(), 200503);
        enter(edit);
        QTest::keyClicks(edit, QStringLiteral("042009"));
        leave();
        EXPECT_EQ(edit->Mensagem(), QString()) << c.field;
        EXPECT_EQ(column(c.field), QString::fromUtf16(c.written));
        EXPECT_EQ(edit->Ano(), 2009);
    }
    query->post();
    EXPECT_EQ(stored(1, "COMPETENCIA").toString(), QStringLiteral("042009"));
    EXPECT_EQ(stored(1, "COMPETENCIA_AM").toString(), QStringLiteral("200904"));
    EXPECT_EQ(stored(1, "NU_COMPETENCIA").toInt(), 200904);
}

TEST_F(DBEditsTest, CompetenciaWrittenAsValidated)
{
    // A two-digit year is widened and a blank counts as 0 before the column gets the value.
    auto *edit = competencia(QStringLiteral("COMPETENCIA_AM"));
    edit->setMonthYearOrder(TMonthYearOrderOptions::YM);
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("0399"));
    leave();
    EXPECT_EQ(edit->displayText(), QStringLiteral("03/1999"));
    EXPECT_EQ(column("COMPETENCIA_AM"), QStringLiteral("199903"));

    enter(edit);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), QStringLiteral(" 3/1999"));
    leave();
    EXPECT_EQ(edit->displayText(), QStringLiteral("03/1999"));
    EXPECT_EQ(column("COMPETENCIA_AM"), QStringLiteral("199903"));
    EXPECT_EQ(edit->Mes(), 3);
}

TEST_F(DBEditsTest, AnInvalidCompetenciaKeepsTheFocusAndWritesNothing)
{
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
    auto *edit = competencia(QStringLiteral("COMPETENCIA"));
    for (const Case &c : cases) {
        enter(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf16(c.typed));
        leave();
        EXPECT_TRUE(edit->hasFocus()) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_TRUE(edit->Invalido());
        EXPECT_EQ(edit->Mensagem(), QString::fromUtf16(c.mensagem));
        EXPECT_EQ(column("COMPETENCIA"), QStringLiteral("032005"));
    }
    // The current month is fine.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QStringLiteral("062010"));
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(column("COMPETENCIA"), QStringLiteral("062010"));
}

TEST_F(DBEditsTest, RequiredCompetenciaRefusesAnEmptyValue)
{
    auto *edit = competencia(QStringLiteral("COMPETENCIA"));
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
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("Competência deve ser informada."));
    QTest::keyClicks(edit, QStringLiteral("122009"));
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(column("COMPETENCIA"), QStringLiteral("122009"));

    // Not required: erasing empties the column.
    edit->setRequired(false);
    enter(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    leave();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_TRUE(query->fieldByName(QStringLiteral("COMPETENCIA"))->isNull());
}

TEST_F(DBEditsTest, CompetenciaEscapeAndColumnsThatTakeOnlyNumbers)
{
    auto *edit = competencia(QStringLiteral("COMPETENCIA"));
    enter(edit);
    QTest::keyClicks(edit, QStringLiteral("04"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("04/2005"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->displayText(), QStringLiteral("03/2005"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    leave();
    EXPECT_EQ(column("COMPETENCIA"), QStringLiteral("032005"));
    query->cancel();

    // A key a numeric column cannot take does not even start editing.
    auto *numero = competencia(QStringLiteral("NU_COMPETENCIA"));
    numero->setMonthYearOrder(TMonthYearOrderOptions::YM);
    enter(numero);
    QTest::keyClicks(numero, QStringLiteral("x"));
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_EQ(numero->displayText(), QStringLiteral("03/2005"));
}

// --- both

TEST_F(DBEditsTest, ADataSetThatCannotChangeMakesTheEditsReadOnly)
{
    query->setReadOnly(true);
    auto *matricula = bound<TDBMatricula>(QStringLiteral("ID_RESPONSAVEL"));
    auto *compet = competencia(QStringLiteral("COMPETENCIA"));
    for (QLineEdit *edit : {static_cast<QLineEdit *>(matricula), static_cast<QLineEdit *>(compet)}) {
        enter(edit);
        EXPECT_TRUE(edit->isReadOnly());
        const QString before = edit->displayText();
        QTest::keyClicks(edit, QStringLiteral("42"));
        QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->displayText(), before);
        leave();
        EXPECT_FALSE(edit->hasFocus());
    }
    EXPECT_EQ(query->state(), DataSetState::Browse);
    EXPECT_TRUE(errors.isEmpty());

    query->setReadOnly(false);
    enter(compet);
    EXPECT_FALSE(compet->isReadOnly());
}

} // namespace
