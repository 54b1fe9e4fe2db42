/*
 * Tests the system configuration at three levels: its rules alone, the window over them, and the
 * host that opens the window and reads back what was saved. The fixture creates a database in a
 * temporary program folder, names it in the settings file and registers it as the session's.
 * rules() gives the bare rules and open() a window on that same state. The results are then looked
 * for in three places: the PREFEITURA row, the number generators and the settings file.
 */
#include "HostFixture.h"

#include "kvx/KvxQuery.h"
#include "kvx/MessageRecorder.h"
#include "qor/DBMatricula.h"
#include "vireo/db/Session.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/Marcadores.h"
#include "vireo/domain/PrintDialogHook.h"
#include "vireo/domain/PrinterStatus.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/host/SystemConfiguration.h"
#include "vireo/host/TfrmConfig.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/DBCheckBox.h"
#include "vireo/ui/DBEdit.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;

namespace {

using Result = SystemConfiguration::Result;

// A record of PREFEITURA's columns by name, for the checks.
class Record : public domain::CamposRegistro
{
public:
    explicit Record(QVariantMap values) : m_values(std::move(values)) {}
    // A field missing from the map reads as an invalid QVariant, so a test may leave a column out.
    QVariant valor(const QString &field) const override { return m_values.value(field); }

private:
    QVariantMap m_values;
};

// The first postal code of the sample every new database holds, and its municipality.
struct SampleCep
{
    domain::CepRow row = domain::ReferenceData::amostraCep().front();
    // The municipality table's codes are compared by their first five characters, which is what
    // the postal row holds. The result is empty when no municipality matches.
    QString city() const
    {
        for (const domain::Municipio &m : domain::ReferenceData::municipios())
            if (m.idMunic.left(5) == row.idMuniPrev)
                return m.nmMunic;
        return QString();
    }
};

// A record that passes the checks. Code, municipality, city and state come from the same sample
// row, because the checks look the code and the municipality up in the tables. The address
// complement is left out, as it is not required.
QVariantMap validCityHall()
{
    const SampleCep cep;
    return {{u"ID_PREFEITURA"_s, u"12345678000195"_s}, {u"NM_PREFEITURA"_s, u"PREFEITURA DE TESTE"_s},
            {u"NU_CEP"_s, cep.row.nuCep},              {u"NM_ENDERECO"_s, u"RUA DA MATRIZ"_s},
            {u"NU_ENDERECO"_s, u"100"_s},              {u"NM_BAIRRO"_s, u"CENTRO"_s},
            {u"ID_MUNICIPIO"_s, cep.row.idMuniPrev},   {u"NM_CIDADE"_s, cep.city()},
            {u"CS_UF"_s, cep.row.sgUf}};
}

// Online, it names a printer and says it can be queried; offline, it has no printer name and
// refuses the query.
class FakePrinters : public domain::VireoLib::PrinterStatus
{
public:
    explicit FakePrinters(bool online) : m_online(online) {}
    QString currentPrinter() const override { return m_online ? u"Escritorio"_s : QString(); }
    bool canQuery(const QString &) const override { return m_online; }

private:
    bool m_online;
};

// A program folder with its database in Data/, attached as the program's open database.
class Configuration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        databasePath = folder.createDatabase();
        // The settings file starts out naming this database, so a test can tell whether a
        // confirmation rewrote the location.
        os::IniFile(ini()).writeString(u"SERVER"_s, u"PATH"_s, databasePath);
        db::ConnectionParams params;
        params.serverName = databasePath;
        params.userName = u"SYSDBA"_s;
        database = db::Database::attach(params);
        // Registered as the session's database because checkCityHall and PegaGenerator are not
        // given one.
        db::Session::registerDatabase(database);
    }
    void TearDown() override
    {
        // The window goes first, since its data set works on the database closed below. The tests
        // that hand the file to the host have already unregistered and detached it by now.
        window.reset();
        db::Session::unregisterDatabase(database);
        database.detach();
    }
    QString ini() const { return folder.file(u"Vireo.INI"_s); }
    // Each setting is a section of its own, with the value under the key PATH.
    QString setting(const QString &section) const { return os::IniFile(ini()).readString(section, u"PATH"_s); }
    // Rows already there are deleted first, so the table ends up with the given one alone.
    void storeCityHall(const QVariantMap &values = validCityHall())
    {
        database.executeCommitted(u"DELETE FROM PREFEITURA"_s);
        vireo::test::insertRow(database, u"PREFEITURA"_s, values);
    }
    QVariant scalar(const QString &sql) { return database.scalar(sql); }
    SystemConfiguration rules(int level = 3, bool connected = true) const
    {
        return SystemConfiguration({folder.path(), connected, level});
    }
    // Makes a new window in place of the last one, so a reference from an earlier call is dead
    // after the next. An empty path stands for the fixture's database, and without a connection
    // the context gets no database. The controls are refreshed once by hand, so their state can be
    // checked at once.
    TfrmConfig &open(int level = 3, bool connected = true, const QString &path = {})
    {
        TfrmConfig::Context c;
        c.applicationDirectory = folder.path();
        c.databasePath = path.isEmpty() ? databasePath : path;
        if (connected)
            c.database = database;
        c.accessLevel = level;
        window = std::make_unique<TfrmConfig>(c);
        window->show();
        window->updateControls();
        return *window;
    }
    // In a line edit the present text is selected first, so the typed keys replace it; in another
    // widget they go in at the cursor.
    static void type(QWidget *edit, const QString &text)
    {
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Sends the event straight to the widget, which needs no active window. The keyboard focus
    // itself does not move, so a test about focus has to set it beforehand.
    static void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    }

    // Declared first and destroyed last: the files must outlast the window and the database
    // handle.
    ProgramFolder folder;
    kvx::MessageRecorder messages;
    QString databasePath;
    db::Database database;
    std::unique_ptr<TfrmConfig> window;
};

} // namespace

