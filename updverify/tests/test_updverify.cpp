/*
 * Exercises the verifier from its small parts up to whole runs: first parsing, comparing,
 * formatting and the scrambled password as plain function calls, then UpdVerifier itself through a
 * fixture. The fixture supplies temporary program and installation folders, a made-up process list
 * and a recorder for messages, so the outcome of a run is read from its log files and the recorded
 * messages. Runs within one test share those folders, and several tests rely on a run clearing the
 * logs that the one before it left.
 */
#include "Arguments.h"
#include "LogFiles.h"
#include "ProcessList.h"
#include "ReleaseVersion.h"
#include "UpdVerifier.h"
#include "ZentaDatabase.h"
#include "ZentaPassword.h"

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

using namespace vireo::updverify;
using vireo::test::TempDir;

namespace {

const QString sep = QDir::separator();

QString folder(const TempDir &dir)
{
    return QDir::toNativeSeparators(dir.path()) + sep;
}

// A missing file reads as empty, so comparing with an empty QByteArray also covers a log that was
// not written.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes a log holds for one message: local encoding plus the platform's line end. Line breaks
// inside the text stay as they are.
QByteArray logLine(const QString &text)
{
#ifdef Q_OS_WIN
    return text.toLocal8Bit() + "\r\n";
#else
    return text.toLocal8Bit() + "\n";
#endif
}

} // namespace

TEST(UpdVerifyArguments, ModeAndInstallationFolder)
{
    // The mode is trimmed but compared with its case, so "bd" selects Upgrade like a version
    // number. Quotes are dropped wherever they stand, and a separator is added only to a folder
    // that is not empty and lacks one: /opt/Pro"gramas/ZENTA/ becomes /opt/Programas/ZENTA/.
    struct Case { QStringList args; Arguments::Mode mode; QString modeText; QString dir; };
    const Case cases[] = {
        {{u"BD"_s}, Arguments::Mode::Processes, u"BD"_s, QString()},
        {{u" BD "_s, u"x"_s}, Arguments::Mode::Processes, u"BD"_s, u"x"_s + sep},
        {{u"\tFB"_s}, Arguments::Mode::Firebird, u"FB"_s, QString()},
        {{u"bd"_s}, Arguments::Mode::Upgrade, u"bd"_s, QString()},
        {{u" 3.2.0 "_s, u"\"/opt/Programas/ZENTA\""_s}, Arguments::Mode::Upgrade,
         u"3.2.0"_s, u"/opt/Programas/ZENTA"_s + sep},
        {{u"3.2.0"_s, u"/opt/Pro\"gramas/ZENTA/"_s}, Arguments::Mode::Upgrade,
         u"3.2.0"_s, u"/opt/Programas/ZENTA/"_s},
#ifdef Q_OS_WIN
        {{u"3.2.0"_s, u"\"C:\\Programas\\ZENTA\""_s}, Arguments::Mode::Upgrade,
         u"3.2.0"_s, u"C:\\Programas\\ZENTA\\"_s},
#endif
    };
    for (const Case &c : cases) {
        const auto a = Arguments::parse(c.args);
        ASSERT_TRUE(a.has_value()) << c.args.join(u'|').toStdString();
        EXPECT_EQ(a->mode, c.mode) << c.args.join(u'|').toStdString();
        EXPECT_EQ(a->modeText, c.modeText) << c.args.join(u'|').toStdString();
        EXPECT_EQ(a->installDir, c.dir) << c.args.join(u'|').toStdString();
    }
    EXPECT_FALSE(Arguments::parse({}).has_value());
    EXPECT_EQ(ZentaDatabase::fileIn(u"/opt/Programas/ZENTA"_s + sep),
              u"/opt/Programas/ZENTA"_s + sep + u"Data"_s + sep + u"Zentabd.gdb"_s);
}

