#include "BackupFixture.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/RestauracaoBanco.h"
#include "vireo/backup/TabelasBackup.h"
#include "vireo/backup/TituloBackup.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Paths.h"
#include "vireo/domain/Schema.h"

#include "qor/BackupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::backup;
using vireo::backup::test::BackupDatabase;

namespace {

// Records the questions and gives the answers set for them.
struct Respostas
{
    QMap<Pergunta, bool> respostas;
    QList<Pergunta> feitas;
    QString ultimoTexto;

    EventosBackup eventos()
    {
        EventosBackup e;
        e.pergunta = [this](Pergunta p, const QString &texto) {
            feitas << p;
            ultimoTexto = texto;
            return respostas.value(p, false);
        };
        return e;
    }
};

// Packs files (name -> bytes) into an archive, each under its bare lower-case name.
void empacota(const QString &arquivo, const QString &titulo, const QMap<QString, QByteArray> &arquivos)
{
    vireo::test::TempDir temp;
    QStringList specs;
    for (auto it = arquivos.begin(); it != arquivos.end(); ++it) {
        QFile f(temp.file(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
        specs << f.fileName();
    }
    qor::TBackupFile bf;
    bf.setSaveFileID(true);
    bf.setStoreFileNamesOnly(true);
    bf.setBackupTitle(titulo);
    ASSERT_TRUE(bf.Backup(specs, arquivo));
}

// The data files of a copy, by table.
QMap<QString, QByteArray> desempacota(const QString &arquivo)
{
    vireo::test::TempDir temp;
    qor::TBackupFile bf;
    EXPECT_TRUE(bf.Restore(arquivo, temp.path()));
    QMap<QString, QByteArray> r;
    for (const QString &nome : QDir(temp.path()).entryList(QDir::Files)) {
        QFile f(temp.file(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        r.insert(nome.toUpper(), f.readAll());
    }
    return r;
}

class CopiaRestauracao : public BackupDatabase
{
protected:
    // The five tables and the generators, as one text (a difference shows where it is).
    std::string estado(db::Database &d)
    {
        QStringList e;
        for (const QString &t : TabelasBackup::nomes())
            e << t + u":\n  "_s + linhas(d, t).join(u"\n  "_s);
        for (const QString &g : {u"SEQUENCIAL_OBRA"_s, u"VINCULO_SEQ_VINC"_s, u"GEN_SEQ_HABITESE"_s, u"GEN_ALVARA"_s, u"GEN_HABITESE"_s})
            e << g + u" = "_s + QString::number(generator(d, g));
        return e.join(u'\n').toStdString();
    }

    QString copia()
    {
        const QString arquivo = dir.file(u"copia.bks"_s);
        CopiaBanco c(db);
        const ResultadoCopia r = c.copia(arquivo);
        EXPECT_TRUE(r.sucesso) << r.detalhe.toStdString();
        return arquivo;
    }
};

} // namespace

TEST_F(CopiaRestauracao, CopiesAndRestoresTheRegisterIntoAFreshDatabase)
{
    const QString arquivo = dir.file(u"copia.bks"_s);
    CopiaBanco c(db);
    const ResultadoCopia rc = c.copia(arquivo);
    ASSERT_TRUE(rc.sucesso) << rc.detalhe.toStdString();
    EXPECT_EQ(rc.mensagem, u"Cópia gerada."_s);
    EXPECT_EQ(rc.titulo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 42, 17));
    ASSERT_EQ(rc.tabelas.size(), 5u);
    EXPECT_EQ(rc.tabelas[0].tabela, u"VINCULO"_s);
    EXPECT_EQ(rc.tabelas[0].linhas, 3);
    EXPECT_EQ(rc.tabelas[2].linhas, 3);
    EXPECT_GT(rc.bytes, 0);

    // Stored under bare lower-case names, so that the original's installations find them.
    QStringList lista;
    qor::TBackupFile bf;
    EXPECT_EQ(bf.GetArchiveTitle(arquivo, &lista), rc.titulo);
    QStringList nomes;
    for (const QString &l : lista)
        nomes << l.section(u'\t', 0, 0);
    EXPECT_EQ(nomes, (QStringList{u"vinculo.xml"_s, u"habitese.xml"_s, u"obra.xml"_s, u"responsavel.xml"_s, u"prefeitura.xml"_s}));

    db::Database novo = novoBanco(u"destino.fdb"_s);
    Respostas respostas;
    respostas.respostas[Pergunta::OutraPrefeitura] = true;
    RestauracaoBanco rest(novo, respostas.eventos());
    const ResultadoRestauracao rr = rest.restaura(arquivo);
    ASSERT_TRUE(rr.sucesso) << rr.mensagem.toStdString() << rr.detalhe.toStdString();
    EXPECT_EQ(rr.mensagem, u"Restauração completada."_s);
    // The fresh database has no city hall yet: only that question, with the masked CNPJ.
    EXPECT_EQ(respostas.feitas, QList<Pergunta>{Pergunta::OutraPrefeitura});
    EXPECT_TRUE(respostas.ultimoTexto.contains(u"CNPJ: 12.345.678/0001-99\rDepart/Sec.: Secretaria de Urbanismo\r"_s));
    for (const QString &t : TabelasBackup::nomes())
        EXPECT_EQ(linhas(novo, t), linhas(db, t)) << t.toStdString();
    EXPECT_EQ(generator(novo, u"SEQUENCIAL_OBRA"_s), 30);
    EXPECT_EQ(generator(novo, u"VINCULO_SEQ_VINC"_s), 103);
    EXPECT_EQ(generator(novo, u"GEN_SEQ_HABITESE"_s), 9);
    EXPECT_EQ(generator(novo, u"GEN_ALVARA"_s), 42);
    EXPECT_EQ(generator(novo, u"GEN_HABITESE"_s), 17);
    ASSERT_EQ(rr.tabelas.size(), 5u);
    EXPECT_EQ(rr.tabelas[0].tabela, u"PREFEITURA"_s);
    EXPECT_EQ(rr.tabelas[4].tabela, u"VINCULO"_s);
    EXPECT_EQ(rr.tabelas[4].inseridas, 3);
    EXPECT_TRUE(rr.descartes.empty());

    // The nulls, empty texts and blank CHARs came back as they were.
    const auto obra20 = novo.queryAll(u"SELECT TX_OBS, COMPL_ENDERECO, CS_TIP_OCUP_CONSTR FROM OBRA WHERE ID_OBRA = 20"_s);
    EXPECT_TRUE(obra20.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(db::isNull(obra20.at(0).at(0)));
    EXPECT_TRUE(db::isNull(obra20.at(0).at(1)));
    // The new database's indexes were built empty: their figures now follow the rows.
    EXPECT_GT(novo.scalar(u"SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_OBRA_DT_ATUALIZACAO'"_s)
                  .toDouble(),
              0.0);

    // Restoring its own copy over the same database asks nothing.
    Respostas nenhuma;
    RestauracaoBanco sobre(db, nenhuma.eventos());
    const auto antes = estado(db);
    EXPECT_TRUE(sobre.restaura(arquivo).sucesso);
    EXPECT_TRUE(nenhuma.feitas.isEmpty());
    EXPECT_EQ(estado(db), antes);
}

TEST_F(CopiaRestauracao, RestoresPacketsInThePlatformsOwnFormByColumnName)
{
    auto arquivos = desempacota(copia());
    // A work written by the platform: Windows-1252, its own field order, no NU_PAVIMENTO
    // column (a copy of an older version), a date-time without milliseconds.
    arquivos[u"OBRA.XML"_s] =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"TX_OBS\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"NM_OBRA\" fieldtype=\"string\" WIDTH=\"55\"/>"
        "<FIELD attrname=\"CS_UF\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"2\"/>"
        "<FIELD attrname=\"DT_ALVARA\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"VL_AREA_CONSTR\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"ID_OBRA\" fieldtype=\"i4\" required=\"true\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW TX_OBS=\"Observa\xE7\xE3o&#013;&#010;linha 2\" NM_OBRA=\"Galp\xE3o &amp; dep\xF3sito\" CS_UF=\"SC\" "
        "DT_ALVARA=\"20050607T08:09:10\" VL_AREA_CONSTR=\"12.5\" ID_OBRA=\"10\"/>"
        "<ROW NM_OBRA=\"Casa\" ID_OBRA=\"20\"/><ROW NM_OBRA=\"Sobrado\" ID_OBRA=\"30\"/>"
        "<ROW NM_OBRA=\"Sem n\xFAmero\"/>" // the table's trigger numbers it
        "</ROWDATA></DATAPACKET>";
    const QString arquivo = dir.file(u"plataforma.bks"_s);
    empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 1, 2), arquivos);

    Respostas r;
    const ResultadoRestauracao rr = RestauracaoBanco(db, r.eventos()).restaura(arquivo);
    ASSERT_TRUE(rr.sucesso) << rr.detalhe.toStdString();
    const auto obra = db.queryAll(u"SELECT TX_OBS, NM_OBRA, CS_UF, DT_ALVARA, VL_AREA_CONSTR, NU_PAVIMENTO FROM OBRA WHERE ID_OBRA = 10"_s);
    ASSERT_EQ(obra.size(), 1u);
    EXPECT_EQ(obra[0][0].toString(), u"Observação\r\nlinha 2"_s);
    EXPECT_EQ(obra[0][1].toString(), u"Galpão & depósito"_s);
    EXPECT_EQ(obra[0][2].toString(), u"SC"_s);
    EXPECT_EQ(obra[0][3].toDateTime(), QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)));
    EXPECT_EQ(obra[0][4].toDouble(), 12.5);
    EXPECT_TRUE(db::isNull(obra[0][5])); // the column the file lacks
    // The generator follows the largest key, the one the trigger gave too.
    const auto semNumero = db.queryAll(u"SELECT ID_OBRA FROM OBRA WHERE NM_OBRA = 'Sem número'"_s);
    ASSERT_EQ(semNumero.size(), 1u);
    EXPECT_GT(semNumero[0][0].toInt(), 0);
    EXPECT_EQ(generator(db, u"SEQUENCIAL_OBRA"_s), std::max(30, semNumero[0][0].toInt()));
    EXPECT_EQ(generator(db, u"GEN_ALVARA"_s), 1);
    EXPECT_EQ(generator(db, u"GEN_HABITESE"_s), 2);