// ---------------------------------------------------------------- the rules without a window

TEST_F(Configuration, ChecksBeforeThePostInTheirOrder)
{
    const SampleCep cep;
    // A code the postal table has whose municipality the municipality table lacks, and one
    // the padding finds.
    vireo::test::insertRow(database, u"TAB_CEP"_s,
                           {{u"NU_CEP"_s, u"99990000"_s}, {u"NM_BAIRRO"_s, u"LONGE"_s}, {u"SG_UF"_s, u"PR"_s},
                            {u"ID_MUNI_PREV"_s, u"99990"_s}});
    // Stored with its leading zero: the case that enters 1234567 passes because the code is padded
    // to 01234567 before the search.
    vireo::test::insertRow(database, u"TAB_CEP"_s,
                           {{u"NU_CEP"_s, u"01234567"_s}, {u"NM_BAIRRO"_s, u"PERTO"_s}, {u"SG_UF"_s, u"PR"_s},
                            {u"ID_MUNI_PREV"_s, cep.row.idMuniPrev}});
    // Most cases break two neighbouring fields and expect the message of the first, which fixes
    // the order of the checks. With CNPJ and name both empty, for example, the answer must be
    // about the CNPJ. The first case changes nothing and must pass.
    const struct
    {
        QVariantMap change;
        QString message;
    } cases[] = {
        {{}, QString()},
        {{{u"ID_PREFEITURA"_s, QString()}, {u"NM_PREFEITURA"_s, QString()}}, u"CNPJ é campo obrigatório."_s},
        {{{u"NM_PREFEITURA"_s, u"   "_s}, {u"NU_CEP"_s, QString()}}, u"NOME é campo obrigatório."_s},
        {{{u"NU_CEP"_s, QVariant()}, {u"NM_ENDERECO"_s, QString()}}, u"CEP é campo obrigatório."_s},
        {{{u"NU_CEP"_s, u"99999999"_s}, {u"NM_ENDERECO"_s, QString()}}, u"CEP inexistente."_s},
        {{{u"NU_CEP"_s, u"99990000"_s}, {u"NM_ENDERECO"_s, QString()}},
         u"Código do municipio (99990) da tabela de CEP, não encontrado na tabela de Municipio."_s},
        {{{u"NU_CEP"_s, u"1234567"_s}}, QString()},
        {{{u"NM_ENDERECO"_s, QString()}, {u"NU_ENDERECO"_s, QString()}}, u"ENDEREÇO é campo obrigatório."_s},
        {{{u"NU_ENDERECO"_s, QVariant()}, {u"NM_BAIRRO"_s, QString()}}, u"NUMERO é campo obrigatório."_s},
        {{{u"NM_BAIRRO"_s, QString()}, {u"ID_MUNICIPIO"_s, QString()}}, u"BAIRRO é campo obrigatório."_s},
        {{{u"ID_MUNICIPIO"_s, QString()}, {u"NM_CIDADE"_s, QString()}}, u"MUNICÍPIO é campo obrigatório."_s},
        {{{u"ID_MUNICIPIO"_s, u"88880"_s}, {u"NM_CIDADE"_s, QString()}}, u"MUNICÍPIO não cadastrado na tabela."_s},
        {{{u"NM_CIDADE"_s, QString()}, {u"CS_UF"_s, QString()}}, u"CIDADE é campo obrigatório."_s},
        {{{u"CS_UF"_s, QString()}}, u"UF é campo obrigatório."_s},
    };
    for (const auto &c : cases) {
        // Starts again from a valid record, so the changes of one case do not reach the next.
        QVariantMap values = validCityHall();
        for (auto it = c.change.begin(); it != c.change.end(); ++it)
            values.insert(it.key(), it.value());
        EXPECT_EQ(SystemConfiguration::checkCityHall(Record(values)), c.message)
            << QStringList(c.change.keys()).join(u", "_s).toStdString();
    }
}

