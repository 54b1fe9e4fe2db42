/*
 * Checks the HTML manual in VIREO_MANUAL_DIR against the program it describes. The marker list is
 * compared with the catalogue read from a newly created database, and the command page with the
 * help text the command-line tool prints when run. The helpers reduce both sides to lists of names
 * taken out by regular expressions, so the tests depend on the exact markup of the pages and the
 * layout of the help. The last test looks at the manual alone and follows its links.
 */
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/Marcadores.h"
#include "vireo/test/CliProgram.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

QString manualDir() { return QStringLiteral(VIREO_MANUAL_DIR); }

// A page that cannot be opened comes back as a null string, so callers see it as a page without
// content.
QString page(const QString &name)
{
    QFile f(manualDir() + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Keeps group 1 of each match, in text order and with duplicates, so a pattern must put the wanted
// name in its first capturing group.
QStringList captures(const QString &text, const QString &pattern)
{
    QStringList found;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

} // namespace

// The manual's list is the one the configuration shows: every marker of the catalogue, in its
// order, and nothing else.
TEST(Manual, ListsEveryMarkerOfTheCatalogue)
{
    vireo::test::TempDir dir;
    db::Database db = domain::CriaBanco(vireo::test::newDatabaseParams(dir), u"ADMIN"_s, u"segredo"_s);
    QStringList catalogue;
    for (const domain::Marcadores::Marcador &m : domain::Marcadores::lista(db))
        catalogue << m.nome;
    db.detach();
    // Without this floor, an empty catalogue would equal the empty list taken from an unreadable
    // page.
    ASSERT_GT(catalogue.size(), 100);

    const QStringList listed = captures(page(u"cadastro.html"_s), uR"(<tr><td><code>&lt;#([A-Z_]+)&gt;</code></td>)"_s);
    EXPECT_EQ(listed, catalogue);
}

TEST(Manual, DescribesEveryCommandOfTheTool)
{
    const vireo::test::CliOutput help = vireo::test::runCli({u"--help"_s});
    ASSERT_EQ(help.codigo, 0) << help.err.toStdString();
    const QString list = help.out.section(u"Comandos:"_s, 1);
    // Exactly two spaces must precede the name: a line indented further has a third space where a
    // letter is required, so it is passed over.
    const QStringList commands = captures(list, uR"((?:^|\n)  ([a-z][a-z-]+))"_s);
    ASSERT_GE(commands.size(), 10) << help.out.toStdString();
    const QString cli = page(u"linha-de-comando.html"_s);
    for (const QString &command : commands)
        EXPECT_TRUE(cli.contains(u"id=\""_s + command + u'"')) << command.toStdString();
}

// Each command's usage in the manual names the options of its help: none the tool does not
// know, and every one of the help's usage lines except the server login options, which the
// manual describes once for all commands.
TEST(Manual, CommandUsageNamesTheOptionsOfTheHelp)
{
    const QString cli = page(u"linha-de-comando.html"_s);
    const QSet<QString> login{u"--usuario"_s, u"--senha-stdin"_s, u"--configuracao"_s};
    const QString optionPattern = uR"((--[a-z][a-z-]*))"_s;
    for (const QString &command : captures(cli, uR"x(<h3 id="([a-z-]+)")x"_s)) {
        SCOPED_TRACE(command.toStdString());
        const vireo::test::CliOutput help = vireo::test::runCli({command, u"--help"_s});
        ASSERT_EQ(help.codigo, 0) << help.err.toStdString();
        // The command's section runs from its own heading to the next h3, or to the end of the
        // page for the last command.
        const QString section = cli.section(u"<h3 id=\""_s + command + u'"', 1).section(u"<h3"_s, 0, 0);
        const QString usage = section.section(u"<pre>"_s, 1).section(u"</pre>"_s, 0, 0);
        ASSERT_FALSE(usage.isEmpty());
        const QStringList inManual = captures(usage, optionPattern);
        for (const QString &option : inManual)
            EXPECT_TRUE(help.out.contains(option)) << option.toStdString();
        // The usage is the part of the help before its first blank line; options named only
        // further down are not required in the manual.
        const QString helpUsage = help.out.section(u"\n\n"_s, 0, 0);
        for (const QString &option : captures(helpUsage, optionPattern)) {
            if (!login.contains(option)) {
                EXPECT_TRUE(inManual.contains(option)) << option.toStdString();
            }
        }
    }
}

TEST(Manual, LinksReachPagesAndSectionsThatExist)
{
    const QStringList pages = QDir(manualDir()).entryList({u"*.html"_s}, QDir::Files);
    // An empty or wrong directory would otherwise leave the loop with nothing to check.
    ASSERT_TRUE(pages.contains(u"index.html"_s));
    ASSERT_TRUE(QFileInfo::exists(manualDir() + u"/estilo.css"_s));
    for (const QString &name : pages) {
        const QString text = page(name);
        EXPECT_TRUE(text.contains(u"<html lang=\"pt-BR\">"_s)) << name.toStdString();
        EXPECT_TRUE(text.contains(u"href=\"estilo.css\""_s)) << name.toStdString();
        for (const QString &link : captures(text, uR"x(href="([^"]+)")x"_s)) {
            SCOPED_TRACE(name.toStdString() + " -> " + link.toStdString());
            ASSERT_FALSE(link.contains(u"://"_s)) << "the manual works without a network";
            // "#x" has no file part and points into the current page, while "a.html#x" gives
            // target "a.html" and anchor "x".
            const QString target = link.section(u'#', 0, 0).isEmpty() ? name : link.section(u'#', 0, 0);
            ASSERT_TRUE(QFileInfo::exists(manualDir() + u'/' + target));
            const QString anchor = link.section(u'#', 1);
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(page(target).contains(u"id=\""_s + anchor + u'"'));
            }
        }
    }
}
