// Handing the file to the transmitter: a stand-in "VireoNet.exe" records its command line.
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/Paths.h"
#include "vireo/export/TExportacao.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vireo::exportacao;
using namespace vireo::domain;
using namespace Qt::StringLiterals;

namespace {

class Transmissor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A program folder with blanks in its name, as "Program Files" has.
        app = dir.file(u"pasta do programa"_s);
        ASSERT_TRUE(QDir().mkpath(app + u"/VireoNet"_s));
        VireoLib::setAppPathOverride(app);
    }
    void TearDown() override { VireoLib::setAppPathOverride({}); }

    // The stand-in takes its time before it writes down its arguments, so that a caller that
    // did not wait would find nothing.
    void instala()
    {
        const QString exe = app + u"/VireoNet/VireoNet.exe"_s;
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nsleep 0.3\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/argumentos.txt\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString argumentos()
    {
        QFile f(app + u"/VireoNet/argumentos.txt"_s);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    vireo::test::TempDir dir;
    QString app;
    int dialogos = 0;
    // The user, asked where the transmitter is, cancels.
    VireoLib::FileChooser escolha = [this](const VireoLib::OpenFileRequest &) {
        ++dialogos;
        return std::optional<QString>();
    };
};

} // namespace

TEST_F(Transmissor, StartsVireoNetWithTheQuotedPathAndWaitsForIt)
{
    instala();
    const QString arquivo = dir.file(u"saída de março/12345678000199.20260401093015"_s);
    QString programa;
    EXPECT_EQ(TExportacao::Transmite(arquivo, &programa, escolha), TExportacao::Transmissao::Executada);
    EXPECT_EQ(programa, QDir::toNativeSeparators(app + u"/VireoNet/VireoNet.exe"_s));
    EXPECT_EQ(argumentos(), u"1\n"_s + arquivo + u"\n"_s);
    EXPECT_EQ(dialogos, 0);
}

TEST_F(Transmissor, MissingProgramStartsNothing)
{
    QString programa;
    EXPECT_EQ(TExportacao::Transmite(dir.file(u"arquivo"_s), &programa, escolha), TExportacao::Transmissao::ProgramaAusente);
    EXPECT_TRUE(programa.endsWith(u"VireoNet.exe"_s));
    EXPECT_EQ(dialogos, 1) << "the user is asked where the transmitter is";
    // Nobody to ask (the command-line tool): the same answer without a question.
    EXPECT_EQ(TExportacao::Transmite(dir.file(u"arquivo"_s)), TExportacao::Transmissao::ProgramaAusente);
    EXPECT_EQ(dialogos, 1);
}

TEST_F(Transmissor, PathWithAQuoteIsNotPassedOn)
{
    instala();
    EXPECT_EQ(TExportacao::Transmite(dir.file(u"a\" b"_s), nullptr, escolha), TExportacao::Transmissao::CaminhoRecusado);
    EXPECT_TRUE(argumentos().isEmpty());
}