TEST_F(Configuration, WhereTheDatabaseIs)
{
    QDir().mkpath(folder.file(u"Outros"_s));
    const QString elsewhere = folder.file(u"Outros/Vireo.idb"_s);
    // A real copy, because a local choice counts just when the file exists.
    QFile::copy(databasePath, elsewhere);
    const QString missing = folder.file(u"Outros/Falta.idb"_s);
    const SystemConfiguration r = rules();
    // A local choice is taken when its file exists and otherwise falls back to the database in
    // Data/. A remote one needs a server and a path around a colon: surrounding spaces are
    // dropped, while an empty text, a bare server name and a local file path are refused.
    const struct
    {
        SystemConfiguration::Location choice;
        QString path;
        QString error;
    } cases[] = {
        {{true, elsewhere, {}}, elsewhere, {}},
        {{true, missing, {}}, databasePath, {}},
        {{true, QString(), {}}, databasePath, {}},
        {{false, {}, u"srv01:/dados/Vireo.fdb"_s}, u"srv01:/dados/Vireo.fdb"_s, {}},
        {{false, {}, u"  srv01/3050:/dados/Vireo.fdb "_s}, u"srv01/3050:/dados/Vireo.fdb"_s, {}},
        {{false, {}, QString()}, {}, u"Endereço do Banco de Dados Remoto inválido."_s},
        {{false, {}, u"srv01"_s}, {}, u"Endereço do Banco de Dados Remoto inválido."_s},
        {{false, {}, elsewhere}, {}, u"Endereço do Banco de Dados Remoto inválido."_s},
    };
    for (const auto &c : cases) {
        const SystemConfiguration::Resolved got = r.resolve(c.choice);
        EXPECT_EQ(got.path, c.path) << c.choice.localPath.toStdString() << c.choice.remoteAddress.toStdString();
        EXPECT_EQ(got.error, c.error);
    }
    // Without a database in Data/ a local choice has nowhere to go.
    QFile::rename(databasePath, folder.file(u"Outros/Antigo.idb"_s));
    // The same choice fell back to Data/ a moment ago with the same r, so resolve() looks at the
    // disk when called and keeps nothing from its construction.
    EXPECT_EQ(r.resolve({true, missing, {}}).error,
              u"BD do VireoPref não encontrado no caminho \r"_s + folder.path() + u"Data"_s + QDir::separator());

    EXPECT_TRUE(SystemConfiguration::locationOf(elsewhere).local);
    EXPECT_EQ(SystemConfiguration::locationOf(elsewhere).localPath, elsewhere);
    // An empty location counts as local.
    EXPECT_TRUE(SystemConfiguration::locationOf(QString()).local);
    EXPECT_FALSE(SystemConfiguration::locationOf(u"srv01:/dados/Vireo.fdb"_s).local);
    EXPECT_EQ(SystemConfiguration::locationOf(u"srv01:/dados/Vireo.fdb"_s).remoteAddress, u"srv01:/dados/Vireo.fdb"_s);
}

TEST(SystemConfigurationRules, NumberFieldsAndLevels)
{
    // A field that was not changed, or is blank, sets nothing and is no error. Otherwise the text
    // must be a whole number from 0 to 2147483647, the largest 32-bit signed value: one more is
    // refused, and so are a sign, a decimal point and digits other than 0 to 9. Spaces around the
    // number are allowed.
    const struct
    {
        bool changed;
        QString text;
        std::optional<std::int32_t> value;
        bool refused;
    } cases[] = {
        {false, u"150"_s, std::nullopt, false}, {true, QString(), std::nullopt, false},
        {true, u"  "_s, std::nullopt, false},   {true, u"150"_s, 150, false},
        {true, u" 7 "_s, 7, false},             {true, u"0"_s, 0, false},
        {true, u"2147483647"_s, 2147483647, false}, {true, u"2147483648"_s, std::nullopt, true},
        {true, u"abc"_s, std::nullopt, true},   {true, u"-1"_s, std::nullopt, true},
        {true, u"1.5"_s, std::nullopt, true},   {true, u"١٢"_s, std::nullopt, true},
    };
    for (const auto &c : cases) {
        QString error;
        // No value comes back both for nothing to set and for a refused text; the error string is
        // what tells them apart.
        EXPECT_EQ(SystemConfiguration::numberToSet({c.changed, c.text}, u"Último Alvará"_s, &error), c.value)
            << c.text.toStdString();
        EXPECT_EQ(error.isEmpty(), !c.refused) << c.text.toStdString();
        if (c.refused) {
            EXPECT_EQ(error, u"Informe em Último Alvará um número inteiro entre 0 e 2147483647."_s);
        }
    }

    // Without a connection even level 0 may edit, since the database has still to be found, but
    // the number fields stay off because the numbers live in the database. With one, level 1 may
    // look and levels 2 and 3 may change.
    const struct
    {
        bool connected;
        int level;
        bool edit;
        bool numbers;
        Result onConnectionPage;
    } levels[] = {
        {false, 0, true, false, Result::CancelledWithoutConnection},
        {true, 1, false, false, Result::Cancelled},
        {true, 2, true, true, Result::Cancelled},
        {true, 3, true, true, Result::Cancelled},
    };
    for (const auto &l : levels) {
        const SystemConfiguration r({u"/vireo/"_s, l.connected, l.level});
        EXPECT_EQ(r.canEdit(), l.edit) << l.level;
        EXPECT_EQ(r.numberFieldEnabled(true), l.numbers) << l.level;
        // With the numbering switched off the field is disabled whatever the level.
        EXPECT_FALSE(r.numberFieldEnabled(false));
        // Cancelling has a result of its own just on the connection page without a connection, so
        // the caller can tell it from an ordinary cancel.
        EXPECT_EQ(r.cancelResult(true), l.onConnectionPage);
        EXPECT_EQ(r.cancelResult(false), Result::Cancelled);
    }
}