    // A column the table lacks is refused by name, and nothing changes.
    arquivos[u"OBRA.XML"_s].replace("attrname=\"NM_OBRA\"", "attrname=\"NM_ANTIGO\"").replace("NM_OBRA=", "NM_ANTIGO=");
    empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 5, 5), arquivos);
    const auto antes = estado(db);
    const ResultadoRestauracao recusada = RestauracaoBanco(db, r.eventos()).restaura(arquivo);
    EXPECT_FALSE(recusada.sucesso);
    EXPECT_EQ(recusada.mensagem, u"Falha na Restauração."_s);
    EXPECT_TRUE(recusada.detalhe.contains(u"A coluna NM_ANTIGO do arquivo OBRA.XML não existe na tabela OBRA."_s))
        << recusada.detalhe.toStdString();
    EXPECT_EQ(estado(db), antes);
}

TEST_F(CopiaRestauracao, AHostileArchiveWritesNothingOutsideItsTemporaryDirectory)
{
    auto arquivos = desempacota(copia());
    arquivos[u"vireo.ini"_s] = "[SERVER]\r\nPATH=servidor:/outro.fdb\r\n";
    arquivos[u"USUARIOS.XML"_s] = "<?xml version=\"1.0\"?><DATAPACKET/>";
    arquivos[u"Backup.so"_s] = "ELF";
    const QString arquivo = dir.file(u"hostil.bks"_s);
    empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 42, 17), arquivos);

    const QString programa = domain::VireoLib::AppPath();
    const QStringList antesPrograma = QDir(programa).entryList(QDir::Files);
    const QStringList antesAtual = QDir::current().entryList(QDir::Files);
    const auto usuarios = linhas(db, u"USUARIOS"_s);
    // A stale data file in the program's folder is never read.
    QFile velho(programa + u"OBRA.XML"_s);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("lixo");
    velho.close();

    Respostas r;
    const ResultadoRestauracao rr = RestauracaoBanco(db, r.eventos()).restaura(arquivo);
    QFile::remove(programa + u"OBRA.XML"_s);
    EXPECT_TRUE(rr.sucesso) << rr.detalhe.toStdString();
    EXPECT_EQ(QDir(programa).entryList(QDir::Files), antesPrograma);
    EXPECT_EQ(QDir::current().entryList(QDir::Files), antesAtual);
    EXPECT_EQ(linhas(db, u"USUARIOS"_s), usuarios);
    EXPECT_EQ(linhas(db, u"OBRA"_s).size(), 3);

    // A name that climbs out ("..\x") ends the unpacking; the database stays as it was.
    QByteArray bruto;
    const auto int32 = [&](qint32 v) { bruto.append(reinterpret_cast<const char *>(&v), 4); };
    const QByteArray titulo = TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 42, 17).toLatin1();
    int32(qint32(titulo.size()));
    bruto += titulo;
    int32(4);
    int32(1);
    // A name of its own: the shared temporary folder may hold anything else.
    const QString fuga = u"vireo-fuga-%1"_s.arg(QCoreApplication::applicationPid());
    const QByteArray nome = "..\\" + fuga.toLatin1();
    int32(qint32(nome.size()));
    bruto += nome;
    int32(0);
    bruto += QByteArray("EC2\0", 4);
    int32(-4);
    bruto += "abcd";
    int32(0);
    int32(0);
    const QString escalada = dir.file(u"escalada.bks"_s);
    QFile f(escalada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bruto);
    f.close();
    const auto antes = estado(db);
    const ResultadoRestauracao re = RestauracaoBanco(db, r.eventos()).restaura(escalada);
    EXPECT_FALSE(re.sucesso);
    EXPECT_EQ(re.mensagem, u"Falha na descompactação do arquivo."_s);
    EXPECT_FALSE(QFileInfo::exists(dir.file(fuga)));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(fuga)));
    EXPECT_EQ(estado(db), antes);
}

