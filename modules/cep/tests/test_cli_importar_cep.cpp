// vireo-cli importar-cep, run as the separate program it is.
#include "CepFixture.h"

#include "vireo/test/CliProgram.h"

#include <QDate>

using namespace vireo::cep::test;
using namespace Qt::StringLiterals;

namespace {

using Saida = vireo::test::CliOutput;

// Drives the importer from outside: a run is judged by its exit code, its two output streams and
// what it leaves in the database.
class CliImportarCep : public CepDatabase
{
protected:
    // Puts the subcommand in front of the arguments, so the tests list only what follows it on the
    // command line.
    Saida executa(const QStringList &args) { return vireo::test::runCliDetached(db, QStringList{u"importar-cep"_s} + args); }
    int total() { return db.scalar(u"SELECT COUNT(*) FROM TAB_CEP"_s).toInt(); }
};

} // namespace

TEST_F(CliImportarCep, ABadLineIsNamedAndNothingIsWrittenUnlessIgnored)
{
    const QString cep = arquivo(u"cep.txt"_s, "NU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF\n"
                                              "84010000;RUA;A;CENTRO;PR;41199;\n"
                                              "84010010;RUA;B;CENTRO;PX;41199;\n"
                                              "84010020;RUA;C;CENTRO;PR;41199;\n");
    const QString muni = arquivo(u"muni.txt"_s, "411990;PONTA GROSSA\n");

    // Even with --substituir the fixture's rows must survive: the count afterwards is still
    // linhas().size(), so the old rows are not lost when the file is refused.
    Saida s = executa({params.serverName, cep, u"--substituir"_s, u"--municipios"_s, muni});
    EXPECT_EQ(s.codigo, 1) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(u"cep.txt, linha 3: UF desconhecida: PX\n"_s)) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(u"Nada foi gravado: 1 linha(s) com erro."_s)) << s.err.toStdString();
    EXPECT_EQ(total(), int(linhas().size()));

    // The same file now loads its two good records. As this is a replace, the total is exactly 2
    // and not the fixture's rows plus 2.
    s = executa({params.serverName, cep, u"--substituir"_s, u"--ignorar-erros"_s, u"--municipios"_s, muni});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith(u"2 CEP(s) e 1 município(s) gravados (arquivo em UTF-8)"_s)) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(u"1 linha(s) com erro ignorada(s)."_s));
    EXPECT_TRUE(s.out.contains(u"Tabela CEP atualizada em: "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s)));
    EXPECT_EQ(total(), 2);
    EXPECT_EQ(dtAtuCep(), QDate::currentDate().toString(u"dd/MM/yyyy"_s));
}

TEST_F(CliImportarCep, HelpShowsTheLayoutAndAMissingFileFails)
{
    Saida s = executa({u"--help"_s});
    EXPECT_EQ(s.codigo, 0);
    EXPECT_TRUE(s.out.contains(u"NU_CEP;ID_TIPO_LOGR;TE_DESCRICAO_CEP;NM_BAIRRO;SG_UF;ID_MUNI_PREV;ID_PAF"_s));
    EXPECT_TRUE(s.out.contains(u"[TAB_MUNI]"_s));

    s = executa({params.serverName, dir.file(u"falta.txt"_s)});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.startsWith(u"Não foi possível ler o arquivo "_s)) << s.err.toStdString();
    EXPECT_TRUE(s.err.contains(u": o arquivo não existe."_s)) << s.err.toStdString();
    // A folder passed as the file has its own message, distinct from that of a missing file.
    s = executa({params.serverName, dir.path()});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(u": é uma pasta, não um arquivo."_s)) << s.err.toStdString();
    // Only bad lines: each is named, then the summary, with or without --ignorar-erros.
    const QString lixo = arquivo(u"lixo.bin"_s, QByteArray("\x00\x01lixo\xff\xfe\n", 9));
    // The content starts with a zero byte, hence the explicit length of 9 when it was built. The
    // whole error text is compared, so any extra message would fail the test too.
    for (const QStringList &extra : {QStringList{}, QStringList{u"--ignorar-erros"_s}}) {
        s = executa(QStringList{params.serverName, lixo} + extra);
        EXPECT_EQ(s.codigo, 1);
        EXPECT_EQ(s.err, u"lixo.bin, linha 1: esperados 7 campos separados por \";\", encontrados 1\n"
                         "Nenhuma linha do arquivo pôde ser aproveitada: nada foi gravado.\n"_s);
    }
    // Leaving out the file argument gives exit code 2, while a run that fails on its input gives
    // 1.
    s = executa({params.serverName});
    EXPECT_EQ(s.codigo, 2);
}
