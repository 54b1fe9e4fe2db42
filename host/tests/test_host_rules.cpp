/*
 * Checks the rules of the host program that need no open window: start-up texts, enabled actions,
 * login and user refusals, installation settings, package records, check digits, the calculator
 * and the outline of a shaped window. Many of the checks compare the exact Portuguese text, so a
 * changed message has to be changed here too. The start-up file tests and the settings tests work
 * on real files in a TempDir of their own, and their steps build on each other, because one call
 * leaves files that the next one reads. PackageTable and CalculatorEngine keep state between
 * calls, so their tests run whole sequences and check what the earlier calls left behind.
 */
#include "vireo/domain/Paths.h"
#include "vireo/host/ActionRules.h"
#include "vireo/host/CalcDvRules.h"
#include "vireo/host/CalculatorEngine.h"
#include "vireo/os/IniError.h"
#include "vireo/host/HotRegion.h"
#include "vireo/host/InstallationSettings.h"
#include "vireo/host/LoginRules.h"
#include "vireo/host/PackageTable.h"
#include "vireo/host/StartupRules.h"
#include "vireo/host/UserWindowRules.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo::host;
using qor::TTipo;

// ---------------------------------------------------------------- start-up

TEST(StartupRules, AFailedConnectionSaysWhereAndWhy)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + QDir::separator();
    const QString head = u"Não foi possível obter uma conexão com o Banco de dados com a configuração atual.\n\n"_s;
    // Only a name so far: nothing is created under it, and that absence is what brings in the
    // paragraph on creating the database.
    const QString missing = dir.file(u"Outro.idb"_s);
    // The reason carries a carriage return, as an engine message may; the expected text below has
    // a line feed in its place.
    const QString text = StartupRules::connectionFailureText(missing, u"Erro de leitura.\rdetalhe"_s, app);
    EXPECT_TRUE(text.startsWith(head + u"Banco de dados: "_s + missing + u"\nMotivo: Erro de leitura.\ndetalhe\n\n"
                                                                       u"O arquivo não existe. Para criar"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"vireo-cli criar-banco"_s));

    // A file that is there, or a server: the reason only.
    QFile f(missing);
    // Opening for writing creates the file, and it stays empty. Its mere existence is enough to
    // drop the paragraph on creating a database.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(StartupRules::connectionFailureText(missing, u"Somente leitura."_s, app),
              head + u"Banco de dados: "_s + missing + u"\nMotivo: Somente leitura."_s);
    // Nothing exists under this path on the local disk either, but with a server name in front the
    // hint about a missing file must not appear.
    EXPECT_EQ(StartupRules::connectionFailureText(u"srv:/dados/x.idb"_s, u"Sem resposta."_s, app),
              head + u"Banco de dados: srv:/dados/x.idb\nMotivo: Sem resposta."_s);
}

TEST(StartupRules, DatabaseFileOfTheDataFolder)
{
    vireo::test::TempDir dir;
    const QString app = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    const QString data = app + u"Data"_s + QDir::separator();
    // With no Data folder yet the answer is an empty string, not an error.
    EXPECT_EQ(StartupRules::findDatabaseFile(app), QString());
    QDir().mkpath(data);
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // search therefore goes by name and does not look at the content.
    QFile(data + u"Vireo.gdb"_s).open(QIODevice::WriteOnly);
    EXPECT_EQ(StartupRules::findDatabaseFile(app), data + u"Vireo.gdb"_s);
    // Both files exist from here on, so the next check fixes the preference: the .idb file wins
    // over the .gdb file.
    QFile(data + u"Vireo.idb"_s).open(QIODevice::WriteOnly);
    EXPECT_EQ(StartupRules::findDatabaseFile(app), data + u"Vireo.idb"_s);
}

