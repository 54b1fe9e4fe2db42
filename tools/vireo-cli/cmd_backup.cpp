// vireo-cli copiar-banco / restaurar-banco: the register copied into a ".bks" archive and
// restored from one, unattended (a nightly job). Every question of the window is a flag
// here; a question without its flag stops the run with the question's text.
#include "Cli.h"
#include "CliConnection.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/RestauracaoBanco.h"
#include "vireo/db/Database.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace vireo::cli;
using namespace vireo::backup;

namespace {

// The program's messages break lines with CR.
QString linhas(QString texto) { return texto.replace(u'\r', u'\n'); }

// The failure, and why on a line of its own.
QString comDetalhe(const QString &mensagem, const QString &detalhe)
{
    // A detail made only of blanks counts as none, so the message does not end in an empty line.
    // Both parts go through linhas, since either may contain CR.
    const QString porque = detalhe.trimmed();
    return porque.isEmpty() ? linhas(mensagem) : linhas(mensagem) + u'\n' + linhas(porque);
}

// Takes BANCO from the first positional, so the caller must have checked the argument count
// before: constFirst needs a list that is not empty.
vireo::db::Database conecta(const Args &a, Io &io)
{
    return openDatabase(connectionParams(a.positional().constFirst(), a, io));
}

// Progress on standard error, only when someone watches it.
void mostraProgresso(EventosBackup &ev, Io &io)
{
    // With standard error redirected, both handlers stay unset and a nightly log gets no counter
    // lines rewritten with CR.
    if (!isatty(fileno(stderr)))
        return;
    // Both handlers outlive this function and need the same current table name, so they share
    // ownership of it. Io is held by reference and must outlive ev.
    auto tabela = std::make_shared<QString>();
    ev.status = [&io, tabela](const QString &texto) {
        // Ends the counter line of the table before. On the first call there is none, so no blank
        // line is written.
        if (!tabela->isEmpty())
            io.err << '\n';
        *tabela = texto;
        io.err.flush();
    };
    ev.progresso = [&io, tabela](qint64 feitas, qint64 total) {
        // Writes at each multiple of 1000 and at the end: with 2500 rows, at 1000, 2000 and 2500.
        // Calls that arrive before a table has been named are ignored.
        if (tabela->isEmpty() || (feitas % 1000 != 0 && feitas != total))
            return;
        // The CR goes back to the start of the line, so each count overwrites the last one. The
        // line is left open until the next status or the end of the run.
        io.err << '\r' << *tabela << ": " << feitas;
        // A total of zero or less is left out, and the count stands alone.
        if (total > 0)
            io.err << " / " << total;
        io.err.flush();
    };
}

QString tamanho(qint64 bytes) { return u"%1 bytes"_s.arg(bytes); }

// All tests on the target file come before the connection, so a refused name costs no login.
// CopiaBanco reports its failure in the result, which is turned into Failed here.
int copiar(const QStringList &args, Io &io)
{
    const Args a(args, kConnectionValues, kConnectionFlags + QStringList{u"--forcar"_s});
    a.expectPositional(2, 2);
    const QString arquivo = a.positional().at(1);
    // Must come before the existence test, which is also true for a folder and would wrongly
    // suggest --forcar as the answer.
    if (QFileInfo(arquivo).isDir())
        throw Failed(u"%1 é uma pasta: informe o nome do arquivo da cópia."_s.arg(arquivo));
    if (QFileInfo::exists(arquivo) && !a.has(u"--forcar"_s))
        throw Failed(u"O arquivo %1 já existe. Use --forcar para substituí-lo."_s.arg(arquivo));
    vireo::db::Database db = conecta(a, io);
    EventosBackup ev;
    mostraProgresso(ev, io);
    const ResultadoCopia r = CopiaBanco(db, ev).copia(arquivo);
    if (!r.sucesso)
        throw Failed(comDetalhe(r.mensagem, r.detalhe));
    io.out << "Título: " << r.titulo << '\n';
    // Names are padded to 12 columns to line up the counts. A longer name is printed whole and
    // pushes its count to the right.
    for (const LinhasTabela &t : r.tabelas)
        io.out << "  " << t.tabela.leftJustified(12) << ' ' << t.linhas << " registros\n";
    io.out << "Arquivo: " << QFileInfo(arquivo).absoluteFilePath() << " (" << tamanho(r.bytes) << ", compressão "
           << r.compressao << "%)\n";
    // Milliseconds shown as seconds with one decimal: 1530 prints as 1.5.
    io.out << "Tempo: " << QString::number(r.milissegundos / 1000.0, 'f', 1) << " s\n";
    io.out << r.mensagem << '\n';
    return Ok;
}

// Goes from the cheapest check to the dearest: options, file, the answer about the automatic copy,
// connection, other users, and then the restore. Until restaura is called, each refusal leaves the
// tables untouched.
int restaurar(const QStringList &args, Io &io)
{
    // --copia-automatica stands in the first list because it takes a directory; the other answers
    // are plain flags.
    const Args a(args, kConnectionValues + QStringList{u"--copia-automatica"_s},
                 kConnectionFlags
                     + QStringList{u"--sem-copia"_s, u"--aceitar-versao"_s,
                                   u"--aceitar-prefeitura"_s, u"--aceitar-descartes"_s,
                                   u"--simular"_s, u"--forcar"_s});
    a.expectPositional(2, 2);
    const QString arquivo = a.positional().at(1);
    const bool semCopia = a.has(u"--sem-copia"_s);
    const bool comCopia = a.has(u"--copia-automatica"_s);
    // Exactly one of the two options must be present. Both together are a usage error; neither is
    // treated further down as an unanswered question, with the window's text shown.
    if (semCopia && comCopia)
        throw UsageError(u"Use --copia-automatica DIR ou --sem-copia, não os dois."_s);
    if (!QFileInfo::exists(arquivo))
        throw Failed(u"Arquivo não encontrado: %1"_s.arg(arquivo));
    if (!semCopia && !comCopia)
        throw Failed(linhas(u"ATENÇÃO.\r\rCertifique-se que nenhum usuário esteja utilizando o Sistema neste momento.\r\r"
                         "Esta operação irá substituir os registros do banco de dados.\r"
                         "O Sistema pode, neste momento, salvar uma cópia dos seus registros atuais para um arquivo.\r\r"
                         "Você deseja que esta cópia seja executada?"_s)
                     + u"\n\nResponda com --copia-automatica DIR ou --sem-copia. Nada foi alterado."_s);

    vireo::db::Database db = conecta(a, io);
    // Needs the open connection, which is why it cannot join the checks above. With --forcar the
    // number is still obtained but no longer stops the run.
    if (const int outras = RestauracaoBanco::outrasConexoes(db); outras > 0 && !a.has(u"--forcar"_s))
        throw Failed(u"Há %1 outra(s) conexão(ões) com o banco de dados: outros usuários podem estar "
                      "utilizando o Sistema. Use --forcar para restaurar mesmo assim. Nada foi alterado."_s
                         .arg(outras));

    EventosBackup ev;
    mostraProgresso(ev, io);
    QString pergunta;
    QString bandeira;
    // Called by the restore when it needs a decision. It answers yes if the matching flag was
    // given; otherwise it keeps the text and the flag name and answers no, and they are printed
    // after the restore has returned. Both strings are used by reference and must live that long.
    ev.pergunta = [&](Pergunta p, const QString &texto) {
        // The last branch takes every value other than the first two, so a question added to the
        // enum needs its own branch or it would be answered by --aceitar-descartes.
        const QString flag = p == Pergunta::VersaoDiferente ? u"--aceitar-versao"_s
                             : p == Pergunta::OutraPrefeitura ? u"--aceitar-prefeitura"_s
                                                              : u"--aceitar-descartes"_s;
        if (a.has(flag))
            return true;
        pergunta = texto;
        bandeira = flag;
        return false;
    };
    OpcoesRestauracao opcoes;
    // --sem-copia is not passed on as such: the folder is the only thing here that tells
    // RestauracaoBanco about the automatic copy.
    opcoes.pastaCopiaAutomatica = a.value(u"--copia-automatica"_s);
    opcoes.simular = a.has(u"--simular"_s);
    const ResultadoRestauracao r = RestauracaoBanco(db, ev).restaura(arquivo, opcoes);

    // Closes the counter line that mostraProgresso leaves open. The test is the same as there, so
    // redirected output gets no stray line.
    if (isatty(fileno(stderr)))
        io.err << '\n';
    // Printed before the outcome is examined, so the user learns where the automatic copy is even
    // when the restore was then refused or failed.
    if (!r.copiaAutomatica.isEmpty())
        io.out << "Cópia automática: " << r.copiaAutomatica << '\n';
    for (const LinhasRestauradas &t : r.tabelas)
        io.out << "  " << t.tabela.leftJustified(12) << " lidos " << t.lidas << ", incluídos " << t.inseridas
               << ", descartados " << t.descartadas << '\n';
    for (const Descarte &d : r.descartes)
        io.out << "  descartado: " << d.tabela << ' ' << d.chave << " (" << d.motivo << ")\n";
    // Tested before sucesso, so that an unanswered question shows its text and the flag that
    // answers it instead of the general failure message.
    if (r.cancelado) {
        io.err << linhas(pergunta) << "\n\nResponda com " << bandeira << ". Nada foi alterado.\n";
        return Failure;
    }
    // Returned as a code, not thrown as in copiar, after the table counts and discarded records
    // have been written; these help to find the cause.
    if (!r.sucesso) {
        io.err << comDetalhe(r.mensagem, r.detalhe) << '\n';
        return Failure;
    }
    // Generator values are listed only for a restore that succeeded.
    for (const ValorGenerator &g : r.generators)
        io.out << "  " << g.nome << " = " << g.valor << '\n';
    io.out << r.mensagem << '\n';
    return Ok;
}

// Initialising this constant registers the command, and copiar is called with the arguments when
// the user names it.
const bool copiarRegistrado = registerCommand({
    u"copiar-banco"_s,
    u"Copia o cadastro de obras para um arquivo .bks"_s,
    u"Uso: vireo-cli copiar-banco BANCO ARQ.bks [--forcar] [--usuario NOME] [--senha-stdin]\n"
     "                             [--configuracao ARQUIVO]\n\n"
     "Grava em ARQ.bks as tabelas VINCULO, HABITESE, OBRA, RESPONSAVEL e PREFEITURA, lidas\n"
     "num único instante, com os números de alvará e habite-se no título. Um arquivo que já\n"
     "existe só é substituído com --forcar (e só por uma cópia completa). Escreve o título,\n"
     "os registros de cada tabela, o tamanho, a compressão e o tempo.\n\n"_s
        + kConnectionHelp,
    copiar,
});

// The function registered here is this file's own restaurar. The unnamed namespace keeps it apart
// from the one of the same name in the archive command.
const bool restaurarRegistrado = registerCommand({
    u"restaurar-banco"_s,
    u"Restaura o cadastro de obras de um arquivo .bks"_s,
    u"Uso: vireo-cli restaurar-banco BANCO ARQ.bks (--copia-automatica DIR | --sem-copia)\n"
     "           [--aceitar-versao] [--aceitar-prefeitura] [--aceitar-descartes]\n"
     "           [--simular] [--forcar] [--usuario NOME] [--senha-stdin]\n"
     "           [--configuracao ARQUIVO]\n\n"
     "Substitui as cinco tabelas do cadastro pelas do arquivo, tudo ou nada: qualquer erro\n"
     "desfaz a restauração inteira. Cada pergunta da janela é uma opção:\n"
     "  --copia-automatica DIR  grava antes uma cópia dos dados atuais em DIR (BKP_...bks)\n"
     "  --sem-copia             restaura sem essa cópia\n"
     "  --aceitar-versao        aceita uma cópia de outra versão do banco de dados\n"
     "  --aceitar-prefeitura    aceita uma cópia de outra Prefeitura ou Departamento\n"
     "  --aceitar-descartes     aceita deixar de fora registros que o banco recusar\n"
     "Uma pergunta sem a sua opção termina com código 1 e nada é alterado. Outros usuários\n"
     "conectados impedem a restauração, a menos que se use --forcar. --simular recarrega tudo\n"
     "e desfaz no fim. Escreve os registros lidos, incluídos e descartados de cada tabela e\n"
     "os geradores; termina com código 0 só depois de gravar.\n\n"_s
        + kConnectionHelp,
    restaurar,
});

} // namespace
