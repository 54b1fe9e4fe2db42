#include "vireo/backup/Bkprestunit.h"
#include "vireo/domain/Paths.h"
#include "vireo/test/TestDatabase.h"

#include "qor/BackupFile.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace B = vireo::backup::Bkprestunit;

namespace {

void grava(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

QString log()
{
    QFile f(B::NomeLog());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

struct LimpaLog
{
    ~LimpaLog() { QFile::remove(B::NomeLog()); }
};

} // namespace

TEST(Bkprestunit, PacksAndRestoresWithAOneLineLog)
{
    LimpaLog limpa;
    EXPECT_EQ(B::NomeLog(), vireo::domain::VireoLib::AppPath() + u"RstLog.txt"_s);
    vireo::test::TempDir dir;
    grava(dir.file(u"a.txt"_s), "primeiro");
    grava(dir.file(u"b.txt"_s), "segundo");
    grava(dir.file(u"lista.txt"_s), (dir.file(u"a.txt"_s) + u"\n"_s + dir.file(u"*.txt"_s) + u"\n/nao/existe.txt\n"_s).toUtf8());

    qor::TBackupFile bf;
    const QString arquivo = dir.file(u"lote.bks"_s);
    EXPECT_EQ(B::DoBackup(bf, u"@"_s + dir.file(u"lista.txt"_s), arquivo, u"Lote noturno"_s), QString());
    EXPECT_EQ(log(), u"Lote noturno"_s);
    EXPECT_EQ(bf.MaxSize(), 0);
    QStringList lista;
    EXPECT_EQ(qor::TBackupFile().GetArchiveTitle(arquivo, &lista), u"Lote noturno"_s);
    EXPECT_EQ(lista.size(), 3); // a.txt, b.txt and the list itself, each once

    vireo::test::TempDir destino;
    qor::TBackupFile rf;
    EXPECT_EQ(B::DoRestore(rf, arquivo, destino.path()), QString());
    EXPECT_EQ(log(), u"Lote noturno"_s);
    EXPECT_TRUE(QFileInfo::exists(destino.file(u"b.txt"_s)));

    // A damaged archive: the failure, and "ERRO" in the log.
    grava(dir.file(u"ruim.bks"_s), QByteArray("\x05\x00\x00\x00titul", 9));
    EXPECT_FALSE(B::DoRestore(rf, dir.file(u"ruim.bks"_s), destino.path()).isEmpty());
    EXPECT_EQ(log(), u"ERRO"_s);
}

TEST(Bkprestunit, RefusesBadArgumentsWithTheirTexts)
{
    LimpaLog limpa;
    vireo::test::TempDir dir;
    grava(dir.file(u"a.txt"_s), "x");
    grava(dir.file(u"vazia.txt"_s), "/nao/existe\n");
    qor::TBackupFile bf;
    struct Case
    {
        QString resultado;
        QString esperado;
    };
    const Case cases[] = {
        {B::DoBackup(bf, dir.file(u"falta.txt"_s), dir.file(u"x.bks"_s), {}), u"Arquivo de origem não encontrado."_s},
        {B::DoBackup(bf, dir.file(u"a.txt"_s), dir.file(u"nao/x.bks"_s), {}), u"Diretório de destino não encontrado."_s},
        {B::DoBackup(bf, u"@"_s + dir.file(u"vazia.txt"_s), dir.file(u"x.bks"_s), {}),
         u"Nenhum arquivo gerado.\rVerifique os parâmetros."_s},
        {B::DoRestore(bf, u"@"_s + dir.file(u"a.txt"_s), dir.path()), u"Nome do arquivo de origem inválido."_s},
        {B::DoRestore(bf, dir.file(u"falta.bks"_s), dir.path()), u"Arquivo de origem não encontrado."_s},
        {B::DoRestore(bf, dir.file(u"a.txt"_s), u"a:\\dados"_s), u"Disco destino inválido."_s},
        {B::DoRestore(bf, dir.file(u"a.txt"_s), dir.file(u"nao"_s)), u"Diretório de destino não encontrado."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.resultado, c.esperado);
    EXPECT_FALSE(B::TipoFloppy(dir.file(u"a.txt"_s)));
}