TEST(StartupRules, DatabasePanelNamesTheServerOrLocal)
{
    // A single letter before the first colon is a drive, so "C:\..." is local, while
    // "srv01:C:\..." names a server although a drive follows. The server name is shown in
    // capitals, and a port such as "/3051" stays with it.
    const struct
    {
        QString path;
        QString panel;
    } cases[] = {
        {u"C:\\Vireo\\Data\\Vireo.idb"_s, u" BD: Local"_s},
        {u"/opt/vireo/Data/Vireo.idb"_s, u" BD: Local"_s},
        {u"srv01:/dados/vireo.idb"_s, u" BD: SRV01"_s},
        {u"srv01:C:\\Dados\\Vireo.gdb"_s, u" BD: SRV01"_s},
        {u"127.0.0.1/3051:/tmp/x.fdb"_s, u" BD: 127.0.0.1/3051"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupRules::connectedDatabasePanel(c.path), c.panel) << c.path.toStdString();
    // databasePanel shows the text it is given unchanged; cutting out the server and putting it in
    // capitals is done by connectedDatabasePanel alone.
    EXPECT_EQ(StartupRules::databasePanel(u"srv01:/d.idb"_s), u" BD: srv01:/d.idb"_s);
    EXPECT_EQ(StartupRules::userPanel(u"ADMIN"_s), u" Usuário conectado: ADMIN"_s);
    EXPECT_EQ(StartupRules::cepPanel(), u" Tabela CEP atualizada em: "_s);
}

TEST(StartupRules, ControlDirectoryThatCannotBeMadeIsReported)
{
    vireo::test::TempDir dir;
    const QString ok = dir.file(u"VireoTemp"_s);
    // An empty string means success; any other result is the text to show to the user.
    EXPECT_EQ(StartupRules::createControlDirectory(ok), QString());
    EXPECT_TRUE(QFileInfo(ok).isDir());
    EXPECT_EQ(StartupRules::createControlDirectory(ok), QString()) << "an existing directory is fine";

    // A file where a folder of the path should be.
    QFile(dir.file(u"arquivo"_s)).open(QIODevice::WriteOnly);
    // The parent of this folder is a regular file, so creating it fails whatever rights the
    // account running the tests has.
    const QString blocked = dir.file(u"arquivo/VireoTemp"_s);
    EXPECT_EQ(StartupRules::createControlDirectory(blocked),
              u"Não foi possível criar o Diretório "_s + blocked + u". Verifique!"_s);
}

TEST(StartupRules, RegionalSettingsWriteDayMonthYear)
{
    // The base differs from the expected result in both separator and field order, so 7 March 2024
    // comes out as 07/03/2024 only if both are replaced.
    vireo::db::FormatSettings base;
    base.dateSeparator = u'-';
    base.shortDateFormat = u"yyyy-mm-dd"_s;
    const auto s = StartupRules::regionalSettings(base);
    EXPECT_EQ(s.formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), u"07/03/2024"_s);
    // Settings that have nothing to do with the date are taken over from the base.
    EXPECT_EQ(s.decimalSeparator, base.decimalSeparator);
}

TEST(StartupRules, CaptionCarriesTheVersion)
{
    EXPECT_EQ(StartupRules::applicationTitle(), u"Sistema Vireo Módulo Prefeitura - VireoPref"_s);
    EXPECT_EQ(StartupRules::versionedCaption(u"5.0.1.7"_s), u"Sistema Vireo Módulo Prefeitura - VireoPref v5.0.1.7"_s);
}

// ---------------------------------------------------------------- actions

TEST(ActionRules, EnabledByLevelAndCityHall)
{
    // These actions work before any login and without a city hall, so they must hold at level 0
    // too.
    const QStringList always{u"actFim"_s, u"actVerificaVersao"_s, u"actDV"_s, u"actCalculadora"_s, u"actNet"_s,
                             u"actConfig"_s, u"actAjuda"_s, u"actSobre"_s};
    // Levels 0 to 3, each with and without a configured city hall, give eight combinations. Level
    // 0 is a user who is not logged in.
    for (int level = 0; level <= 3; ++level) {
        for (const bool configured : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (configured ? " configured" : ""));
            for (const QString &a : always)
                EXPECT_TRUE(ActionRules::enabled(a, level, configured)) << a.toStdString();
            // Working with the register needs both a login and a configured city hall; one without
            // the other is not enough.
            EXPECT_EQ(ActionRules::enabled(u"actCadastro"_s, level, configured), level > 0 && configured);
            EXPECT_EQ(ActionRules::enabled(u"actWorksExport"_s, level, configured), level > 0 && configured);
            // A login of any level is enough here, and the city hall plays no part.
            EXPECT_EQ(ActionRules::enabled(u"actSenha"_s, level, configured), level > 0);
            EXPECT_EQ(ActionRules::enabled(u"actTabCep"_s, level, configured), level > 0);
            // Only level 3 opens these, even while no city hall is configured, and the maintenance
            // menu follows the same rule.
            for (const QString &a : {u"actCadastraUsu"_s, u"actImportaCEP"_s, u"actBackup"_s, u"actRestore"_s})
                EXPECT_EQ(ActionRules::enabled(a, level, configured), level == 3) << a.toStdString();
            EXPECT_EQ(ActionRules::maintenanceMenuEnabled(level, configured), level == 3);
        }
    }
}