TEST_F(Configuration, AFailedCheckSavesNothingAndASuccessfulConfirmSavesAll)
{
    kvx::KvxQuery cityHall;
    // The data set is set up by hand here: query, update statements, access level and database
    // come before loaded().
    cityHall.setSql(SystemConfiguration::cityHallSql());
    db::UpdateSql update;
    SystemConfiguration::setUpdateStatements(update);
    cityHall.setUpdateObject(&update);
    cityHall.SetKVXAccessLevel(kvx::qtalFullAccess);
    cityHall.setDatabase(database);
    cityHall.loaded();
    ASSERT_TRUE(SystemConfiguration::openCityHall(cityHall)) << "an empty table starts a new row";
    // A new row starts with both numberings switched off.
    EXPECT_EQ(cityHall.fieldByName(u"CS_SEQ_ALVARA"_s)->asString(), u"F"_s);
    EXPECT_EQ(cityHall.fieldByName(u"CS_SEQ_HABITESE"_s)->asString(), u"F"_s);
    const QVariantMap valid = validCityHall();
    for (auto it = valid.begin(); it != valid.end(); ++it)
        cityHall.fieldByName(it.key())->setValue(it.value());

    const QString elsewhere = folder.file(u"Vireo2.idb"_s);
    QFile::copy(databasePath, elsewhere);
    SystemConfiguration::Choices choices;
    choices.location = {true, elsewhere, {}};
    choices.permitTemplate = folder.file(u"alvara.htm"_s);
    choices.certificateTemplate = folder.file(u"habitese.htm"_s);
    choices.permitNumber = {true, u"150"_s};
    // Noted before the first attempt, so the check below compares with whatever the file held.
    const QString permitBefore = setting(u"TEMPLATE_ALVARA"_s);

    // A number that is not one, then a failed check: nothing is written.
    choices.certificateNumber = {true, u"dez"_s};
    EXPECT_EQ(rules().confirm(choices, &cityHall).error,
              u"Informe em Último Habite-se um número inteiro entre 0 e 2147483647."_s);
    // The number is blank now, which is allowed, so the missing district is the one fault left in
    // this attempt.
    choices.certificateNumber = {true, QString()};
    cityHall.fieldByName(u"NM_BAIRRO"_s)->clear();
    EXPECT_EQ(rules().confirm(choices, &cityHall).error, u"BAIRRO é campo obrigatório."_s);
    EXPECT_TRUE(cityHall.isEditing()) << "the row stays being edited";
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM PREFEITURA"_s).toInt(), 0);
    // The permit number 150 was valid in both attempts, yet the generator is still 0: the checks
    // are finished before the first write.
    EXPECT_EQ(domain::VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 0);
    EXPECT_EQ(setting(u"SERVER"_s), databasePath);
    EXPECT_EQ(setting(u"TEMPLATE_ALVARA"_s), permitBefore);

    // A valid row: posted (an empty complement as ''), the generator set, the settings written.
    cityHall.fieldByName(u"NM_BAIRRO"_s)->setValue(u"CENTRO"_s);
    const SystemConfiguration::Outcome saved = rules().confirm(choices, &cityHall);
    EXPECT_EQ(saved.error, QString());
    // The chosen file differs from the one in the settings, hence the request to reconnect.
    EXPECT_EQ(saved.result, Result::Reconnect);
    EXPECT_EQ(saved.location, elsewhere);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM PREFEITURA WHERE COMPL_ENDERECO = '' AND NM_BAIRRO = 'CENTRO'"_s).toInt(), 1);
    // True advances the generator, so 150 as the last permit gives 151; false, as in the next
    // line, just reads it.
    EXPECT_EQ(domain::VireoLib::PegaGenerator(u"GEN_ALVARA"_s, true), 151) << "the next permit";
    EXPECT_EQ(domain::VireoLib::PegaGenerator(u"GEN_HABITESE"_s, false), 0) << "an empty field leaves it";
    EXPECT_EQ(setting(u"SERVER"_s), elsewhere);
    EXPECT_EQ(setting(u"TEMPLATE_ALVARA"_s), choices.permitTemplate);
    EXPECT_EQ(setting(u"TEMPLATE_HABITESE"_s), choices.certificateTemplate);
    // The settings keep the installation's passwords: still the owner's only.
    EXPECT_EQ(QFile::permissions(ini()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The CNPJ is the row's key: a corrected one replaces it.
    cityHall.edit();
    cityHall.fieldByName(u"ID_PREFEITURA"_s)->setValue(u"11222333000181"_s);
    EXPECT_EQ(rules().confirm(choices, &cityHall).error, QString());
    // LIST joins the keys of all rows, so an old row left beside the corrected one would show up
    // in the text.
    EXPECT_EQ(scalar(u"SELECT LIST(ID_PREFEITURA) FROM PREFEITURA"_s).toString(), u"11222333000181"_s);

    // The same location again changes nothing and keeps the window; empty templates keep theirs.
    choices.permitTemplate.clear();
    // The settings now name this location already, so the same choice that asked for a
    // reconnection before gives None.
    EXPECT_EQ(rules().confirm(choices, &cityHall).result, Result::None);
    EXPECT_EQ(setting(u"TEMPLATE_ALVARA"_s), folder.file(u"alvara.htm"_s));
    // Level 1 changes nothing.
    choices.location = {true, databasePath, {}};
    // The location differs again, which would mean a reconnection for a higher level; level 1 gets
    // None and the file stays as it was.
    EXPECT_EQ(rules(1).confirm(choices, &cityHall).result, Result::None);
    EXPECT_EQ(setting(u"SERVER"_s), elsewhere);
}

// ---------------------------------------------------------------- the window

TEST_F(Configuration, ResultsOfTheWindow)
{
    storeCityHall();
    // Cancel on either page with a connection.
    for (bool connectionPage : {false, true}) {
        // A fresh window each round, so the result of the earlier one cannot leak in.
        TfrmConfig &w = open();
        EXPECT_EQ(w.pgcConfig->activePage(), w.tshPrefeitura);
        if (connectionPage)
            w.pgcConfig->setActivePage(w.tshConexao);
        w.actCancela->trigger();
        EXPECT_EQ(w.result(), int(Result::Cancelled));
        EXPECT_FALSE(w.isVisible());
    }
    // Without a connection only the connection page is there; cancelling it is result 3.
    {
        TfrmConfig &w = open(0, false);
        EXPECT_EQ(w.pgcConfig->activePage(), w.tshConexao);
        EXPECT_FALSE(w.pgcConfig->isPageTabVisible(w.tshPrefeitura));
        EXPECT_FALSE(w.pgcConfig->isPageTabVisible(w.tshGabaritos));
        // Escape must take the same way out as the cancel action and leave the result for a
        // missing connection.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(w.result(), int(Result::CancelledWithoutConnection));
    }
    // OK with the location unchanged saves and stays; a new one closes with result 1.
    {
        TfrmConfig &w = open();
        EXPECT_TRUE(w.rbtLocal->isChecked());
        EXPECT_EQ(w.edtLocal->text(), databasePath);
        w.btnOK->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
        // Choosing the remote kind empties the local path; the address field is enabled by the
        // refresh that follows.
        w.rbtRemoto->click();
        EXPECT_EQ(w.edtLocal->text(), QString());
        w.updateControls();
        ASSERT_TRUE(w.edtRemoto->isEnabled());
        w.btnOK->click();
        // The whole list is compared, so the refusal must be the one message so far. The window
        // stays open for a correction.
        EXPECT_EQ(messages.texts(), QStringList{u"Endereço do Banco de Dados Remoto inválido."_s});
        EXPECT_TRUE(w.isVisible());
        // No such server is needed: confirming checks the form of the address and saves it, and
        // connecting is left to whoever reads the result.
        type(w.edtRemoto, u"srv01:/dados/Vireo.fdb"_s);
        w.btnOK->click();
        EXPECT_EQ(w.result(), int(Result::Reconnect));
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.location(), u"srv01:/dados/Vireo.fdb"_s);
        EXPECT_EQ(setting(u"SERVER"_s), u"srv01:/dados/Vireo.fdb"_s);
    }
}

TEST_F(Configuration, LocalKeepsADatabaseKeptElsewhere)
{
    storeCityHall();
    // Closed before the copy, so that the file is copied at rest.
    database.detach();
    QDir().mkpath(folder.file(u"Outros"_s));
    const QString elsewhere = folder.file(u"Outros/Prefeitura.idb"_s);
    ASSERT_TRUE(QFile::copy(databasePath, elsewhere));
    os::IniFile(ini()).writeString(u"SERVER"_s, u"PATH"_s, elsewhere);
    db::Session::unregisterDatabase(database);
    db::ConnectionParams params;
    params.serverName = elsewhere;
    params.userName = u"SYSDBA"_s;
    // The fixture's handle now stands for the copy, so TearDown unregisters and detaches this one.
    database = db::Database::attach(params);
    db::Session::registerDatabase(database);

    TfrmConfig &w = open(3, true, elsewhere);
    w.pgcConfig->setActivePage(w.tshConexao);
    EXPECT_EQ(w.edtLocal->text(), elsewhere);
    w.btnOK->click();
    EXPECT_TRUE(w.isVisible()) << "the same database: nothing to reconnect";
    // The database in Data/ still exists, so a wrong fallback to it would show here.
    EXPECT_EQ(setting(u"SERVER"_s), elsewhere) << "not switched to the Data folder's";
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();

    // Another local file, chosen.
    domain::VireoLib::setOpenFileHook([&](const auto &) { return std::optional<QString>(databasePath); });
    w.btnLocal->click();
    // The hook is removed as soon as the click is over, so it cannot answer a later dialog.
    domain::VireoLib::setOpenFileHook({});
    EXPECT_EQ(w.edtLocal->text(), databasePath);
    w.btnOK->click();
    EXPECT_EQ(w.result(), int(Result::Reconnect));
    EXPECT_EQ(setting(u"SERVER"_s), databasePath);
}

TEST_F(Configuration, NumberingTypedBecomesTheNextProposal)
{
    storeCityHall();
    // The generator has a value, but the stored row does not switch the numbering on, so the field
    // must start empty and disabled.
    domain::VireoLib::AlteraGenerator(u"GEN_ALVARA"_s, 41);
    TfrmConfig &w = open();
    EXPECT_FALSE(w.chkSeqAlvara->isChecked());
    EXPECT_EQ(w.edtUltimoAlvara->text(), QString());
    EXPECT_FALSE(w.edtUltimoAlvara->isEnabled());
    w.chkSeqAlvara->click();
    w.updateControls();
    EXPECT_EQ(w.edtUltimoAlvara->text(), u"41"_s) << "the generator's value";
    ASSERT_TRUE(w.edtUltimoAlvara->isEnabled());
    // type() replaces the 41 on show, so the field holds 150 and not 41150.
    type(w.edtUltimoAlvara, u"150"_s);
    w.btnOK->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(scalar(u"SELECT CS_SEQ_ALVARA FROM PREFEITURA"_s).toString(), u"T"_s);
    EXPECT_EQ(w.edtUltimoAlvara->text(), u"150"_s) << "shown again after saving";
    EXPECT_EQ(domain::VireoLib::PegaGenerator(u"GEN_ALVARA"_s, true), 151) << "the next permit";

    // Unchecked: the field empties and the generator is left alone.
    w.chkSeqAlvara->click();
    // Unchecking empties the field, and a blank field sets no number on OK.
    EXPECT_EQ(w.edtUltimoAlvara->text(), QString());
    w.btnOK->click();
    EXPECT_EQ(scalar(u"SELECT CS_SEQ_ALVARA FROM PREFEITURA"_s).toString(), u"F"_s);
    // Still 151: the check above advanced the generator from 150, and the second OK did not set it
    // back.
    EXPECT_EQ(domain::VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 151);
}

TEST_F(Configuration, LevelOneSeesLevelTwoChanges)
{
    // Both numberings are on, so the number fields are filled and their state depends on the level
    // alone.
    storeCityHall({{u"ID_PREFEITURA"_s, u"12345678000195"_s}, {u"NM_PREFEITURA"_s, u"PREFEITURA"_s},
                   {u"CS_SEQ_ALVARA"_s, u"T"_s}, {u"CS_SEQ_HABITESE"_s, u"T"_s}});
    for (int level : {1, 2}) {
        TfrmConfig &w = open(level);
        const bool edit = level == 2;
        // The element type is spelled out because the controls are of different classes.
        for (QWidget *c : std::initializer_list<QWidget *>{w.dedCnpj, w.dedNome, w.dedCep, w.dedDepartamento,
                                                            w.chkSeqAlvara, w.chkSeqHabitese, w.fedAlvara, w.fedHabitese,
                                                            w.btnAlvara, w.btnHabitese, w.rbtLocal, w.rbtRemoto,
                                                            w.btnLocal, w.edtUltimoAlvara, w.edtUltimoHabitese})
            EXPECT_EQ(c->isEnabled(), edit) << level << " " << c->objectName().toStdString();
        // Always there: OK, cancelling.
        EXPECT_TRUE(w.btnOK->isEnabled());
        EXPECT_TRUE(w.actCancela->isEnabled());
        // The generators have not been touched in this database, so both levels see 0.
        EXPECT_EQ(w.edtUltimoAlvara->text(), u"0"_s) << "shown to both";
        // setChecked() also works on a disabled button, where a click would do nothing; level 1
        // needs that.
        w.rbtRemoto->setChecked(true);
        w.updateControls();
        EXPECT_EQ(w.edtRemoto->isEnabled(), edit) << level;
        w.reject();
    }
    // Without a connection everything that finds the database is open to anybody.
    TfrmConfig &w = open(0, false);
    EXPECT_TRUE(w.rbtLocal->isEnabled());
    EXPECT_TRUE(w.btnLocal->isEnabled());
}

TEST_F(Configuration, LeavingTheCepFillsTheAddressAndTheCnpjIsChecked)
{
    const SampleCep cep;
    TfrmConfig &w = open();
    // No record was stored, so the window has opened on a new row that can be filled.
    ASSERT_TRUE(w.quePrefeitura->isEditing()) << "an empty table starts a new row";
    EXPECT_EQ(w.pgcConfig->activePage(), w.tshPrefeitura);
    type(w.dedCep, cep.row.nuCep);
    leave(w.dedCep);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    // The district arrives cut to 20 characters; the other values are taken over whole.
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"NM_BAIRRO"_s)->asString(), cep.row.nmBairro.left(20));
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"ID_MUNICIPIO"_s)->asString(), cep.row.idMuniPrev);
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"NM_CIDADE"_s)->asString(), cep.city());
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"CS_UF"_s)->asString(), cep.row.sgUf);
    // The field keeps the city as the table writes it, which the check above on NM_CIDADE shows;
    // upper case is just the display.
    EXPECT_EQ(w.dedCidade->text(), cep.city().toUpper()) << "shown in upper case";

    // An unknown code says so and keeps the address; the focus goes back to the CEP.
    w.dedNome->setFocus();
    type(w.dedCep, u"99999999"_s);
    leave(w.dedCep);
    EXPECT_EQ(messages.texts(), QStringList{u"CEP inexistente."_s});
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"NM_CIDADE"_s)->asString(), cep.city());
    // The pending events are handled before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.focusWidget(), w.dedCep);
    // A code whose municipality the municipality table lacks: the lookup's message.
    vireo::test::insertRow(database, u"TAB_CEP"_s,
                           {{u"NU_CEP"_s, u"99990000"_s}, {u"NM_BAIRRO"_s, u"LONGE"_s}, {u"SG_UF"_s, u"PR"_s},
                            {u"ID_MUNI_PREV"_s, u"99990"_s}});
    type(w.dedCep, u"99990000"_s);
    // Cleared so that the comparison sees just what leaving the field reports.
    messages.clear();
    leave(w.dedCep);
    EXPECT_EQ(messages.texts(),
              QStringList{u"Código do municipio (99990) da tabela de CEP, não encontrado na tabela de Municipio."_s});
    // Unlike an unknown code, this one does fill in the municipality's code, although the
    // municipality itself is not found.
    EXPECT_EQ(w.quePrefeitura->fieldByName(u"ID_MUNICIPIO"_s)->asString(), u"99990"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.focusWidget(), w.dedCep);
    // An empty one clears it.
    w.dedCep->clear();
    // clear() changes the text from code; the key press adds the user's part before the field is
    // left.
    QTest::keyClick(w.dedCep, Qt::Key_Backspace);
    leave(w.dedCep);
    // The address fields become null, not empty strings.
    EXPECT_TRUE(w.quePrefeitura->fieldByName(u"NM_CIDADE"_s)->isNull());
    EXPECT_TRUE(w.quePrefeitura->fieldByName(u"CS_UF"_s)->isNull());

    messages.clear();
    // The last two digits of a CNPJ are check digits: 95 belongs to this number, as in the valid
    // record, so 00 must be reported.
    type(w.dedCnpj, u"12345678000100"_s);
    leave(w.dedCnpj);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().contains(u"CNPJ"_s)) << messages.texts().front().toStdString();
}