TEST(UpdVerifyVersions, SameMajorAndMinorNeedsNoDatabaseCheck)
{
    // Whole numbers count, not leading characters: 3.12.0 begins like 3.1.4, but its minor number
    // is 12, not 1. Two parts are enough, so 3.2 matches 3.2.1, while 3 alone has no minor number
    // to match. Two empty texts do not match either, so an unknown version leads on to the
    // database check.
    struct Case { const char16_t *newer, *installed; bool same; };
    const Case cases[] = {
        {u"3.2.0", u"3.2.7", true},
        {u"3.2.0", u"3.2.7.0", true},
        {u"3.2.0", u"3.1.4", false},
        {u"3.2.0", u"4.2.0", false},
        {u"3.2.0", u"", false},        // no Zenta.exe or no version resource
        {u"3.12.0", u"3.1.4", false},
        {u"12.0.0", u"1.2.0", false},
        {u"3.2", u"3.2.1", true},
        {u"3", u"3.2.1", false},
        {u"", u"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReleaseVersion::sameMajorAndMinor(QString::fromUtf16(c.newer), QString::fromUtf16(c.installed)), c.same)
            << QString::fromUtf16(c.newer).toStdString() << " over " << QString::fromUtf16(c.installed).toStdString();
    }
}

TEST(UpdVerifyProcesses, NamesComparedInUpperCaseWithAndWithoutFolder)
{
    // The last part of a path must match as a whole, so fbguardian and fbguard.exe.old fail.
    // Outside Windows a name without .exe matches too, as programs there usually carry no suffix.
    struct Case { const char16_t *name; bool match; };
    const Case cases[] = {
        {u"FBGUARD.EXE", true},
        {u"fbguard.exe", true},
        {u"C:\\Arquivos de Programas\\Firebird\\bin\\fbguard.exe", true},
        {u"/opt/firebird/bin/fbguard.exe", true},
#ifndef Q_OS_WIN
        {u"/opt/firebird/bin/fbguard", true},
        {u"fbguard", true},
#else
        {u"fbguard", false},
#endif
        {u"fbguardian", false},
        {u"xfbguard.exe", false},
        {u"fbguard.exe.old", false},
        {u"fbserver.exe", false},
    };
    for (const Case &c : cases) {
        // init stands first so that the search has to go past an entry that does not match.
        EXPECT_EQ(ProcessList::contains({u"init"_s, QString::fromUtf16(c.name)}, u"FBGUARD.EXE"_s), c.match)
            << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(UpdVerifyDatabase, TorvikNumbersAndTheReopenMessage)
{
    // Separators go after the second, fifth and eighth digit, and only when another digit follows:
    // 12345678 gives 12.345.678 without a dash, and 123 gives 12.3.
    struct Case { const char16_t *number, *formatted; };
    const Case cases[] = {
        {u"123456789", u"12.345.678-9"},
        {u"1234567890", u"12.345.678-90"},
        {u"12345678", u"12.345.678"},
        {u"123", u"12.3"},
        {u"12", u"12"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZentaDatabase::formatTorvik(QString::fromUtf16(c.number)), QString::fromUtf16(c.formatted));

    EXPECT_EQ(ZentaDatabase::reopenMessage({}), QString());
    // Each entry brings its own leading line break, so the heading's two breaks and the first
    // entry's one leave two blank lines between them.
    EXPECT_EQ(ZentaDatabase::reopenMessage({{u"17"_s, u"123456789"_s},
                                            {u"342"_s, u"987654321"_s}}),
              u"Para a instalação da nova versão é necessário reabrir as seguintes apurações parciais:\r\n\r\n"
               "\r\n    - PF: 17  Apuração: 12.345.678-9"
               "\r\n    - PF: 342  Apuração: 98.765.432-1"_s);
}

TEST(UpdVerifyPassword, ScrambledConstantFromTheSettingsBesideTheProgram)
{
    TempDir dir;
    const QString ini = folder(dir) + ZentaPassword::SettingsFile;
    EXPECT_EQ(ZentaPassword::read(folder(dir)), QString()); // no settings file

    // Each byte XOR ('Z' - length of "ZENTA_APP") = 0x51.
    EXPECT_EQ(ZentaPassword::scramble(u"abc123"_s), u"303332606362"_s);
    // Blanks around the digits are ignored. A damaged value is refused as a whole: 30333260636
    // gives an empty password, not the five characters its complete pairs would give.
    struct Case { const char *stored; const char16_t *password; };
    const Case cases[] = {
        {"303332606362", u"abc123"},
        {" 303332606362 ", u"abc123"},
        {"30333260636", u""},   // odd number of digits
        {"3033326063zz", u""},  // not hexadecimal
        {"", u""},
    };
    for (const Case &c : cases) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[ZENTA_APP]\nSENHA=") + c.stored + "\n");
        f.close();
        EXPECT_EQ(ZentaPassword::read(folder(dir)), QString::fromUtf16(c.password)) << c.stored;
    }
}

namespace {

// The verifier with its own folder, an installation folder and a record of its messages.
class VerifierTest : public ::testing::Test
{
protected:
    // Builds a fresh verifier on each call, while the folders and messages belong to the fixture
    // and carry over from run to run. The process list is captured by value because it must
    // outlive this call; the other lambdas hold this, so the verifier must not outlive the
    // fixture.
    UpdVerifier verifier(QStringList processes = {})
    {
        UpdVerifier::Environment env;
        env.programDir = folder(programDir);
        env.processNames = [processes] { return processes; };
        env.firebirdConfig = [this] { return firebirdConf; };
        env.showError = [this](const QString &title, const QString &text) { messages.append({title, text}); };
        return UpdVerifier(std::move(env));
    }

    QString log(const QString &name) const { return folder(programDir) + name; }
    QString install() const { return folder(installDir); }

    void installZenta() const
    {
        // QFile::copy does not overwrite, so this fails when Zenta.exe is already there; a test
        // that loops has to check first.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(UPDVERIFY_FIXTURES "/Zenta.exe"), install() + u"Zenta.exe"_s));
    }

    // ZENTA's database with the tables the check reads.
    vireo::db::Database createDatabase() const
    {
        // Data must exist before the database file can be made in it. Folder and name are those
        // ZentaDatabase::fileIn returns, or the verifier would report the database as not found.
        QDir(installDir.path()).mkdir(u"Data"_s);
        auto params = vireo::test::newDatabaseParams(installDir, u"Data/Zentabd.gdb"_s);
        auto db = vireo::db::Database::create(params);
        db.executeCommitted(u"CREATE TABLE ACOES_FISCAIS (ID_ACAO INTEGER NOT NULL PRIMARY KEY, "
                             "CS_FASE CHAR(2), CS_ACAO CHAR(2))"_s);
        db.executeCommitted(u"CREATE TABLE APURACOES (ID_APURACAO INTEGER NOT NULL PRIMARY KEY, "
                             "ID_ACAO INTEGER, TORVIK INTEGER, CS_SITUACAO CHAR(1))"_s);
        // Firebird gives an ordinary account no access to another's tables without a grant, so the
        // application account needs SELECT on both.
        db.executeCommitted(u"GRANT SELECT ON ACOES_FISCAIS TO ZENTA_APP"_s);
        db.executeCommitted(u"GRANT SELECT ON APURACOES TO ZENTA_APP"_s);
        return db;
    }

    TempDir programDir;
    TempDir installDir;
    QString firebirdConf;
    // Title and text of each message, in order. The list grows over several runs, so a loop has to
    // clear it.
    QList<QPair<QString, QString>> messages;
};

} // namespace

TEST_F(VerifierTest, LogFilesOfAnEarlierRunAreRemovedFirst)
{
    for (const QString &name : {LogFiles::InterBase, LogFiles::Firebird, LogFiles::Blocked})
        LogFiles(folder(programDir)).write(name, u"antigo"_s);

    // A run without arguments ends before the old logs are removed.
    verifier().run({});
    EXPECT_TRUE(QFile::exists(log(LogFiles::Blocked))) << "without arguments nothing is done";

    verifier().run({u"BD"_s});
    for (const QString &name : {LogFiles::InterBase, LogFiles::Firebird, LogFiles::Blocked})
        EXPECT_FALSE(QFile::exists(log(name))) << name.toStdString();
}

TEST_F(VerifierTest, ProcessCheckWritesOneLogPerGuardian)
{
    struct Case { QStringList processes; bool ib, fb; };
    const Case cases[] = {
        {{u"ibguard.exe"_s}, true, false},
        {{u"C:\\Firebird\\bin\\FBGUARD.EXE"_s}, false, true},
        {{u"IBGUARD.EXE"_s, u"fbguard.exe"_s}, true, true},
        {{u"ibserver.exe"_s, u"firebird"_s}, false, false},
    };
    for (const Case &c : cases) {
        // The cases share one folder, so each depends on the run removing the former logs: the
        // third case writes both and the fourth expects neither.
        verifier(c.processes).run({u"BD"_s});
        EXPECT_EQ(contents(log(LogFiles::InterBase)), c.ib ? logLine(u"Interbase Rodando"_s) : QByteArray());
        EXPECT_EQ(contents(log(LogFiles::Firebird)), c.fb ? logLine(u"Firebird Rodando"_s) : QByteArray());
        EXPECT_FALSE(QFile::exists(log(LogFiles::Blocked)));
    }
}

#ifdef Q_OS_LINUX
TEST_F(VerifierTest, RunningGuardiansAreFoundInTheProcessList)
{
    TempDir bin;
    // Killed when the test ends, however it ends.
    std::vector<std::unique_ptr<QProcess>> running;
    // One name has no suffix and the other is in upper case with .exe, to cover both forms. A copy
    // of sleep is started under each name, so that the process list shows a guardian without one
    // being installed.
    for (const QString &name : {u"fbguard"_s, u"IBGUARD.EXE"_s}) {
        const QString copy = bin.file(name);
        ASSERT_TRUE(QFile::copy(u"/bin/sleep"_s, copy));
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(copy, {u"60"_s});
        ASSERT_TRUE(running.back()->waitForStarted());
    }

    // processNames stays unset, so the verifier lists the system's real processes.
    UpdVerifier::Environment env;
    env.programDir = folder(programDir);
    UpdVerifier(std::move(env)).run({u" BD "_s});

    EXPECT_EQ(contents(log(LogFiles::InterBase)), logLine(u"Interbase Rodando"_s));
    EXPECT_EQ(contents(log(LogFiles::Firebird)), logLine(u"Firebird Rodando"_s));
}
#endif

TEST_F(VerifierTest, SameMinorVersionNeedsNoDatabase)
{
    installZenta();
    // There is no database here. Had the versions not matched, the missing database would have
    // raised a message, so silence shows that the version check was enough.
    verifier().run({u"3.2.0"_s, install()});
    EXPECT_FALSE(QFile::exists(log(LogFiles::Blocked)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(VerifierTest, OtherVersionWithoutTheDatabaseBlocksTheInstallation)
{
    const QString expected = u"Não encontrado o banco de dados do ZENTA.\r\r"
                              "Providencie a instalação da versão completa 3.3.0."_s;
    // Two ways to reach the database check: 3.3.0 differs from the installed 3.2, and without
    // Zenta.exe there is no installed version to compare. Neither case has a database, so both end
    // in the same message.
    struct Case { const char *name; bool zenta; QString version; };
    const Case cases[] = {{"another minor version", true, u"3.3.0"_s},
                          {"no Zenta.exe", false, u"3.3.0"_s}};
    for (const Case &c : cases) {
        messages.clear();
        if (c.zenta && !QFile::exists(install() + u"Zenta.exe"_s))
            installZenta();
        if (!c.zenta)
            QFile::remove(install() + u"Zenta.exe"_s);
        // The folder in quotes and without its final separator, as installers pass it.
        verifier().run({c.version, u'"' + QDir::toNativeSeparators(installDir.path()) + u'"'});
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0].first, u"Atualização do ZENTA"_s);
        EXPECT_EQ(messages[0].second, expected);
        EXPECT_EQ(contents(log(LogFiles::Blocked)), logLine(expected)) << c.name;
    }
}

TEST_F(VerifierTest, OpenAssessmentsBlockTheInstallation)
{
    installZenta();
    {
        // The inner block destroys db before the verifier opens the same file.
        auto db = createDatabase();
        db.executeCommitted(u"INSERT INTO ACOES_FISCAIS (ID_ACAO, CS_FASE, CS_ACAO) VALUES (17, '02', '00')"_s);
        db.executeCommitted(u"INSERT INTO ACOES_FISCAIS (ID_ACAO, CS_FASE, CS_ACAO) VALUES (342, '05', '00')"_s);
        for (const char *phase : {"09", "01", "00", "08"}) {
            db.executeCommitted(u"INSERT INTO ACOES_FISCAIS (ID_ACAO, CS_FASE, CS_ACAO) VALUES (%1, '%2', '00')"_s
                                    .arg(500 + QByteArray(phase).toInt()).arg(QLatin1String(phase)));
        }
        db.executeCommitted(u"INSERT INTO ACOES_FISCAIS (ID_ACAO, CS_FASE, CS_ACAO) VALUES (600, '02', '01')"_s);
        struct Row { int id, acao, torvik; const char *situacao; };
        // Only rows 1 and 3 should be reported. Row 1 belongs to action 17 with phase 02, kind 00
        // and situation 1, and meets every condition. Each of the other rows has one value that
        // excludes it, so a dropped condition shows up as an extra line in the message.
        const Row rows[] = {
            {1, 17, 123456789, "1"},
            {2, 17, 111111111, "0"},  // situation 0
            {3, 342, 987654321, "2"},
            {4, 342, 222222222, "3"}, // situation 3
            {5, 509, 333333333, "1"}, // phase 09
            {6, 501, 444444444, "1"}, // phase 01
            {7, 500, 555555555, "1"}, // phase 00
            {8, 508, 666666666, "1"}, // phase 08
            {9, 600, 777777777, "1"}, // another kind of action
        };
        for (const Row &r : rows) {
            db.executeCommitted(u"INSERT INTO APURACOES (ID_APURACAO, ID_ACAO, TORVIK, CS_SITUACAO) "
                                 "VALUES (?, ?, ?, ?)"_s,
                                {r.id, r.acao, r.torvik, QString::fromLatin1(r.situacao)});
        }
    }
    verifier().run({u"4.0.0"_s, install()});

    const QString expected = u"Para a instalação da nova versão é necessário reabrir as seguintes apurações parciais:\r\n\r\n"
        "\r\n    - PF: 17  Apuração: 12.345.678-9"
        "\r\n    - PF: 342  Apuração: 98.765.432-1"_s;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, u"Atualização do ZENTA"_s);
    EXPECT_EQ(messages[0].second, expected);
    EXPECT_EQ(contents(log(LogFiles::Blocked)), logLine(expected));
}

TEST_F(VerifierTest, NoOpenAssessmentOrAnUnreadableDatabaseBlocksNothing)
{
    installZenta();
    {
        auto db = createDatabase();
        db.executeCommitted(u"INSERT INTO ACOES_FISCAIS (ID_ACAO, CS_FASE, CS_ACAO) VALUES (1, '09', '00')"_s);
        db.executeCommitted(u"INSERT INTO APURACOES VALUES (1, 1, 123456789, '1')"_s);
    }
    verifier().run({u"3.3.0"_s, install()});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(log(LogFiles::Blocked)));

    // Not a database at all: the error is passed over.
    QFile::remove(ZentaDatabase::fileIn(install()));
    // The file has to exist, since a missing database blocks the installation; one that cannot be
    // opened does not.
    QFile junk(ZentaDatabase::fileIn(install()));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    verifier().run({u"3.3.0"_s, install()});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(log(LogFiles::Blocked)));
}