// ---------------------------------------------------------------- login and password windows

TEST(LoginRules, LoginConfirmation)
{
    // The second password counts only while its box is visible: "abc" with an empty repeat passes
    // when it is hidden and is refused when it is shown. Two empty passwords do match, yet the
    // last row still expects the message about a missing password.
    const struct
    {
        QString password, retype;
        bool retypeVisible;
        QString error;
    } cases[] = {
        {u"abc"_s, QString(), false, QString()},
        {QString(), QString(), false, u"Deve ser informado uma senha."_s},
        {u"abc"_s, u"abc"_s, true, QString()},
        {u"abc"_s, u"abd"_s, true, u"As senhas digitadas não coincidem."_s},
        {u"abc"_s, QString(), true, u"As senhas digitadas não coincidem."_s},
        {QString(), QString(), true, u"Deve ser informado uma senha."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginRules::loginConfirm(c.password, c.retype, c.retypeVisible), c.error)
            << c.password.toStdString() << "/" << c.retype.toStdString();
}

// The first two arguments are the two sides of the check on the current password, the last two are
// the new password and its repeat. Each refusal below breaks one rule while the others hold, so
// the result names its cause.
TEST(LoginRules, PasswordChange)
{
    using R = LoginRules::PasswordChange;
    EXPECT_EQ(LoginRules::passwordChange(u"SEGREDO"_s, u"segredo"_s, u"nova"_s, u"nova"_s), R::Ok)
        << "the current password is compared without regard to case";
    EXPECT_EQ(LoginRules::passwordChange(u"outra"_s, u"segredo"_s, u"nova"_s, u"nova"_s), R::WrongCurrent);
    EXPECT_EQ(LoginRules::passwordChange(u"segredo"_s, u"segredo"_s, u"nova"_s, u"novo"_s), R::Mismatch);
    // The two new passwords are equal here, so the comparison alone would let them through; an
    // empty password needs its own refusal.
    EXPECT_EQ(LoginRules::passwordChange(u"segredo"_s, u"segredo"_s, QString(), QString()), R::Empty);
    EXPECT_EQ(LoginRules::message(R::WrongCurrent), u"As senha digitada não é válida."_s);
}

// ---------------------------------------------------------------- users

TEST(UserWindowRules, DeleteRefusalsAndMessages)
{
    // The user to delete is not the one logged in, so only the count of 1 can cause this refusal.
    // In the next check the count is 3 and only the equal names can.
    EXPECT_EQ(UserWindowRules::deleteRefusal(1, u"MARIA"_s, u"ADMIN"_s), u"Deve existir pelo menos 1 usuário no Sistema"_s);
    EXPECT_EQ(UserWindowRules::deleteRefusal(3, u"ADMIN"_s, u"ADMIN"_s), u"Você não pode se excluir do Sistema"_s);
    // An empty text means that the deletion may go ahead.
    EXPECT_EQ(UserWindowRules::deleteRefusal(3, u"MARIA"_s, u"ADMIN"_s), QString());
    // The initial password is set into the sentence in quotation marks, and the paragraphs are
    // parted by two carriage returns, not line feeds.
    EXPECT_EQ(UserWindowRules::insertedMessage(u"abcde"_s),
              u"Quando da inclusão de usuário, a senha atribuida inicialmente é a palavra \"abcde\" (em letras "
              "minúsculas).\r\rSomente o próprio usuário poderá alterá-la."_s);
}

// ---------------------------------------------------------------- settings of the installation

TEST(InstallationSettings, CreatedPrivateWithDefaults)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + u'/';
    // The folder is empty, so this load has to create the file and fill it with defaults; the
    // checks below look at both the file and the returned values.
    const InstallationSettings s = InstallationSettings::load(app);
    const QString file = InstallationSettings::fileName(app);
    ASSERT_TRUE(QFile::exists(file));
    // The mask leaves just the read and write bits of group and others, and none of them may be
    // set. The owner's own rights are not compared.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // The password is generated, so only its minimum length can be checked, not its value.
    EXPECT_GE(s.databasePassword.size(), 16);
    EXPECT_EQ(s.adminUser, u"SYSDBA"_s);
    EXPECT_TRUE(QRegularExpression(u"^[a-z]{5}$"_s).match(s.initialPassword).hasMatch()) << s.initialPassword.toStdString();

    // Read again: the same values, not new ones.
    const InstallationSettings again = InstallationSettings::load(app);
    EXPECT_EQ(again.databasePassword, s.databasePassword);
    EXPECT_EQ(again.initialPassword, s.initialPassword);
}

