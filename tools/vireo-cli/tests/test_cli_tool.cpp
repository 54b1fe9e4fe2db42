// What the tool says when it is asked for its version, used wrongly, or given a file that is
// not what the command expects.
#include "CliRun.h"

#include "vireo/test/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Replaces what the path held before. The file is closed on return, so the tool sees the full
// contents; a failed open ends only this helper, not the calling test.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(CliTool, TellsItsOwnVersion)
{
    const CliRun v = cli({u"--version"_s});
    EXPECT_EQ(v.exitCode, 0);
    // Anchored at both ends: the output is the name, four numbers joined by dots and a line break,
    // nothing more. The captured number is compared with the version block below.
    const QRegularExpressionMatch m = QRegularExpression(u"^vireo-cli (\\d+\\.\\d+\\.\\d+\\.\\d+)\n$"_s).match(v.out);
    ASSERT_TRUE(m.hasMatch()) << v.out.toStdString();

    // Its own version block, with the file's date in the program's format.
    const CliRun block = cli({u"versao-arquivo"_s, QString::fromUtf8(VIREO_CLI_EXE)});
    ASSERT_EQ(block.exitCode, 0) << block.err.toStdString();
    EXPECT_TRUE(block.out.contains(QRegularExpression(u"FileVersion +"_s + QRegularExpression::escape(m.captured(1)))))
        << block.out.toStdString();
    EXPECT_TRUE(block.out.contains(u"OriginalFileName  vireo-cli"_s)) << block.out.toStdString();
    // Only the shape of the date and time is checked, as the value changes with each build.
    EXPECT_TRUE(block.out.contains(QRegularExpression(u"FileAge +\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\n"_s)))
        << block.out.toStdString();
}

TEST(CliTool, AUsageErrorIsOneLineThatPointsToTheHelp)
{
    const QStringList cases[] = {
        {u"info-banco"_s},
        {u"criar-banco"_s, u"x.idb"_s, u"--admin"_s, u"ADMIN"_s, u"--desconhecida"_s},
        {u"arquivo"_s, u"esvaziar"_s, u"x.bks"_s},
    };
    // The single line break must be the one that ends the message, and the hint names the first
    // argument: info-banco alone ends in "(use vireo-cli info-banco --help)". For arquivo esvaziar
    // the hint names arquivo, not the subcommand.
    for (const QStringList &args : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(u" (use vireo-cli "_s + args.front() + u" --help)\n"_s)) << r.err.toStdString();
    }
    // With no known command to point to, the hint is the general help.
    const CliRun unknown = cli({u"comando-que-nao-existe"_s});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, u"Comando desconhecido: comando-que-nao-existe (use vireo-cli --help)\n"_s);
}

TEST(CliTool, AnEngineErrorIsTranslatedWithTheEngineTextBelow)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"nao-e-banco.idb"_s);
    write(file, QByteArray(8192, 'x'));
    const CliRun r = cli({u"info-banco"_s, file});
    EXPECT_EQ(r.exitCode, 1);
    // Trimming drops the final line break, so the last element is a real line. At least two are
    // needed: the program's message first, the engine's last.
    const QStringList lines = r.err.trimmed().split(u'\n');
    ASSERT_GE(lines.size(), 2) << r.err.toStdString();
    // The engine speaks English; its words come after the program's own.
    EXPECT_FALSE(lines.front().contains(u"database"_s)) << r.err.toStdString();
    EXPECT_TRUE(lines.back().contains(u"database"_s)) << r.err.toStdString();
}

TEST(CliTool, ArchivesRefuseWhatIsNotThere)
{
    vireo::test::TempDir dir;
    const QString notAnArchive = dir.file(u"texto.bks"_s);
    // The second entry has zero bytes in it, so its length of 17 is passed explicitly; without it
    // the array would stop at the first zero. Latin-1 maps each byte to one character and back, so
    // the file gets the same bytes.
    const QStringList contents[] = {
        {u"uma linha de texto qualquer\n"_s},
        {QString::fromLatin1(QByteArray("\x01\x00\x00\x00$\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00", 17))},
    };
    for (const QStringList &c : contents) {
        write(notAnArchive, c.front().toLatin1());
        const CliRun r = cli({u"arquivo"_s, u"titulo"_s, notAnArchive});
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(u"não é um arquivo de cópia"_s)) << r.err.toStdString();
        // Nothing that looks like a title may be printed before the refusal.
        EXPECT_FALSE(r.out.contains(u"Título"_s));
    }

    // Patterns that match nothing write no archive.
    const QString archive = dir.file(u"copia.bks"_s);
    const CliRun none = cli({u"arquivo"_s, u"empacotar"_s, archive, dir.file(u"*.nada"_s)});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(u"Nenhum arquivo corresponde"_s)) << none.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(archive));

    // The counterpart of the failed call: with a matching file the same archive path works, and
    // the title given while packing is read back.
    write(dir.file(u"dados.txt"_s), "conteúdo");
    const CliRun made = cli({u"arquivo"_s, u"empacotar"_s, archive, dir.file(u"*.txt"_s), u"--titulo"_s, u"Teste"_s});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CliRun title = cli({u"arquivo"_s, u"titulo"_s, archive});
    EXPECT_EQ(title.exitCode, 0) << title.err.toStdString();
    EXPECT_TRUE(title.out.startsWith(u"Título: Teste\n"_s)) << title.out.toStdString();
}
