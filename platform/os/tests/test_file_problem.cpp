/*
 * Checks describeFileProblem() on real paths in a temporary folder and on a read-only file system
 * mounted for the test.
 */
#include "vireo/os/FileProblem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace Qt::StringLiterals;
using vireo::os::describeFileProblem;
using vireo::os::FileAccess;

TEST(FileProblem, NamesWhatIsWrongWithThePathInPortuguese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // Serves twice: as a readable file and, in "/cep.txt/c.bks", as a parent that is not a folder.
    QFile existing(d + u"/cep.txt"_s);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString sys = u"system text"_s;
    const struct {
        QString path;
        FileAccess access;
        QString expected;
    } cases[] = {
        {d + u"/nao.txt"_s, FileAccess::Read, u"o arquivo não existe"_s},
        {d, FileAccess::Read, u"é uma pasta, não um arquivo"_s},
        {d, FileAccess::Write, u"é uma pasta, não um arquivo"_s},
        {d + u"/falta/c.bks"_s, FileAccess::Write, u"a pasta %1/falta não existe"_s.arg(d)},
        {d + u"/cep.txt/c.bks"_s, FileAccess::Write, u"%1/cep.txt não é uma pasta"_s.arg(d)},
        // Nothing to see on the path: the system's words stand.
        {d + u"/cep.txt"_s, FileAccess::Read, sys},
        {d + u"/novo.txt"_s, FileAccess::Write, sys},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describeFileProblem(c.path, c.access, sys), c.expected) << c.path.toStdString();
}

TEST(FileProblem, AReadOnlyDiskIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ro = dir.path() + u"/ro"_s;
    ASSERT_TRUE(QDir().mkpath(ro));
    // Mounting needs privileges the test may not have, so a refusal skips the test instead of
    // failing it.
    if (::mount("tmpfs", QFile::encodeName(ro).constData(), "tmpfs", MS_RDONLY, "size=4k") != 0)
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    // Declared after dir and so destroyed before it: the file system is detached before
    // QTemporaryDir removes the folder, also when a check fails.
    struct Unmount
    {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{ro};
    // The file need not exist: the disk is found through its folder, and that phrase must win over
    // the system text and over the one about permissions.
    EXPECT_EQ(describeFileProblem(ro + u"/c.bks"_s, FileAccess::Write, u"Read-only file system"_s),
              u"a pasta %1 está num disco somente para leitura"_s.arg(ro));
}