TEST_F(CopiaRestauracao, AFailureOnTheLastTableLeavesEveryRowAndGeneratorAsBefore)
{
    auto arquivos = desempacota(copia());
    // VINCULO is reloaded last; its last row is too long for its column.
    QByteArray &vinculo = arquivos[u"VINCULO.XML"_s];
    const qsizetype ultimo = vinculo.lastIndexOf("TP_QUALIFIC_KELM=\"1\"");
    ASSERT_GT(ultimo, 0);
    vinculo.replace(ultimo, 20, "TP_QUALIFIC_KELM=\"123\"");
    const QString arquivo = dir.file(u"falha.bks"_s);
    empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 1000, 2000), arquivos);

    // Changes since the copy, to see that they survive.
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});
    alteraGenerator(db, u"SEQUENCIAL_OBRA"_s, 99);
    const auto antes = estado(db);
    Respostas r;
    const ResultadoRestauracao rr = RestauracaoBanco(db, r.eventos()).restaura(arquivo);
    EXPECT_FALSE(rr.sucesso);
    EXPECT_EQ(rr.mensagem, u"Falha na Restauração."_s);
    EXPECT_TRUE(rr.detalhe.contains(u"VINCULO"_s)) << rr.detalhe.toStdString();
    EXPECT_TRUE(rr.detalhe.contains(u"Nenhum dado foi alterado."_s));
    EXPECT_EQ(estado(db), antes);
}