// A settings file that cannot be made says why in Portuguese.
TEST(InstallationSettings, AFileThatCannotBeCreatedSaysWhy)
{
    vireo::test::TempDir dir;
    // The folder "falta" is never created, so the settings file has no place to go.
    const QString app = dir.path() + u"/falta/"_s;
    const QString file = InstallationSettings::fileName(app);
    try {
        InstallationSettings::load(app);
        // Reached only when load returns normally; without it the test would pass although no
        // exception came.
        FAIL() << "no file can be made in a folder that does not exist";
    } catch (const vireo::os::IniError &e) {
        // The message names the folder without its closing slash. Passing both paths to one arg
        // call replaces the markers in a single pass, so a percent sign inside a path cannot be
        // taken for a marker.
        EXPECT_EQ(e.message(), u"Não foi possível criar o arquivo %1: a pasta %2 não existe."_s.arg(
                                   file, QDir::toNativeSeparators(dir.path() + u"/falta"_s)));
    }
}

TEST(InstallationSettings, AFileOthersCanReadIsMadePrivateBeforeASecretGoesIn)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + u'/';
    const QString file = InstallationSettings::fileName(app);
    const vireo::os::IniFile ini(file);
    // Writing a key first makes the file exist before load sees it, so this covers an existing
    // file, not one that load creates with its own permissions.
    ini.writeString(u"SERVER"_s, u"PATH"_s, u"srv01:/dados/vireo.idb"_s);
    // The rights are set explicitly, so the starting point does not depend on the defaults of the
    // system running the test.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const InstallationSettings s = InstallationSettings::load(app);
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Read back from the file through a separate IniFile, which shows that the password was stored
    // and not merely returned.
    EXPECT_EQ(ini.readString(u"DATABASE"_s, u"APP_PASSWORD"_s), s.databasePassword);
}

TEST(InstallationSettings, KeepsWhatTheInstallerWroteAndAddsWhatIsMissing)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + u'/';
    const vireo::os::IniFile ini(InstallationSettings::fileName(app));
    ini.writeString(u"SERVER"_s, u"PATH"_s, u"srv01:/dados/vireo.idb"_s);
    // The keys written here must come back unchanged, while the initial password, left out on
    // purpose, has to be generated and added to the file.
    ini.writeString(u"DATABASE"_s, u"APP_PASSWORD"_s, u"conta-vireo"_s);
    ini.writeString(u"DATABASE"_s, u"ADMIN_USER"_s, u"ADMSRV"_s);
    const InstallationSettings s = InstallationSettings::load(app);
    EXPECT_EQ(s.databasePassword, u"conta-vireo"_s);
    EXPECT_EQ(s.adminUser, u"ADMSRV"_s);
    // A missing administrator password stays empty; unlike the initial password it is not made up.
    EXPECT_EQ(s.adminPassword, QString());
    EXPECT_EQ(ini.readString(u"USERS"_s, u"INITIAL_PASSWORD"_s), s.initialPassword);
    EXPECT_EQ(ini.readString(u"SERVER"_s, u"PATH"_s), u"srv01:/dados/vireo.idb"_s) << "the program's other keys stay";
    EXPECT_FALSE(s.initialPassword.isEmpty());
}