TEST_F(Configuration, TemplatesAndMarkers)
{
    storeCityHall();
    const QString sample = folder.file(u"Alvara_Padrao.htm"_s);
    // An empty file is enough, because the window looks for its presence and not its content.
    QFile(sample).open(QIODevice::WriteOnly);
    // One template has no setting and must fall back to the sample; the other names a file that
    // was not created and must be shown as stored.
    os::IniFile(ini()).deleteKey(u"TEMPLATE_ALVARA"_s, u"PATH"_s);
    os::IniFile(ini()).writeString(u"TEMPLATE_HABITESE"_s, u"PATH"_s, folder.file(u"meu.htm"_s));
    FakePrinters printers(true);
    domain::VireoLib::setPrinterStatus(&printers);
    TfrmConfig &w = open();
    // The printer is asked while the window is being made, and the window keeps the answer. The
    // global pointer is reset at once, so it does not outlast the local object.
    domain::VireoLib::setPrinterStatus(nullptr);
    EXPECT_EQ(w.fedAlvara->text(), sample) << "the sample beside the program when none is named";
    EXPECT_EQ(w.fedHabitese->text(), folder.file(u"meu.htm"_s));

    // One marker a line, the computed ones in their places.
    const QStringList lines = w.mmoMarcadores->toPlainText().split(u'\n');
    EXPECT_EQ(lines.size(), int(domain::Marcadores::lista(database).size()));
    // The second marker must stand on the line right after the first, which shows the computed
    // markers are sorted in among the rest and not added at the end.
    EXPECT_EQ(lines.indexOf(u"<#HORA>"_s) + 1, lines.indexOf(u"<#IDENTIFICACAO_OBRA>"_s));
    EXPECT_EQ(lines.indexOf(u"<#AREA_TOTAL>"_s) + 1, lines.indexOf(u"<#BAIRRO_CONSTRUTOR>"_s));
    EXPECT_TRUE(w.mmoMarcadores->isReadOnly());

    // Printing: only from the templates page, with a printer that answered.
    EXPECT_FALSE(w.actImprime->isEnabled());
    w.pgcConfig->setActivePage(w.tshGabaritos);
    w.updateControls();
    ASSERT_TRUE(w.actImprime->isEnabled());
    const QString pdf = folder.file(u"marcadores.pdf"_s);
    // Stands in for the print dialog: it sends the output to a PDF file, and true means the user
    // accepted.
    domain::VireoLib::setPrintDialogHook([&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    w.actImprime->trigger();
    domain::VireoLib::setPrintDialogHook({});
    QProcess text;
    // The tool pdftotext has to be installed; the dash makes it write the text to its standard
    // output. The wait also fails when the program cannot be started.
    text.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected : {u"Marcadores Disponíveis"_s, u"<#HORA>"_s, u"Hora do Sistema no formato (hh:mm:ss)"_s,
                                    u"<#NOME_PREFEITURA>"_s, u"Nome da Prefeitura/Administração Regional"_s})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();

    {
        // A printer that did not answer when the window was made prints nothing.
        FakePrinters offline(false);
        domain::VireoLib::setPrinterStatus(&offline);
        // The four values are the program folder, the database path, the open database and the
        // access level.
        TfrmConfig other({folder.path(), databasePath, database, 3});
        domain::VireoLib::setPrinterStatus(nullptr);
        other.show();
        other.pgcConfig->setActivePage(other.tshGabaritos);
        other.updateControls();
        // The page is the right one here, so the printer's missing answer alone keeps the action
        // off.
        EXPECT_FALSE(other.actImprime->isEnabled());
        other.reject();
    }

    // A template chosen in the dialog is saved by OK.
    domain::VireoLib::setOpenFileHook([&](const auto &request) {
        // The dialog must offer both spellings of the extension; the file chosen below uses the
        // longer one.
        EXPECT_EQ(request.filter, u"Arquivos HTM (*.htm *.html)"_s);
        return std::optional<QString>(folder.file(u"novo.html"_s));
    });
    w.btnAlvara->click();
    domain::VireoLib::setOpenFileHook({});
    w.btnOK->click();
    EXPECT_EQ(setting(u"TEMPLATE_ALVARA"_s), folder.file(u"novo.html"_s));

    // The picture the README shows.
    if (const QString dir = qEnvironmentVariable("VIREO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        w.pgcConfig->setActivePage(w.tshPrefeitura);
        w.resize(760, 600);
        // Lets the window lay itself out at the new size before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + u"/configuration.png"_s, "PNG"));
    }
}

// ---------------------------------------------------------------- in the host

TEST_F(Configuration, TheHostReadsWhatTheWindowSaved)
{
    storeCityHall();
    // The host opens a connection of its own. Were this one still registered, the session would
    // hold two for the same file.
    db::Session::unregisterDatabase(database);
    database.detach();
    DialogScript script;
    script.login(u"admin"_s, u"segredo"_s);
    TfrmMain main;
    main.setOnTerminate([] {});
    main.FormActivate();
    ASSERT_EQ(main.accessLevel(), 3) << messages.summary().toStdString();
    EXPECT_EQ(main.cityHall().NmPrefeitura, u"PREFEITURA DE TESTE"_s);

    // The step is queued before the action is triggered, because the trigger returns after the
    // modal window has closed.
    script.then([&](QWidget *dialog) {
        auto *w = qobject_cast<TfrmConfig *>(dialog);
        ASSERT_NE(w, nullptr) << dialog->objectName().toStdString();
        type(w->dedNome, u"PREFEITURA NOVA"_s);
        w->fedHabitese->setText(folder.file(u"certidao.htm"_s));
        w->btnOK->click();
        // With the location unchanged OK saves and leaves the window open, so cancelling is what
        // ends it here.
        w->actCancela->trigger();
    });
    main.action(u"actConfig"_s)->trigger();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    // The window ended by cancelling, yet the host has read record and templates again: what OK
    // had saved must count.
    EXPECT_EQ(main.cityHall().NmPrefeitura, u"PREFEITURA NOVA"_s);
    EXPECT_EQ(main.certificateTemplate(), folder.file(u"certidao.htm"_s));
    EXPECT_EQ(main.accessLevel(), 3) << "no new login for an unchanged location";
}

TEST_F(Configuration, AMissingDatabaseIsFoundAgainInTheDataFolder)
{
    storeCityHall();
    db::Session::unregisterDatabase(database);
    database.detach();
    // Neither the folder nor the file exists, so the host cannot open what the settings name.
    const QString missing = folder.file(u"Sumiu/Vireo.idb"_s);
    os::IniFile(ini()).writeString(u"SERVER"_s, u"PATH"_s, missing);
    DialogScript script;
    script.then([&](QWidget *dialog) {
        auto *w = qobject_cast<TfrmConfig *>(dialog);
        ASSERT_NE(w, nullptr) << dialog->objectName().toStdString();
        EXPECT_EQ(w->pgcConfig->activePage(), w->tshConexao);
        EXPECT_EQ(w->edtLocal->text(), missing);
        // OK is pressed on the missing path as it stands: the choice falls back to the database in
        // Data/, and the login follows.
        w->btnOK->click();
    });
    script.login(u"admin"_s, u"segredo"_s);
    TfrmMain main;
    main.setOnTerminate([] {});
    // The answer must be waiting before FormActivate, which runs through message, configuration
    // and login in one call.
    messages.answerNext(kvx::mrOk);
    main.FormActivate();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(script.seen(), (QStringList{u"frmConfig"_s, u"frmLogin"_s}));
    EXPECT_EQ(main.databasePath(), databasePath);
    // The settings file now names the database that was found, so the next start goes straight to
    // it.
    EXPECT_EQ(setting(u"SERVER"_s), databasePath);
    EXPECT_EQ(main.accessLevel(), 3);
    EXPECT_EQ(main.cityHall().NmPrefeitura, u"PREFEITURA DE TESTE"_s);
}

TEST(ConfigurationOnAServer, RemotoReconnectsToTheServerAndAsksForALogin)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    ProgramFolder folder;
    const QString local = folder.createDatabase();
    configureCityHall(local);
    // A name of its own for each run keeps runs on the same server apart.
    const db::ConnectionParams admin = vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"config"_s));
    {
        // The administrator's password differs from the local one, so the second login can succeed
        // just against the server's table.
        db::Database db = domain::CriaBanco(admin, u"ADMIN"_s, u"remoto"_s);
        db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA) VALUES ('12345678000195')"_s);
        db.detach();
    }
    // On a server the host connects as an application user of its own, the one checked near the
    // end, and takes that password from the settings file.
    os::IniFile(folder.file(u"Vireo.INI"_s)).writeString(u"DATABASE"_s, u"APP_PASSWORD"_s, server->appPassword);

    kvx::MessageRecorder messages;
    DialogScript script;
    script.login(u"ADMIN"_s, u"segredo"_s);
    {
        // The block destroys the main window, and with it the connection, before the database is
        // dropped at the end; a database still in use cannot be dropped.
        TfrmMain main;
        main.setOnTerminate([] {});
        main.FormActivate();
        ASSERT_EQ(main.stbMain->panelText(0), u" BD: Local"_s);
        // Both steps are queued ahead: the configuration closes with a new location, and the host
        // then asks for a login within the same trigger.
        script.then([&](QWidget *dialog) {
                  auto *w = qobject_cast<TfrmConfig *>(dialog);
                  ASSERT_NE(w, nullptr) << dialog->objectName().toStdString();
                  w->pgcConfig->setActivePage(w->tshConexao);
                  w->rbtRemoto->click();
                  w->updateControls();
                  QTest::keyClicks(w->edtRemoto, admin.serverName);
                  w->btnOK->click();
              })
            .login(u"ADMIN"_s, u"remoto"_s);
        main.action(u"actConfig"_s)->trigger();
        EXPECT_EQ(script.unexpected(), 0);
        EXPECT_EQ(script.seen(), (QStringList{u"frmLogin"_s, u"frmConfig"_s, u"frmLogin"_s}));
        EXPECT_EQ(main.databasePath(), admin.serverName);
        EXPECT_EQ(main.accessLevel(), 3) << messages.summary().toStdString();
        // The panel shows the part of the address before the first colon in upper case: db1:3050
        // would appear as DB1.
        EXPECT_EQ(main.stbMain->panelText(0), u" BD: "_s + server->address.section(u':', 0, 0).toUpper());
        EXPECT_EQ(main.database().params().userName, u"VIREO"_s);
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    // The server outlives the test, so its database is removed here; the local one goes with the
    // folder.
    db::Database::attach(admin).drop();
}