TEST_F(CopiaRestauracao, RowsTheDatabaseRefusesAreListedBeforeTheCommit)
{
    auto arquivos = desempacota(copia());
    // A second work with the permit number of the first (the original only checked it by
    // rule) and a link to a work that is not in the copy.
    QByteArray &obra = arquivos[u"OBRA.XML"_s];
    obra.replace("</ROWDATA>", "<ROW ID_OBRA=\"40\" ID_ALVARA=\"1/2026\" NM_OBRA=\"Repetida\"/></ROWDATA>");
    QByteArray &vinculo = arquivos[u"VINCULO.XML"_s];
    vinculo.replace("</ROWDATA>", "<ROW ID_RESPONSAVEL=\"11122233344\" ID_OBRA=\"77\" SEQ_VINC=\"500\"/></ROWDATA>");
    const QString arquivo = dir.file(u"descartes.bks"_s);
    empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 42, 17), arquivos);

    const auto antes = estado(db);
    Respostas nao;
    const ResultadoRestauracao recusada = RestauracaoBanco(db, nao.eventos()).restaura(arquivo);
    EXPECT_FALSE(recusada.sucesso);
    EXPECT_TRUE(recusada.cancelado);
    EXPECT_EQ(nao.feitas, QList<Pergunta>{Pergunta::Descartes});
    EXPECT_TRUE(nao.ultimoTexto.contains(u"OBRA: 1 de 4 registros"_s)) << nao.ultimoTexto.toStdString();
    EXPECT_TRUE(nao.ultimoTexto.contains(u"OBRA ID_OBRA=40: chave duplicada"_s));
    EXPECT_TRUE(nao.ultimoTexto.contains(u"VINCULO SEQ_VINC=500: registro mestre ausente"_s));
    EXPECT_EQ(estado(db), antes);

    Respostas sim;
    sim.respostas[Pergunta::Descartes] = true;
    const ResultadoRestauracao aceita = RestauracaoBanco(db, sim.eventos()).restaura(arquivo);
    ASSERT_TRUE(aceita.sucesso) << aceita.detalhe.toStdString();
    ASSERT_EQ(aceita.descartes.size(), 2u);
    EXPECT_EQ(aceita.descartes[0].tabela, u"OBRA"_s);
    EXPECT_EQ(aceita.descartes[0].chave, u"ID_OBRA=40"_s);
    EXPECT_EQ(aceita.tabelas[2].descartadas, 1);
    EXPECT_EQ(aceita.tabelas[2].inseridas, 3);
    EXPECT_EQ(estado(db), antes); // the copy's rows, the refused ones left out
}

