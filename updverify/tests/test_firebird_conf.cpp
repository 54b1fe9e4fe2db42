/*
 * Checks the edit that sets ExternalFileAccess to Full in firebird.conf, from bytes in memory up
 * to a whole run of the verifier. The text edit is tried on byte arrays, the search for the file
 * on temporary folders, the rewrite on real files, and UpdVerifier in mode FB on a path supplied
 * by its environment. Each test that needs files makes its own TempDirs, so the tests share no
 * state and can run in any order.
 */
#include "FirebirdConfig.h"
#include "UpdVerifier.h"

#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::updverify::FirebirdConfig;
using vireo::test::TempDir;

namespace {

// WriteOnly truncates, so a second call replaces the file. ASSERT_TRUE needs a function returning
// void and leaves only put, so after a failure the calling test goes on.
void put(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FirebirdConf, FirstCommentedOrNotFullLineBecomesFull)
{
    // nullopt means that there is nothing to change, which is not the same as a result equal to
    // the input.
    struct Case { const char *name; QByteArray before; std::optional<QByteArray> after; };
    const Case cases[] = {
        {"commented default",
         "#RemoteServicePort = 3050\n#ExternalFileAccess = None\n#UdfAccess = None\n",
         QByteArray("#RemoteServicePort = 3050\nExternalFileAccess = Full\n#UdfAccess = None\n")},
        {"active other value", "ExternalFileAccess = Restrict C:\\dados\n",
         QByteArray("ExternalFileAccess = Full\n")},
        {"already full", "ExternalFileAccess = Full\n#UdfAccess = None\n", std::nullopt},
        {"full is passed over, a later comment is not",
         "ExternalFileAccess = FULL\n#ExternalFileAccess = None\n",
         QByteArray("ExternalFileAccess = FULL\nExternalFileAccess = Full\n")},
        {"only the first line changes",
         "#ExternalFileAccess = None\n#ExternalFileAccess = Restrict\n",
         QByteArray("ExternalFileAccess = Full\n#ExternalFileAccess = Restrict\n")},
        {"commented full counts as commented", "#ExternalFileAccess = Full\n", QByteArray("ExternalFileAccess = Full\n")},
        {"upper case setting", "EXTERNALFILEACCESS = NONE\n", QByteArray("ExternalFileAccess = Full\n")},
        {"without the blank before = it is not the line", "ExternalFileAccess=None\n", std::nullopt},
        {"line ends kept", "a\r\n#ExternalFileAccess = None\r\nb\r\n", QByteArray("a\r\nExternalFileAccess = Full\r\nb\r\n")},
        {"last line without a line end", "a\n#ExternalFileAccess = None", QByteArray("a\nExternalFileAccess = Full")},
        {"no such line", "#UdfAccess = None\n", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirebirdConfig::withFullExternalFileAccess(c.before), c.after) << c.name;
}

TEST(FirebirdConf, FoundThroughTheVariableThenTheStandardFolders)
{
    TempDir variable, first, second;
    const QStringList dirs = {first.path(), second.path()};
    EXPECT_EQ(FirebirdConfig::find(QString(), dirs), QString());

    put(second.file(u"firebird.conf"_s), "#\n");
    EXPECT_EQ(FirebirdConfig::find(variable.path(), dirs),
              QDir::toNativeSeparators(second.path()) + QDir::separator() + u"firebird.conf"_s)
        << "a variable without the file falls through";

    put(variable.file(u"firebird.conf"_s), "#\n");
    // Both files exist now, so this shows that the variable's folder comes before the list.
    EXPECT_EQ(FirebirdConfig::find(variable.path(), dirs),
              variable.path() + QDir::separator() + u"firebird.conf"_s);

    EXPECT_TRUE(FirebirdConfig::standardDirectories().contains(u"/etc/firebird/3.0/"_s));
}

TEST(FirebirdConf, FileIsRewrittenOnlyWhenALineNeedsIt)
{
    TempDir dir;
    const QString conf = dir.file(u"firebird.conf"_s);
    put(conf, "DefaultDbCachePages = 2048\n#ExternalFileAccess = None\n");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(conf, mode));

    EXPECT_TRUE(FirebirdConfig::enableFullExternalFileAccess(conf));
    EXPECT_EQ(contents(conf), QByteArray("DefaultDbCachePages = 2048\nExternalFileAccess = Full\n"));
    // Qt also reports the current user's rights, in the 0x0700 bits. The mask 0x7077 drops them
    // and leaves owner, group and others to compare with the mode set above.
    EXPECT_EQ(QFile::permissions(conf) & 0x7077, mode);

    // After the first call the line already reads Full, so there is nothing to write. A missing
    // file gives false too, not an exception.
    EXPECT_FALSE(FirebirdConfig::enableFullExternalFileAccess(conf));
    EXPECT_FALSE(FirebirdConfig::enableFullExternalFileAccess(dir.file(u"falta.conf"_s)));
}

#ifndef Q_OS_WIN
TEST(FirebirdConf, ALinkedFileIsEditedWhereItLies)
{
    TempDir etc, lib;
    put(etc.file(u"firebird.conf"_s), "#ExternalFileAccess = None\n");
    // The link in lib points to the file in etc. Putting a new file at the link's path would turn
    // the link into a plain file and leave the one in etc unedited; the two checks after the call
    // would catch that.
    ASSERT_TRUE(QFile::link(etc.file(u"firebird.conf"_s), lib.file(u"firebird.conf"_s)));

    EXPECT_TRUE(FirebirdConfig::enableFullExternalFileAccess(lib.file(u"firebird.conf"_s)));
    EXPECT_TRUE(QFileInfo(lib.file(u"firebird.conf"_s)).isSymLink());
    EXPECT_EQ(contents(etc.file(u"firebird.conf"_s)), QByteArray("ExternalFileAccess = Full\n"));
}
#endif

TEST(FirebirdConf, ModeFbConfiguresTheInstalledFirebird)
{
    TempDir program, firebird;
    const QString conf = firebird.file(u"firebird.conf"_s);
    put(conf, "#ExternalFileAccess = None\n");

    vireo::updverify::UpdVerifier::Environment env;
    env.programDir = QDir::toNativeSeparators(program.path()) + QDir::separator();
    // A running guardian is reported on purpose: a process check would log it, so the missing log
    // at the end shows that FB skips that check.
    env.processNames = [] { return QStringList{u"fbguard.exe"_s}; };
    env.firebirdConfig = [&] { return conf; };
    vireo::updverify::UpdVerifier(std::move(env)).run({u"FB"_s, u"C:\\ZENTA"_s});

    EXPECT_EQ(contents(conf), QByteArray("ExternalFileAccess = Full\n"));
    EXPECT_FALSE(QFile::exists(program.file(u"InstFB.Log"_s))) << "FB runs no process check";
}
