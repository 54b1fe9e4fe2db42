/*
 * Checks where a user's grid layout is kept and how it is reset. NomeSeguro encodes a login as a
 * file name, Caminho chooses between the program folder and the user's configuration folder, and
 * RestauraPadrao clears the layout in the file at a given path. The cases compare exact strings,
 * and real files are made only in temporary folders.
 */
#include "vireo/registration/ArquivoLayout.h"

#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vireo::registration::ArquivoLayout;

namespace {

TEST(ArquivoLayout, NameKeepsPlainCharactersAndEncodesTheRest)
{
    EXPECT_EQ(ArquivoLayout::NomeSeguro(u"ADMIN"_s), u"ADMIN"_s);
    EXPECT_EQ(ArquivoLayout::NomeSeguro(u"ana_b-2"_s), u"ana_b-2"_s);
    // Each dot becomes %2E and the slash %2F, so the result is one plain name with no path step in
    // it.
    EXPECT_EQ(ArquivoLayout::NomeSeguro(u"../x"_s), u"%2E%2E%2Fx"_s);
    EXPECT_EQ(ArquivoLayout::NomeSeguro(u"a\\b:c"_s), u"a%5Cb%3Ac"_s);
    // Ã is the two bytes C3 83 in UTF-8, and each byte is encoded by itself.
    EXPECT_EQ(ArquivoLayout::NomeSeguro(u"JOÃO"_s), u"JO%C3%83O"_s);
    EXPECT_EQ(ArquivoLayout::NomeSeguro(QString()), u"_"_s);
    // Two logins never share a file.
    EXPECT_NE(ArquivoLayout::NomeSeguro(u"a b"_s), ArquivoLayout::NomeSeguro(u"a%20b"_s));
}

TEST(ArquivoLayout, PlaceOfTheFile)
{
    const QString prog = QDir::cleanPath(u"/opt/vireo"_s);
    // The third argument states whether the program folder takes files, so /opt/vireo need not
    // exist here.
    EXPECT_EQ(ArquivoLayout::Caminho(u"ANA"_s, prog, true, u"/home/ana/.config/vireo"_s), prog + u"/ANA.ini"_s);
    EXPECT_EQ(ArquivoLayout::Caminho(u"ANA"_s, prog, false, u"/home/ana/.config/vireo"_s),
              u"/home/ana/.config/vireo/ANA.ini"_s);
    // The program's settings file is never a layout file.
    EXPECT_TRUE(ArquivoLayout::Caminho(u"vireo"_s, prog, true, QString()).isEmpty());
    // The reserved name is matched without regard to case.
    EXPECT_TRUE(ArquivoLayout::Caminho(u"VIREO"_s, prog, true, QString()).isEmpty());
    // A real folder: writable here.
    vireo::test::TempDir dir;
    EXPECT_EQ(ArquivoLayout::Caminho(u"ANA"_s, dir.path()), QDir(dir.path()).filePath(u"ANA.ini"_s));
    // A program folder that cannot take a file (here: a file, not a folder): the user's own.
    QFile naoPasta(dir.file(u"programa"_s));
    ASSERT_TRUE(naoPasta.open(QIODevice::WriteOnly));
    naoPasta.close();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // With two arguments Caminho finds out both the writability and the configuration folder
    // itself.
    EXPECT_EQ(ArquivoLayout::Caminho(u"ANA"_s, naoPasta.fileName()), QDir(config).filePath(u"ANA.ini"_s));
}

TEST(ArquivoLayout, RestoringRemovesOnlyTheGridSection)
{
    vireo::test::TempDir dir;
    const QString path = dir.file(u"ANA.ini"_s);
    const vireo::os::IniFile ini(path);
    ini.writeString(u"GRID"_s, u"Columns"_s, u"NM_OBRA,ID_ALVARA"_s);
    ini.writeString(u"OUTRA"_s, u"Chave"_s, u"valor"_s);
    ArquivoLayout::RestauraPadrao(path);
    EXPECT_FALSE(ini.sectionExists(u"GRID"_s));
    EXPECT_EQ(ini.readString(u"OUTRA"_s, u"Chave"_s), u"valor"_s);
    ArquivoLayout::RestauraPadrao(dir.file(u"nenhum.ini"_s)); // no file: nothing to do
    EXPECT_FALSE(QFile::exists(dir.file(u"nenhum.ini"_s)));
}

} // namespace