TEST_F(CopiaRestauracao, SimulationAndRefusedQuestionsChangeNothing)
{
    const QString arquivo = copia();
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});
    alteraGenerator(db, u"SEQUENCIAL_OBRA"_s, 99);
    alteraGenerator(db, u"GEN_ALVARA"_s, 50);
    const auto antes = estado(db);

    Respostas r;
    OpcoesRestauracao simular;
    simular.simular = true;
    const ResultadoRestauracao rs = RestauracaoBanco(db, r.eventos()).restaura(arquivo, simular);
    EXPECT_TRUE(rs.sucesso) << rs.detalhe.toStdString();
    EXPECT_EQ(rs.tabelas[2].inseridas, 3);
    EXPECT_EQ(estado(db), antes);

    // Another schema version: asked, and No leaves everything.
    auto arquivos = desempacota(arquivo);
    const QString outraVersao = dir.file(u"versao.bks"_s);
    empacota(outraVersao, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, 5, 1, 1), arquivos);
    const ResultadoRestauracao rv = RestauracaoBanco(db, r.eventos()).restaura(outraVersao);
    EXPECT_TRUE(rv.cancelado);
    EXPECT_EQ(r.feitas, QList<Pergunta>{Pergunta::VersaoDiferente});
    EXPECT_EQ(r.ultimoTexto, RestauracaoBanco::textoVersaoDiferente());
    EXPECT_EQ(estado(db), antes);

    // Not a copy of this system.
    const QString alheio = dir.file(u"alheio.bks"_s);
    empacota(alheio, u"Outro programa"_s, arquivos);
    const ResultadoRestauracao ra = RestauracaoBanco(db, r.eventos()).restaura(alheio);
    EXPECT_FALSE(ra.sucesso);
    EXPECT_EQ(ra.mensagem, u"Falha na Restauração."_s);
    EXPECT_EQ(estado(db), antes);

    // A copy without a table.
    arquivos.remove(u"HABITESE.XML"_s);
    const QString incompleto = dir.file(u"incompleto.bks"_s);
    empacota(incompleto, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 1, 1), arquivos);
    const ResultadoRestauracao ri = RestauracaoBanco(db, r.eventos()).restaura(incompleto);
    EXPECT_EQ(ri.mensagem, u"Falha na descompactação do arquivo."_s);
    EXPECT_EQ(estado(db), antes);
}

