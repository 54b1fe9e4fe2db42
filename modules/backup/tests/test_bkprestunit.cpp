/*
 * Runs the batch backup and restore functions on temporary folders and compares the text they
 * return, empty on success, with the one-line log they leave. A removable medium is played by an
 * object that swaps in two process-wide hooks, one for the free bytes and one for the volume
 * prompts, and puts the former ones back when it goes. The log has one fixed path shared by the
 * tests, so those that cause one to be written remove it at the end of their scope.
 */
#include "vireo/backup/Bkprestunit.h"
#include "vireo/domain/Paths.h"
#include "vireo/test/TestDatabase.h"

#include "qor/BackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace B = vireo::backup::Bkprestunit;

namespace {

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, so the calling
// test is marked as failed but runs on.
void grava(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// A missing log and an empty one both come back as an empty string, and the trimming drops the
// line end, so tests compare with the bare text.
QString log()
{
    QFile f(B::NomeLog());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Removes the log even when an ASSERT leaves the test early, so that a later test cannot read a
// log it did not cause.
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
    // The list names a.txt directly and again through the wildcard, which also matches lista.txt.
    // The last entry matches nothing and must be skipped without failing the backup.
    grava(dir.file(u"lista.txt"_s), (dir.file(u"a.txt"_s) + u"\n"_s + dir.file(u"*.txt"_s) + u"\n/nao/existe.txt\n"_s).toUtf8());

    qor::TBackupFile bf;
    const QString arquivo = dir.file(u"lote.bks"_s);
    // The leading @ marks the source as a list of files to pack and not as the file itself.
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
    // The log must hold exactly this word, so a new run replaces the title left by the restore
    // above and does not append to it.
    EXPECT_EQ(log(), u"ERRO"_s);
}

TEST(Bkprestunit, RefusesBadArgumentsWithTheirTexts)
{
    LimpaLog limpa;
    vireo::test::TempDir dir;
    grava(dir.file(u"a.txt"_s), "x");
    // The list exists but its only entry does not, which leads to the "nothing generated" text and
    // not to the one for a missing source.
    grava(dir.file(u"vazia.txt"_s), "/nao/existe\n");
    qor::TBackupFile bf;
    struct Case
    {
        QString resultado;
        QString esperado;
    };
    // The calls run here, in order, while the array is filled; the loop below only compares. Each
    // case has one bad argument. In the last two a.txt is no archive, yet the destination is what
    // gets reported, so it is checked before the source is unpacked.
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

TEST(Bkprestunit, RemovableFlagIsThatOfThePartitionsDisk)
{
    // The kernel's layout: a partition's entry lies inside its disk's, and only the disk
    // carries the flag; /sys/class/block links to both.
    vireo::test::TempDir sys;
    const QDir raiz(sys.path());
    for (const char *d : {"devices/vdb/vdb1", "devices/vda/vda1", "class"})
        ASSERT_TRUE(raiz.mkpath(QString::fromLatin1(d)));
    grava(sys.file(u"devices/vdb/removable"_s), "1\n");
    grava(sys.file(u"devices/vda/removable"_s), "0\n");
    // The link takes the last part of the path: vdb/vdb1 becomes class/vdb1, pointing into
    // devices/vdb. The flag of vdb1 can therefore be found only by following the link to the
    // folder above.
    for (const char *d : {"vdb", "vda", "vdb/vdb1", "vda/vda1"})
        ASSERT_TRUE(QFile::link(sys.file(u"devices/"_s + QString::fromLatin1(d)),
                                sys.file(u"class/"_s + QString::fromLatin1(d).section(u'/', -1))));
    const QString block = sys.file(u"class"_s);
    struct Case
    {
        const char16_t *dispositivo;
        bool removivel;
    };
    // A /dev/ prefix is accepted, and an unknown device or an empty name counts as not removable.
    for (const Case &c : {Case{u"vdb", true}, Case{u"vdb1", true}, Case{u"/dev/vdb1", true}, Case{u"vda1", false},
                          Case{u"vda", false}, Case{u"sdz", false}, Case{u"", false}})
        EXPECT_EQ(B::DispositivoRemovivel(QString::fromUtf16(c.dispositivo), block), c.removivel)
            << QString::fromUtf16(c.dispositivo).toStdString();
}

namespace {

// A folder that stands in for a removable medium whose free bytes change as the user swaps
// the disks, and the questions asked in turn: those of the batch routine and the archive's
// prompts for the next volume. Every answer is OK until the one numbered cancelaNa.
class MidiaFalsa
{
public:
    // Both hooks capture this object, so it must stay in place while they are installed. The
    // free-byte list needs at least one value, or the first measurement throws.
    explicit MidiaFalsa(std::vector<qint64> livres, int cancelaNa = 0) : m_livres(std::move(livres)), m_cancela(cancelaNa)
    {
        m_antes = B::setMidiaRemovivel([this](const QString &pasta) -> std::optional<qint64> {
            if (QDir::cleanPath(pasta) != QDir::cleanPath(m_pasta.path()))
                return std::nullopt;
            // Each measurement takes the next value and the last one repeats: with 500000, 500000,
            // 1440000 the third and later calls all give 1440000.
            const qint64 v = m_livres.at(std::min(m_medidas, m_livres.size() - 1));
            ++m_medidas;
            return v;
        });
        m_hookAntes = qor::TBackupFile::setDiskPromptHook([this](const QString &, const QString &texto) { return responde(texto); });
    }
    // The former hooks return before the members are destroyed, so no installed hook is left
    // pointing at a dead object.
    ~MidiaFalsa()
    {
        B::setMidiaRemovivel(std::move(m_antes));
        qor::TBackupFile::setDiskPromptHook(std::move(m_hookAntes));
    }
    QString arquivo(const QString &nome) const { return m_pasta.file(nome); }
    QString pasta() const { return m_pasta.path(); }
    B::Pergunta pergunta()
    {
        return [this](const QString &texto) { return responde(texto); };
    }
    QStringList perguntas;

private:
    // The text is stored before the count is compared, so the first question is number 1 and a
    // cancelaNa of 0 never cancels. The batch routine and the volume prompts both come through
    // here and share one numbering.
    bool responde(const QString &texto)
    {
        perguntas << texto;
        return int(perguntas.size()) != m_cancela;
    }
    vireo::test::TempDir m_pasta;
    std::vector<qint64> m_livres;
    size_t m_medidas = 0;
    int m_cancela;
    B::MidiaRemovivel m_antes;
    qor::TBackupFile::DiskPromptHook m_hookAntes;
};

// Bytes that do not compress: three volumes of a disk's size.
QByteArray dadosDeTresDisquetes()
{
    // The fixed seed gives the same bytes in every run, which keeps the number of volumes
    // repeatable.
    QRandomGenerator gerador(15);
    QByteArray dados(3500000, Qt::Uninitialized);
    for (char &c : dados)
        c = char(gerador.bounded(256));
    return dados;
}

} // namespace

TEST(Bkprestunit, RemovableMediaAskForAFormattedDiskThenAnEmptyOneThenEachVolume)
{
    LimpaLog limpa;
    vireo::test::TempDir origem;
    const QByteArray dados = dadosDeTresDisquetes();
    grava(origem.file(u"dados.bin"_s), dados);
    // The first disk holds too little and is swapped for an empty one.
    MidiaFalsa midia({500000, 500000, 1440000});
    const QString arquivo = midia.arquivo(u"lote.bks"_s);

    qor::TBackupFile bf;
    EXPECT_EQ(B::DoBackup(bf, origem.file(u"dados.bin"_s), arquivo, u"Lote"_s, midia.pergunta()), QString());
    // With this limit two volumes hold at most 2800000 bytes and three hold 4200000, so 3500000
    // bytes that do not compress need exactly three: hence the prompts for disks 2 and 3 and no
    // lote.004.
    EXPECT_EQ(bf.MaxSize(), 1400000);
    EXPECT_EQ(midia.perguntas,
              QStringList({u"Coloque um disquete formatado no drive "_s + midia.pasta() + u'.',
                           u"Coloque um disquete formatado e vazio no drive "_s + midia.pasta() + u'.',
                           u"Por favor, insira o disquete nº 2 para continuar."_s,
                           u"Por favor, insira o disquete nº 3 para continuar."_s}));
    EXPECT_EQ(log(), u"Lote"_s);
    for (const QString &volume : {arquivo, midia.arquivo(u"lote.002"_s), midia.arquivo(u"lote.003"_s)}) {
        EXPECT_TRUE(QFileInfo::exists(volume)) << volume.toStdString();
        EXPECT_LE(QFileInfo(volume).size(), 1400000) << volume.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(midia.arquivo(u"lote.004"_s)));

    // Restoring asks for the same volumes in turn and joins the file again.
    midia.perguntas.clear();
    vireo::test::TempDir destino;
    qor::TBackupFile rf;
    // DoRestore is given no question function; its prompts reach the list through the archive's
    // hook alone.
    EXPECT_EQ(B::DoRestore(rf, arquivo, destino.path()), QString());
    EXPECT_EQ(midia.perguntas, QStringList({u"Por favor, insira o disquete nº 2 para continuar."_s,
                                            u"Por favor, insira o disquete nº 3 para continuar."_s}));
    QFile restaurado(destino.file(u"dados.bin"_s));
    ASSERT_TRUE(restaurado.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure does not print millions of bytes.
    EXPECT_TRUE(restaurado.readAll() == dados);
}

TEST(Bkprestunit, CancelOnRemovableMediaEndsTheCopyAtThatQuestion)
{
    vireo::test::TempDir origem;
    grava(origem.file(u"dados.bin"_s), dadosDeTresDisquetes());
    struct Case
    {
        int cancelaNa;
        QString resultado;
        QString log; // empty: no log written
    };
    // Questions 1 and 2 come from the batch routine, where a refusal is the user's choice and
    // leaves no log. Questions 3 and 4 are the archive's volume prompts, where a refusal counts as
    // a failed copy.
    const Case cases[] = {
        {1, u"Backup terminado pelo usuário."_s, {}},
        {2, u"Backup terminado pelo usuário."_s, {}},
        {3, u"Falha na Cópia."_s, u"ERRO"_s},
        {4, u"Falha na Cópia."_s, u"ERRO"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancelaNa);
        // Created anew in each pass: otherwise case 4 could pass on the log left by case 3.
        LimpaLog limpa;
        MidiaFalsa midia({500000, 500000, 1440000}, c.cancelaNa);
        qor::TBackupFile bf;
        const QString arquivo = midia.arquivo(u"lote.bks"_s);
        EXPECT_EQ(B::DoBackup(bf, origem.file(u"dados.bin"_s), arquivo, u"Lote"_s, midia.pergunta()), c.resultado);
        // The refused question must be the last one asked.
        EXPECT_EQ(midia.perguntas.size(), c.cancelaNa);
        EXPECT_EQ(log(), c.log);
        // The archive takes its name only once every volume is written: a cancelled set
        // leaves no volume that would read as an archive.
        EXPECT_EQ(QDir(midia.pasta()).entryList(QDir::Files), QStringList());
    }
}