TEST(InstallationSettings, SampleTemplatesBesideTheProgramAreNamedWhenNoneIs)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + u'/';
    // An empty file is enough, since the sample is found by its name beside the program.
    QFile(app + u"Alvara_Padrao.htm"_s).open(QIODevice::WriteOnly);
    InstallationSettings::load(app);
    const vireo::os::IniFile ini(InstallationSettings::fileName(app));
    EXPECT_EQ(ini.readString(u"TEMPLATE_ALVARA"_s, u"PATH"_s), app + u"Alvara_Padrao.htm"_s);
    EXPECT_FALSE(ini.valueExists(u"TEMPLATE_HABITESE"_s, u"PATH"_s)) << "no sample, no key";

    // A template the city hall chose stays, also one it cleared.
    ini.writeString(u"TEMPLATE_ALVARA"_s, u"PATH"_s, QString());
    // Now a sample exists for this template as well, so only the key written next can keep load
    // from naming it.
    QFile(app + u"Habitese_Padrao.htm"_s).open(QIODevice::WriteOnly);
    ini.writeString(u"TEMPLATE_HABITESE"_s, u"PATH"_s, u"/modelos/habite-se.htm"_s);
    InstallationSettings::load(app);
    // The sample for this key still lies in the folder. If load took an empty value for a missing
    // one, it would enter the sample again and undo the choice.
    EXPECT_EQ(ini.readString(u"TEMPLATE_ALVARA"_s, u"PATH"_s), QString());
    EXPECT_EQ(ini.readString(u"TEMPLATE_HABITESE"_s, u"PATH"_s), u"/modelos/habite-se.htm"_s);
}

TEST(InstallationSettings, InitialPasswordTakesTheFormTheLoginWindowTypes)
{
    vireo::test::TempDir dir;
    const QString app = dir.path() + u'/';
    const vireo::os::IniFile ini(InstallationSettings::fileName(app));
    ini.writeString(u"USERS"_s, u"INITIAL_PASSWORD"_s, u"Prefeitura2026"_s);
    // The value is put in small letters and cut to eight characters: "Prefeitura2026" becomes
    // "prefeitu".
    EXPECT_EQ(InstallationSettings::load(app).initialPassword, u"prefeitu"_s);
}

// ---------------------------------------------------------------- packages

TEST(PackageTable, LoadsAFileOnceAndRecordsEveryPage)
{
    PackageTable table;
    int loads = 0;
    int handle = 0;
    // Stands in for real loading: it counts its calls and returns the address of a local variable
    // as the handle, so no library is needed.
    const PackageTable::Loader loader = [&](const QString &) {
        ++loads;
        return static_cast<void *>(&handle);
    };
    // Two captions ask for the same file. The second call reuses the handle of the first, which
    // gives one load but two records, one for each page.
    EXPECT_EQ(table.LoadModulePackage(u"Backup.bpl"_s, u"Cópia da Base de Dados"_s, loader), &handle);
    EXPECT_EQ(table.LoadModulePackage(u"Backup.bpl"_s, u"Restauração da Base de Dados"_s, loader), &handle);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(table.records().size(), 2u);

    // Releasing clears the record in place and does not remove it, so the other record keeps its
    // index 1.
    table.ReleaseModulePackage(u"Cópia da Base de Dados"_s);
    EXPECT_EQ(table.records()[0].Handle, nullptr);
    EXPECT_TRUE(table.records()[0].FileName.isEmpty());
    EXPECT_EQ(table.records()[1].Caption, u"Restauração da Base de Dados"_s);
    // The other record still knows the file: no new load.
    EXPECT_EQ(table.LoadModulePackage(u"Backup.bpl"_s, u"Cópia da Base de Dados"_s, loader), &handle);
    EXPECT_EQ(loads, 1);

    // A failed load is not recorded.
    EXPECT_EQ(table.LoadModulePackage(u"Nada.bpl"_s, u"Nada"_s, [](const QString &) { return nullptr; }), nullptr);
    // Two records from before the release plus one for the repeated load. The cleared record still
    // counts, and the failed load adds nothing.
    EXPECT_EQ(table.records().size(), 3u);
}

// ---------------------------------------------------------------- check digits