TEST_F(CopiaRestauracao, TheAutomaticCopyComesFirstAndAFailedOneStopsTheRestore)
{
    const QString arquivo = copia();
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});
    alteraGenerator(db, u"SEQUENCIAL_OBRA"_s, 99);
    const auto antes = estado(db);

    Respostas r;
    OpcoesRestauracao opcoes;
    opcoes.pastaCopiaAutomatica = dir.file(u"Backup"_s);
    const ResultadoRestauracao rr = RestauracaoBanco(db, r.eventos()).restaura(arquivo, opcoes);
    ASSERT_TRUE(rr.sucesso) << rr.detalhe.toStdString();
    EXPECT_TRUE(QFileInfo(rr.copiaAutomatica).fileName().startsWith(u"BKP_"_s));
    EXPECT_TRUE(QFileInfo::exists(rr.copiaAutomatica));
    EXPECT_EQ(linhas(db, u"OBRA"_s).size(), 3);

    // The automatic copy holds the state before the restore: restoring it brings work 99 back.
    EXPECT_TRUE(RestauracaoBanco(db, r.eventos()).restaura(rr.copiaAutomatica).sucesso);
    EXPECT_EQ(estado(db), antes);

    // A folder that cannot be made: nothing is restored.
    QFile bloqueio(dir.file(u"arquivo-comum"_s));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    opcoes.pastaCopiaAutomatica = dir.file(u"arquivo-comum/Backup"_s);
    const auto agora = estado(db);
    const ResultadoRestauracao rf = RestauracaoBanco(db, r.eventos()).restaura(arquivo, opcoes);
    EXPECT_FALSE(rf.sucesso);
    EXPECT_EQ(rf.mensagem, u"Falha na Cópia."_s);
    EXPECT_EQ(estado(db), agora);
}

// A fault far down a long data file (rows are read ahead of the inserts) is reported with the
// file, its line and row, as the reader words it, and nothing changes; the rows before it are
// read and the last good file restores whole.
TEST_F(CopiaRestauracao, AFaultDeepInALongFileIsReportedWithItsPlaceAndChangesNothing)
{
    auto arquivos = desempacota(copia());
    QByteArray obra = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                      "<FIELD attrname=\"ID_OBRA\" fieldtype=\"i4\" required=\"true\"/>"
                      "<FIELD attrname=\"NM_OBRA\" fieldtype=\"string\" WIDTH=\"55\"/>"
                      "<FIELD attrname=\"TX_OBS\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                      "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    constexpr int kObras = 3000;
    for (int i = 1; i <= kObras; ++i)
        obra += "<ROW ID_OBRA=\"" + QByteArray::number(i) + "\" NM_OBRA=\"Obra n\xBA " + QByteArray::number(i)
                + "\" TX_OBS=\"Observa\xE7\xE3o " + QByteArray::number(i) + "\"/>\n";
    obra += "</ROWDATA></DATAPACKET>";
    // The links of the copy point to works 1 to 3, which stay.
    const auto restaura = [&](const QByteArray &conteudo) {
        arquivos[u"OBRA.XML"_s] = conteudo;
        const QString arquivo = dir.file(u"longa.bks"_s);
        QFile::remove(arquivo);
        empacota(arquivo, TituloBackup::monta(u"12345678000199"_s, u"Secretaria de Urbanismo"_s, domain::Schema::VersaoAtual, 1, 2),
                 arquivos);
        Respostas r;
        return RestauracaoBanco(db, r.eventos()).restaura(arquivo);
    };
    const auto antes = estado(db);
    const struct
    {
        QByteArray de, para;
        QString onde;
    } casos[] = {
        {"ID_OBRA=\"2500\"", "ID_OBRA=\"25x0\"", u"OBRA.XML: Arquivo de dados inválido (linha 2501, registro 2500): coluna ID_OBRA"_s},
        {"ID_OBRA=\"2999\"", "ID_OBRA=\"99999999999\"", u"(linha 3000, registro 2999): coluna ID_OBRA: valor 99999999999 fora"_s},
        {"<ROW ID_OBRA=\"1300\"", "<ROW RowState=\"4\" ID_OBRA=\"1300\"", u"(linha 1301, registro 1300): o arquivo contém um registro de alterações pendentes (RowState)"_s},
        {"</ROWDATA></DATAPACKET>", "", u"OBRA.XML: Arquivo de dados inválido (linha 3002, registro 3000): o arquivo termina antes do fim dos dados (está incompleto)."_s},
    };
    for (const auto &c : casos) {
        QByteArray defeito = obra;
        ASSERT_GT(defeito.indexOf(c.de), 0) << c.de.constData();
        defeito.replace(defeito.indexOf(c.de), c.de.size(), c.para);
        const ResultadoRestauracao rr = restaura(defeito);
        EXPECT_FALSE(rr.sucesso) << c.de.constData();
        EXPECT_EQ(rr.mensagem, u"Falha na Restauração."_s);
        EXPECT_TRUE(rr.detalhe.contains(c.onde)) << rr.detalhe.toStdString();
        EXPECT_TRUE(rr.detalhe.contains(u"Nenhum dado foi alterado."_s));
        EXPECT_EQ(estado(db), antes);
    }
    // Rows the engine refuses far down the file: a repeated key is listed (and the restore
    // asks), a value too long ends it naming the row and its key.
    {
        QByteArray repetida = obra;
        repetida.replace(repetida.indexOf("ID_OBRA=\"2500\""), 14, "ID_OBRA=\"2499\"");
        const ResultadoRestauracao rr = restaura(repetida);
        EXPECT_TRUE(rr.cancelado) << rr.detalhe.toStdString();
        ASSERT_EQ(rr.descartes.size(), 1u);
        EXPECT_EQ(rr.descartes[0].chave, u"ID_OBRA=2499"_s);
        EXPECT_EQ(rr.descartes[0].motivo, u"chave duplicada"_s);
        EXPECT_EQ(estado(db), antes);
        QByteArray longa = obra;
        const QByteArray nome = "NM_OBRA=\"Obra n\xBA 2999\"";
        longa.replace(longa.indexOf(nome), nome.size(), "NM_OBRA=\"" + QByteArray(300, 'x') + "\"");
        const ResultadoRestauracao rl = restaura(longa);
        EXPECT_FALSE(rl.sucesso);
        EXPECT_TRUE(rl.detalhe.contains(u"Tabela OBRA, registro 2999 (ID_OBRA=2999): "_s)) << rl.detalhe.toStdString();
        EXPECT_EQ(estado(db), antes);
    }
    const ResultadoRestauracao rr = restaura(obra);
    ASSERT_TRUE(rr.sucesso) << rr.detalhe.toStdString();
    EXPECT_EQ(rr.tabelas[2].lidas, kObras);
    EXPECT_EQ(rr.tabelas[2].inseridas, kObras);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), kObras);
    EXPECT_EQ(db.scalar(u"SELECT TX_OBS FROM OBRA WHERE ID_OBRA = 2999"_s).toString(), u"Observação 2999"_s);
    EXPECT_EQ(db.scalar(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 3000"_s).toString(), u"Obra nº 3000"_s);
}

// A clerk who saves a new work with its link while the copy runs (after the links were read,
// before the works) changes nothing of the copy: every table and the title's numbers are those
// of the moment it began, so it holds no work without its link.
TEST_F(CopiaRestauracao, WorkSavedDuringTheCopyIsNotInIt)
{
    const std::string antes = estado(db);
    EventosBackup eventos;
    bool salva = false;
    eventos.status = [&](const QString &texto) {
        if (texto != u"Copiando tabela OBRA"_s || salva)
            return;
        salva = true;
        db::Transaction tr = db.startTransaction();
        tr.execute(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (40, 'Obra salva durante a cópia')"_s);
        tr.execute(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, SEQ_VINC, TP_QUALIFIC_KELM) "
                   "VALUES ('11122233344', 40, 104, '1')"_s);
        tr.execute(u"SET GENERATOR GEN_ALVARA TO 43"_s);
        tr.commit();
    };
    const QString arquivo = dir.file(u"copia.bks"_s);
    const ResultadoCopia r = CopiaBanco(db, eventos).copia(arquivo);
    ASSERT_TRUE(r.sucesso) << r.detalhe.toStdString();
    ASSERT_TRUE(salva);
    EXPECT_TRUE(r.titulo.endsWith(u"#A42#H17"_s)) << r.titulo.toStdString();
    const QMap<QString, QByteArray> tabelas = desempacota(arquivo);
    EXPECT_FALSE(tabelas.value(u"OBRA.XML"_s).contains("ID_OBRA=\"40\""));
    EXPECT_FALSE(tabelas.value(u"VINCULO.XML"_s).contains("ID_OBRA=\"40\""));

    // Restored, it gives the register as it was when the copy began.
    db::Database novo = novoBanco(u"novo.fdb"_s);
    Respostas sim;
    sim.respostas[Pergunta::OutraPrefeitura] = true; // the new database has no city hall yet
    const ResultadoRestauracao rr = RestauracaoBanco(novo, sim.eventos()).restaura(arquivo);
    ASSERT_TRUE(rr.sucesso) << rr.mensagem.toStdString() << rr.detalhe.toStdString();
    EXPECT_EQ(estado(novo), antes);
}

// The progress of each table reaches its row count, from its start through every hundred rows
// to its end, in the copy and in the restore; the window's events run along.
TEST_F(CopiaRestauracao, ProgressRunsToEachTablesRowCountInStepsOfAHundred)
{
    {
        db::Transaction tr = db.startTransaction();
        db::Statement st = db.prepare(tr, u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (?, ?)"_s);
        for (int i = 1001; i <= 1250; ++i) {
            st.setParams({i, u"Obra %1"_s.arg(i)});
            st.execute(tr);
        }
        tr.commit();
    }
    struct Aviso
    {
        QString tabela;
        qint64 feitas, total;
    };
    std::vector<Aviso> avisos;
    int eventos = 0;
    EventosBackup ev;
    QString atual;
    ev.status = [&](const QString &texto) { atual = texto.section(u' ', -1); };
    ev.progresso = [&](qint64 feitas, qint64 total) {
        if (!atual.isEmpty())
            avisos.push_back({atual, feitas, total});
    };
    ev.processaEventos = [&] { ++eventos; };
    ev.pergunta = [](Pergunta, const QString &) { return true; };
    const auto confere = [&](const char *etapa) {
        for (const QString &t : TabelasBackup::nomes()) {
            SCOPED_TRACE(std::string(etapa) + " " + t.toStdString());
            const qint64 n = db.scalar(u"SELECT COUNT(*) FROM "_s + t).toLongLong();
            std::vector<qint64> passos;
            for (const Aviso &a : avisos)
                if (a.tabela == t) {
                    EXPECT_EQ(a.total, n);
                    passos.push_back(a.feitas);
                }
            std::vector<qint64> esperados{0};
            for (qint64 i = 100; i <= n; i += 100)
                esperados.push_back(i);
            esperados.push_back(n);
            EXPECT_EQ(passos, esperados);
        }
        EXPECT_GE(eventos, int(TabelasBackup::nomes().size()));
        avisos.clear();
        eventos = 0;
    };
    const QString arquivo = dir.file(u"avisos.bks"_s);
    ASSERT_TRUE(CopiaBanco(db, ev).copia(arquivo).sucesso);
    confere("copia");
    const ResultadoRestauracao rr = RestauracaoBanco(db, ev).restaura(arquivo);
    ASSERT_TRUE(rr.sucesso) << rr.detalhe.toStdString();
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA > 1000"_s).toInt(), 250);
    confere("restauracao");
}