TEST(CalcDvRules, LengthsAndResults)
{
    EXPECT_EQ(CalcDvRules::kindNames(), (QStringList{u"CEI"_s, u"CNPJ"_s, u"CPF"_s}));
    // The lengths are those without check digits: a CEI gains one digit and ends with 12, a CNPJ
    // gains two for 14, a CPF two for 11.
    EXPECT_EQ(CalcDvRules::inputLength(TTipo::CEI), 11);
    EXPECT_EQ(CalcDvRules::inputLength(TTipo::CNPJ), 12);
    EXPECT_EQ(CalcDvRules::inputLength(TTipo::CPF), 9);

    // For 111444777 the weights 10 to 2 give 162, remainder 8 by 11, so the first digit is 11 - 8
    // = 3. With it, the weights 11 to 2 give 204, remainder 6, so the second is 5.
    EXPECT_EQ(CalcDvRules::calculate(TTipo::CPF, u"111444777"_s).number, u"11144477735"_s);
    EXPECT_EQ(CalcDvRules::calculate(TTipo::CNPJ, u"112223330001"_s).number, u"11222333000181"_s);
    // The check digit itself is not spelled out; the result must have 12 digits, begin with the
    // input and pass CritCei. The refused CEI further down differs only in its last digit, 4 in
    // place of 6.
    const auto cei = CalcDvRules::calculate(TTipo::CEI, u"11122233346"_s);
    EXPECT_EQ(cei.number.size(), 12) << cei.error.toStdString();
    EXPECT_TRUE(cei.number.startsWith(u"11122233346"_s));
    EXPECT_TRUE(qor::TCritMatricula().CritCei(cei.number));
    // The full number is validated once more: a CEI of an activity code that does not exist.
    EXPECT_EQ(CalcDvRules::calculate(TTipo::CEI, u"11122233344"_s).error, u"Código de atividade do CEI inválido."_s);

    // Each input is too short for its kind: 10 of 11 digits, 10 of 12 and 8 of 9.
    const struct
    {
        TTipo kind;
        QString input;
        QString error;
    } refused[] = {
        {TTipo::CEI, u"1112223334"_s, u"Para cálculo de CEI deve ser informado 11 dígitos."_s},
        {TTipo::CNPJ, u"1122233300"_s, u"Para cálculo de CNPJ deve ser informado 12 dígitos."_s},
        {TTipo::CPF, u"11144477"_s, u"Para cálculo de CPF deve ser informado 9 dígitos."_s},
    };
    for (const auto &r : refused) {
        const auto result = CalcDvRules::calculate(r.kind, r.input);
        EXPECT_EQ(result.error, r.error);
        // A refused input gives no partial number, so a caller can tell the outcome from either
        // field.
        EXPECT_TRUE(result.number.isEmpty());
    }
    // Empty input is neither calculated nor refused: both fields stay empty, unlike an input that
    // is merely too short.
    const auto nothing = CalcDvRules::calculate(TTipo::CPF, QString());
    EXPECT_TRUE(nothing.error.isEmpty());
    EXPECT_TRUE(nothing.number.isEmpty());
}

// ---------------------------------------------------------------- calculator

TEST(CalculatorEngine, FourFunctions)
{
    // Turns a string of keys into calls on a new engine: N changes the sign, C clears, < deletes
    // the last digit, and a character not listed goes to operation. The engine is returned whole,
    // so a check can ask for its value, display or error.
    const auto run = [](const QString &keys, double start = 0) {
        CalculatorEngine c(start);
        for (const QChar k : keys) {
            if (k.isDigit())
                c.digit(k.digitValue());
            else if (k == u',')
                c.decimalPoint();
            else if (k == u'=')
                c.equals();
            else if (k == u'C')
                c.clear();
            else if (k == u'N')
                c.negate();
            else if (k == u'<')
                c.backspace();
            else if (k == u'%')
                c.percent();
            else
                c.operation(k);
        }
        return c;
    };
    // Operations run in the order they are keyed, without precedence: 2+3 is 5, times 4 is 20, not
    // 14.
    EXPECT_EQ(run(u"2+3*4="_s).value(), 20);
    // Compared as text, because the display has to use the decimal comma.
    EXPECT_EQ(run(u"1,5+1,25="_s).display(), u"2,75"_s);
    EXPECT_EQ(run(u"10-+4="_s).value(), 14) << "a second operation replaces the first";
    // Two deletions leave 1, and the 9 is then appended to it.
    EXPECT_EQ(run(u"123<<9"_s).value(), 19);
    EXPECT_EQ(run(u"7N"_s).value(), -7);
    EXPECT_EQ(run(u"0N5"_s).display(), u"-5"_s) << "a digit replaces a lone zero, signed or not";
    // A signed zero followed by another zero must not be shown as "-0".
    EXPECT_EQ(run(u"0N0"_s).display(), u"0"_s);
    // The percentage is taken of the left operand: 10% of 200 is 20, and 200+20 is 220.
    EXPECT_EQ(run(u"200+10%="_s).value(), 220);
    EXPECT_EQ(run(u"*2="_s, 21).value(), 42) << "starts from the value kept";
    const CalculatorEngine error = run(u"5/0="_s);
    EXPECT_TRUE(error.hasError());
    EXPECT_EQ(error.display(), u"Erro"_s);
    // Clearing removes the error state, so the engine accepts digits again.
    EXPECT_EQ(run(u"5/0=C3"_s).value(), 3);
}

// ---------------------------------------------------------------- shaped window

TEST(HotRegion, OutlineIsTheNonWhitePixels)
{
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(outlineRegion(white).isEmpty());

    QImage mask = white;
    {
        // The inner block ends the painter before the mask is read. Painting detaches mask from
        // white, with which it shared its pixels.
        QPainter p(&mask);
        // Covers x from 5 to 14 and y from 5 to 8, so (14, 8) is the last point inside and (15, 8)
        // the first one outside.
        p.fillRect(QRect(5, 5, 10, 4), Qt::black);
        p.fillRect(QRect(20, 10, 3, 3), QColor(250, 250, 250)); // almost white: not transparent
    }
    const QRegion region = outlineRegion(mask);
    EXPECT_TRUE(region.contains(QPoint(5, 5)));
    EXPECT_TRUE(region.contains(QPoint(14, 8)));
    EXPECT_FALSE(region.contains(QPoint(15, 8)));
    EXPECT_TRUE(region.contains(QPoint(21, 11)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));

    // A tolerance takes the near-white pixels out too.
    const QRegion tolerant = outlineRegion(mask, QColor(240, 240, 240), QColor(15, 15, 15));
    EXPECT_FALSE(tolerant.contains(QPoint(21, 11)));
    EXPECT_TRUE(tolerant.contains(QPoint(5, 5)));
}

TEST(HotRegion, ManyRunsAreUnitedInBlocks)
{
    // A checkerboard has a run per black pixel: more than one block of rectangles.
    QImage board(120, 120, QImage::Format_RGB32);
    board.fill(Qt::white);
    // Even rows start at x = 0 and odd rows at x = 1, so no two black pixels touch within a row:
    // 60 runs a row, 7200 in all.
    for (int y = 0; y < board.height(); ++y)
        for (int x = (y % 2); x < board.width(); x += 2)
            board.setPixel(x, y, qRgb(0, 0, 0));
    const QRegion region = outlineRegion(board);
    // The rectangles of a QRegion do not overlap, so their areas add up to the number of pixels. A
    // block lost or united wrongly would change the sum of 7200.
    int area = 0;
    for (const QRect &r : region)
        area += r.width() * r.height();
    EXPECT_EQ(area, 120 * 120 / 2);
    EXPECT_TRUE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(1, 1)));
}

// ---------------------------------------------------------------- helpers the host relies on

TEST(HostHelpers, ScrambledPasswordsRoundTrip)
{
    // The keys are both shorter and longer than the texts, so the round trip must not depend on
    // equal lengths.
    for (const QString &key : {u"ADMIN"_s, u"Z"_s, u"MARIA123"_s}) {
        for (const QString &text : {u"segredo"_s, u"a1b2c3"_s, QString()}) {
            const QString once = vireo::domain::VireoLib::Cript(key, text);
            // The length is kept, so an empty text stays empty.
            EXPECT_EQ(once.size(), text.size());
            EXPECT_EQ(vireo::domain::VireoLib::Cript(key, once), text);
        }
    }
}

TEST(HostHelpers, LocalPaths)
{
    // One letter before the colon is a drive and counts as local; a longer name is a server, even
    // when a drive follows as in "srv01/3050:C:\x.gdb". An empty path is not local.
    const struct
    {
        QString path;
        bool local;
    } cases[] = {{u"C:\\Vireo\\Data\\Vireo.idb"_s, true}, {u"/opt/vireo/Vireo.idb"_s, true},
                 {u"srv01:/dados/vireo.idb"_s, false},    {u"srv01/3050:C:\\x.gdb"_s, false},
                 {QString(), false}};
    for (const auto &c : cases)
        EXPECT_EQ(vireo::domain::VireoLib::ELocal(c.path), c.local) << c.path.toStdString();
}
