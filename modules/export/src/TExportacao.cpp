#include "vireo/export/TExportacao.h"

#include "kvx/ErrorText.h"
#include "vireo/ProcessAlive.h"
#include "vireo/Error.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"
#include "vireo/export/ObraEmUso.h"
#include "vireo/export/TArquivoExportacao.h"
#include "vireo/export/THabitesesDaLista.h"

#include "vireo/domain/Paths.h"
#include "vireo/domain/Schema.h"
#include "vireo/os/FileProblem.h"

#include "qor/QorFileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

namespace {

const QString kErroSelecao = u"Erro na seleção das obras para transmissão."_s;
const QString kErroMarca = u"Erro ao Marcar a obra como em exportação."_s;

// The CNPJ names the file: it may not lead out of the directory or hold what no file
// system takes in a name.
bool serveDeNomeDeArquivo(const QString &texto)
{
    for (QChar c : texto)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

// Bytes of lines the run gathers before each write to the file.
constexpr qsizetype kLoteDoArquivo = 64 * 1024;

// Seconds after the run's own that it tries before it gives up on a name.
constexpr int kSegundosLivres = 60;

// Taken also by a link that leads nowhere: the name is someone's.
bool nomeOcupado(const QString &caminho)
{
    const QFileInfo info(caminho);
    return info.exists() || info.isSymLink();
}

const QString kPrefixoTemporario = u".vireo-exportacao-"_s;

// The temporaries of runs killed half-way ("<prefix><process>-<random>.tmp" of a process
// that has ended) go before a new run.
void removeTemporariosAbandonados(const QString &diretorio)
{
    const QDir pasta(diretorio);
    for (const QString &nome : pasta.entryList({kPrefixoTemporario + u"*.tmp"_s}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = nome.mid(kPrefixoTemporario.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (ok && !vireo::processAlive(pid) && !QFile::remove(pasta.filePath(nome)))
            qWarning("Arquivo temporário abandonado não removido: %s", qUtf8Printable(pasta.filePath(nome)));
    }
}

// A new file of the directory under a name of ours that nothing else uses.
void criaTemporario(QFile &arquivo, const QString &diretorio)
{
    removeTemporariosAbandonados(diretorio);
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        arquivo.setFileName(diretorio + kPrefixoTemporario + QString::number(QCoreApplication::applicationPid()) +
                            u'-' + QString::number(QRandomGenerator::global()->generate64(), 36) + u".tmp"_s);
        // Unbuffered: a failing write reports the system's reason (a full disk), which a
        // buffered QFile loses.
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return;
        if (!nomeOcupado(arquivo.fileName()))
            break;
    }
    // The temporary's hidden name means nothing to the clerk: the folder is what is wrong.
    const QString motivo = os::describeFileProblem(arquivo.fileName(), os::FileAccess::Write, QString());
    throw ErroGravacao(motivo.isEmpty() ? u"criar um arquivo em %1: %2"_s.arg(diretorio, arquivo.errorString()) : motivo);
}

// Flushes the file to the disk and closes it; a failure names the file and the reason.
void fechaEmDisco(QFile &arquivo, const QString &nomeFinal)
{
    const auto falha = [&](const QString &motivo) {
        return ErroGravacao(u"gravar %1: %2"_s.arg(nomeFinal, motivo));
    };
    if (!arquivo.flush())
        throw falha(arquivo.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(arquivo.handle()) != 0)
        throw falha(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    arquivo.close();
    if (arquivo.error() != QFileDevice::NoError)
        throw falha(arquivo.errorString());
}

// A stored row of the list read by column name; the columns are looked up once, not for
// every field of every row.
class LinhaDaLista
{
public:
    explicit LinhaDaLista(const db::Statement &s)
    {
        for (int i = 0; i < s.columnCount(); ++i)
            m_indice.insert(s.columns()[size_t(i)].alias.toUpper(), i);
    }
    void setLinha(const db::Row &linha) { m_linha = &linha; }
    db::Value operator()(const QString &campo) const
    {
        const auto it = m_indice.constFind(campo);
        if (it == m_indice.constEnd() || !m_linha)
            throw db::DbUsageError(u"Campo %1 não encontrado."_s.arg(campo));
        return (*m_linha)[size_t(*it)];
    }

private:
    QHash<QString, int> m_indice;
    const db::Row *m_linha = nullptr;
};

// Marks the works written, a statement for every ObrasPorMarca works rather than a round trip
// per work. Inside the run's transaction the works take at once the mark of a run that ends
// well ("S"); a failed run turns the works it marked to "N" before it commits. When a
// statement fails (a work another transaction holds), its works are marked one by one, so
// the works before the one that fails stay marked, as they would with a statement per work.
class MarcasDaExportacao
{
public:
    MarcasDaExportacao(db::Database &db, db::Transaction &t) : m_db(db), m_t(t) {}

    void marca(int id)
    {
        if (!m_pendentes.isEmpty() && m_pendentes.constLast() == id)
            return; // the same work, its next owner
        m_pendentes.append(id);
        if (m_pendentes.size() == TExportacao::ObrasPorMarca)
            conclui();
    }
    // Marks the works still pending.
    void conclui()
    {
        if (m_pendentes.isEmpty())
            return;
        try {
            grava(u"S"_s, m_pendentes);
            m_marcadas += m_pendentes;
        } catch (const db::FbError &) {
            // The failed statement changed nothing: mark again one by one up to the work
            // that fails, whose error goes on.
            db::Statement uma =
                m_db.prepare(m_t, u"UPDATE OBRA SET IN_TRANSMITIDO = 'S' WHERE ID_OBRA = ?"_s);
            for (int id : std::as_const(m_pendentes)) {
                uma.setParam(0, id);
                try {
                    uma.execute(m_t);
                } catch (const db::FbError &e) {
                    if (e.hasCode(db::gds::Deadlock) || e.hasCode(db::gds::LockConflict) ||
                        e.hasCode(db::gds::UpdateConflict))
                        throw ObraEmUso(id);
                    throw;
                }
                m_marcadas.append(id);
            }
        }
        m_pendentes.clear();
    }
    // The run failed: the works it marked become "N".
    void falhou()
    {
        for (qsizetype i = 0; i < m_marcadas.size(); i += TExportacao::ObrasPorMarca)
            grava(u"N"_s, m_marcadas.mid(i, TExportacao::ObrasPorMarca));
    }

private:
    void grava(const QString &marca, const QList<int> &ids)
    {
        if (!m_lote.isValid()) {
            QStringList marcas;
            for (int i = 0; i < TExportacao::ObrasPorMarca; ++i)
                marcas << u"?"_s;
            m_lote = m_db.prepare(m_t, u"UPDATE OBRA SET IN_TRANSMITIDO = ? WHERE ID_OBRA IN ("_s +
                                           marcas.join(u", "_s) + u')');
        }
        m_lote.setParam(0, marca);
        // A short group repeats its last key.
        for (int i = 0; i < TExportacao::ObrasPorMarca; ++i)
            m_lote.setParam(1 + i, ids.value(i, ids.constLast()));
        m_lote.execute(m_t);
    }

    db::Database &m_db;
    db::Transaction &m_t;
    db::Statement m_lote;
    QList<int> m_pendentes;
    QList<int> m_marcadas;
};

// The works updated in the period, counted up to limite.
int obrasAtualizadasAte(db::Transaction &t, const QDateTime &inicio, const QDateTime &fim, int limite)
{
    const QString sql = u"SELECT COUNT(*) FROM (SELECT FIRST %1 OBRA.ID_OBRA FROM OBRA\n"
                         "  WHERE OBRA.DT_ATUALIZACAO >= ? AND OBRA.DT_ATUALIZACAO < ?)"_s.arg(std::max(0, limite));
    return t.scalar(sql, {inicio, fim}).toInt();
}

} // namespace

TExportacao::TExportacao() : m_db(db::Session::first()) {}

db::Database TExportacao::AnexoDaExportacao(const db::Database &db)
{
    // The file is Windows-1252 like the register: through an attachment of that character set
    // the engine hands the text over as stored instead of translating every text column of
    // the list to UTF-8 (a tenth of the list's time, a quarter of its bytes).
    if (db.params().characterSet == db::CharacterSet::Win1252)
        return db;
    db::ConnectionParams p = db.params();
    p.characterSet = db::CharacterSet::Win1252;
    try {
        return db::Database::attach(p);
    } catch (const vireo::Error &e) {
        // No second attachment to be had (a server's limit, an engine slow to open the file):
        // the run goes on the given one.
        qWarning("Exportação pela conexão do programa: %s", e.what());
        return db;
    }
}

TExportacao::TExportacao(const db::Database &db) : m_db(db) {}

QDateTime TExportacao::InicioDoPeriodo(int mes, int ano) { return QDateTime(QDate(ano, mes, 1), QTime(0, 0)); }

QDateTime TExportacao::FimDoPeriodo(int mes, int ano) { return QDateTime(QDate(ano, mes, 1).addMonths(1), QTime(0, 0)); }

QString TExportacao::SqlObrasDoPeriodo()
{
    // "Updated in the period or its latest certificate dated in it" as a union of two index
    // range scans instead of an OR over the whole view: a work of the period appears once.
    return u"(SELECT OBRA.ID_OBRA FROM OBRA\n"
            "      WHERE OBRA.DT_ATUALIZACAO >= :DT_INICIO AND OBRA.DT_ATUALIZACAO < :DT_FIM\n"
            "      UNION\n"
            "      SELECT CERTIFICADO.ID_OBRA FROM HABITESE CERTIFICADO\n"
            "      WHERE CERTIFICADO.DT_HABITESE >= :DT_INICIO AND CERTIFICADO.DT_HABITESE < :DT_FIM\n"
            "        AND CERTIFICADO.SEQUENCIAL_HABITESE = (SELECT MAX(ULTIMO.SEQUENCIAL_HABITESE)\n"
            "          FROM HABITESE ULTIMO WHERE ULTIMO.ID_OBRA = CERTIFICADO.ID_OBRA)) PERIODO\n"_s;
}

QString TExportacao::SqlListaObras(const QString &colunas, bool ordenada, const QString &juncao)
{
    // The view's rows of the works found are exactly those the OR would take. The outer join
    // makes the engine read the view by the works found (an inner join is hashed against a
    // full scan); the permit condition drops the rows it adds for works without a link.
    QString sql = u"SELECT "_s + colunas + u"\nFROM "_s + SqlObrasDoPeriodo() +
                  u"  LEFT OUTER JOIN V_DADOS_EXPORTACAO V_dados_exportacao\n"
                   "    ON (V_dados_exportacao.IDENTIFICACAO_OBRA = PERIODO.ID_OBRA)\n"_s +
                  juncao +
                  u"WHERE (V_dados_exportacao.numero_alvara is not null) and\n"
                   "(V_dados_exportacao.numero_alvara <> '')"_s;
    if (ordenada)
        sql += u"\nORDER BY V_dados_exportacao.IDENTIFICACAO_OBRA, V_dados_exportacao.IDENTIFICACAO_RESPONSAVEL"_s;
    return sql;
}

QString TExportacao::SqlLinhasDaExportacao()
{
    // The view joins every link with the work's latest certificate, which costs a lookup per
    // row that the work line never reads: the run reads the view's tables with the view's
    // own definitions of the line's columns instead, and the certificates apart.
    QHash<QString, QString> definicoes;
    for (const domain::ViewColumn &c : domain::Schema::colunasExportacao())
        definicoes.insert(c.name, c.source);
    QStringList colunas{definicoes.value(u"IDENTIFICACAO_OBRA"_s) + u" IDENTIFICACAO_OBRA"_s};
    for (size_t i = 1; i + 1 < aRegTipo2.size(); ++i) {
        const QString nome = aRegTipo2[i].nome();
        const QString definicao = definicoes.value(nome);
        if (definicao.isEmpty() || definicao.contains(u"HABITESE."_s))
            throw db::DbUsageError(u"Campo %1 não encontrado."_s.arg(nome));
        colunas << definicao + u' ' + nome;
    }
    return u"SELECT "_s + colunas.join(u",\n  "_s) + u"\nFROM "_s + SqlObrasDoPeriodo() +
           u"  INNER JOIN VINCULO ON (VINCULO.ID_OBRA = PERIODO.ID_OBRA)\n"
            "  INNER JOIN OBRA ON (OBRA.ID_OBRA = VINCULO.ID_OBRA)\n"
            "  INNER JOIN RESPONSAVEL ON (RESPONSAVEL.ID_RESPONSAVEL = VINCULO.ID_RESPONSAVEL)\n"
            "WHERE (OBRA.ID_ALVARA is not null) and (OBRA.ID_ALVARA <> '')\n"
            "ORDER BY VINCULO.ID_OBRA, VINCULO.ID_RESPONSAVEL"_s;
}

QString TExportacao::SqlPrefeitura()
{
    return u"SELECT PREFEITURA.ID_PREFEITURA,\n"
            "       PREFEITURA.CODIGO,\n"
            "       PREFEITURA.NM_PREFEITURA,\n"
            "       PREFEITURA.NM_ENDERECO,\n"
            "       PREFEITURA.NU_ENDERECO,\n"
            "       PREFEITURA.COMPL_ENDERECO,\n"
            "       PREFEITURA.NM_BAIRRO,\n"
            "       PREFEITURA.NU_CEP,\n"
            "       PREFEITURA.ID_MUNICIPIO,\n"
            "       PREFEITURA.NM_CIDADE,\n"
            "       PREFEITURA.CS_UF,\n"
            "       PREFEITURA.NU_TELEFONE,\n"
            "       PREFEITURA.TE_EMAIL,\n"
            "       PREFEITURA.ID_DEPARTAMENTO,\n"
            "       PREFEITURA.CS_SEQ_ALVARA,\n"
            "       PREFEITURA.CS_SEQ_HABITESE\n"
            "FROM PREFEITURA"_s;
}

QDate TExportacao::MesInicial(const QDate &hoje) { return QDate(hoje.year(), hoje.month(), 1).addMonths(-1); }

QList<int> TExportacao::AnosDaLista(const QDate &hoje, std::optional<int> anoMaisAntigo)
{
    const int ultimo = std::min(anoMaisAntigo.value_or(hoje.year()), MesInicial(hoje).year());
    QList<int> anos;
    for (int ano = hoje.year(); ano >= ultimo; --ano)
        anos << ano;
    return anos;
}

QString TExportacao::ValidaDiretorio(QString &diretorio)
{
    QString d = diretorio.trimmed();
    if (d.isEmpty())
        return u"Deve-se informar o diretório para geração dos arquivos."_s;
    if (!d.endsWith(u'/') && !d.endsWith(QDir::separator()))
        d += QDir::separator();
    diretorio = d;
    if (!QFileInfo(d).isDir())
        return u"Diretório para geração dos arquivos não existe."_s;
    return {};
}

QString TExportacao::VersaoDoPrograma()
{
    const qor::QorFileVersion versao(nullptr, QCoreApplication::applicationFilePath());
    return versao.FileVersion();
}

QString TExportacao::MensagemSucesso(const QString &nomeArquivo, const QString &diretorio)
{
    return u"Arquivo ("_s + nomeArquivo + u") com as Obras foi gerado com sucesso em "_s + diretorio;
}

QString TExportacao::MensagemSemPrefeitura()
{
    return u"Os dados da Prefeitura não foram informados.\rInforme os dados da Prefeitura "
            "primeiro para depois executar a transferência."_s;
}

QString TExportacao::PerguntaTransmissao()
{
    return u"ATENÇÃO:\r\rNeste momento, é possível enviar o \rarquivo de Obras para o KELM.\r\r"
            "Confirma o envio do arquivo?"_s;
}

TResultadoExportacao TExportacao::ProcessaExportacao(const QString &diretorio, int mes, int ano)
{
    TResultadoExportacao r;
    r.diretorio = diretorio;
    if (const QString m = ValidaDiretorio(r.diretorio); !m.isEmpty()) {
        r.mensagem = m;
        return r;
    }
    if (mes < 1 || mes > 12 || ano < 1 || ano > 9999) {
        r.mensagem = u"Mês ou ano de referência inválido."_s;
        return r;
    }

    // One moment names the file and dates the header.
    const QDateTime agora = QDateTime::currentDateTime();
    QDateTime momento(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QDateTime inicio = InicioDoPeriodo(mes, ano);
    const QDateTime fim = FimDoPeriodo(mes, ano);
    const QString versao = m_versao ? *m_versao : VersaoDoPrograma();

    // The run's own transaction: its "G" marks stay invisible to other workstations until
    // the run has settled them, and a work that another transaction holds fails the run at
    // once instead of waiting for it.
    db::Database banco = m_db;
    db::Transaction t = banco.startTransaction();
    if (m_db.params().characterSet != db::CharacterSet::Win1252 &&
        obrasAtualizadasAte(t, inicio, fim, m_obrasParaAnexo) >= m_obrasParaAnexo) {
        db::Database anexo = AnexoDaExportacao(m_db);
        if (anexo.params().characterSet == db::CharacterSet::Win1252) {
            t.rollback();
            banco = anexo;
            t = banco.startTransaction();
        }
    }
    MarcasDaExportacao marcas(banco, t);
    // The file is written under a temporary name of the directory and takes its final name
    // only once complete and flushed: a killed run leaves no partial file under a name the
    // transmitter would take, and an existing file is never replaced.
    QFile arquivo;
    bool criado = false;
    QString erro;
    try {
        erro = kErroSelecao;
        QHash<QString, db::Value> prefeitura;
        {
            db::Statement s = banco.prepare(t, SqlPrefeitura());
            s.execute(t);
            if (s.fetch())
                for (int i = 0; i < s.columnCount(); ++i)
                    prefeitura.insert(s.columns()[size_t(i)].alias.toUpper(), s.value(i));
            s.closeCursor();
        }

        // The list is read whole first: its size goes into the header and the progress.
        QElapsedTimer relogio;
        relogio.start();
        db::Statement lista = banco.prepare(t, SqlLinhasDaExportacao());
        lista.setParam(u"DT_INICIO"_s, inicio);
        lista.setParam(u"DT_FIM"_s, fim);
        std::vector<db::Row> linhas;
        std::vector<int> obrasDaLista;
        const size_t colunaObra = size_t(lista.columnIndex(u"IDENTIFICACAO_OBRA"_s));
        lista.execute(t);
        while (lista.fetch()) {
            linhas.push_back(lista.row());
            const int id = linhas.back()[colunaObra].toInt();
            if (obrasDaLista.empty() || obrasDaLista.back() != id)
                obrasDaLista.push_back(id);
        }
        lista.closeCursor();
        THabitesesDaLista habiteses;
        if (banco.params().isRemote())
            habiteses.le(banco, t, inicio, fim);
        else
            habiteses.le(banco, t, std::move(obrasDaLista));
        r.tempos.lista = double(relogio.nsecsElapsed()) / 1e6;
        relogio.restart();
        qint64 emMarcas = 0;
        const int total = int(linhas.size());
        LinhaDaLista obra(lista);
        const std::vector<int> colunasReg2 =
            TArquivoExportacao::ColunasReg2([&lista](const QString &c) { return lista.columnIndex(c); });

        const QString cnpj = prefeitura.value(u"ID_PREFEITURA"_s).toString().trimmed();
        if (cnpj.isEmpty()) {
            erro = MensagemSemPrefeitura();
            throw ErroGravacao(u"Prefeitura sem CNPJ."_s);
        }
        if (!serveDeNomeDeArquivo(cnpj)) {
            erro = u"O CNPJ da Prefeitura ("_s + cnpj + u") não serve de nome de arquivo."_s;
            throw ErroGravacao(u"Nome de arquivo inválido."_s);
        }
        // Two runs in one second would share a name: the later run takes the next free
        // second.
        for (int tentativa = 0;; ++tentativa) {
            r.nomeArquivo = TArquivoExportacao::NomeArquivo(cnpj, momento);
            r.arquivo = r.diretorio + r.nomeArquivo;
            if (!nomeOcupado(r.arquivo))
                break;
            if (tentativa + 1 >= kSegundosLivres) {
                erro = u"Erro na criação do arquivo de transmissão ("_s + r.arquivo + u")."_s;
                throw ErroGravacao(u"Já existe um arquivo com este nome."_s);
            }
            momento = momento.addSecs(1);
        }
        erro = u"Erro na criação do arquivo de transmissão ("_s + r.arquivo + u")."_s;
        criaTemporario(arquivo, r.diretorio);
        criado = true;

        TArquivoExportacao gravador(arquivo, kLoteDoArquivo);
        try {
            gravador.GravaHeader(
                erro, [&](const QString &campo) { return prefeitura.value(campo); }, momento, ano, mes, total > 0, versao);

            const TArquivoExportacao::Registro registro = [&obra](const QString &campo) { return obra(campo); };
            for (db::Row &linha : linhas) {
                obra.setLinha(linha);
                const int id = linha[colunaObra].toInt();
                gravador.GravaReg2(erro, linha, colunasReg2);
                r.habiteses += gravador.GravaReg3(erro, registro, habiteses);
                erro = kErroMarca;
                const qint64 antes = relogio.nsecsElapsed();
                marcas.marca(id);
                emMarcas += relogio.nsecsElapsed() - antes;
                ++r.obras;
                // Freed while its values are still in the processor's cache: freeing the whole
                // list afterwards costs twice as much.
                db::Row().swap(linha);
                if (m_progresso)
                    m_progresso(r.obras, total);
            }
            erro = kErroMarca;
            const qint64 antes = relogio.nsecsElapsed();
            marcas.conclui();
            emMarcas += relogio.nsecsElapsed() - antes;
            gravador.GravaFechamento(erro, 2 + r.obras + r.habiteses);
        } catch (const ErroGravacao &) {
            // A failing device names the operation, the file and the system's reason.
            if (arquivo.error() == QFileDevice::NoError)
                throw;
            throw ErroGravacao(u"gravar %1: %2"_s.arg(r.arquivo, arquivo.errorString()));
        }
        r.tempos.marcas = double(emMarcas) / 1e6;
        r.tempos.arquivo = double(relogio.nsecsElapsed() - emMarcas) / 1e6;
        relogio.restart();

        erro = u"Erro na Gravação do fechamento no arquivo de transmissão."_s;
        fechaEmDisco(arquivo, r.arquivo);
        // rename() never replaces a file that appeared in the meantime.
        erro = u"Erro na criação do arquivo de transmissão ("_s + r.arquivo + u")."_s;
        if (!arquivo.rename(r.arquivo))
            throw ErroGravacao(
                u"renomear %1 para %2: %3"_s.arg(arquivo.fileName(), r.arquivo, arquivo.errorString()));
        criado = false;
        r.tempos.disco = double(relogio.nsecsElapsed()) / 1e6;
        r.sucesso = true;
        r.mensagem = MensagemSucesso(r.nomeArquivo, r.diretorio);
    } catch (const std::exception &e) {
        if (arquivo.isOpen())
            arquivo.close();
        if (criado)
            arquivo.remove();
        r.sucesso = false;
        r.mensagem = erro;
        r.detalhe = kvx::ErrorText(e);
    }

    // The file is complete or gone: the marks are settled in the same transaction, the run's
    // own and any "G" an interrupted older run left (a run of this program commits none).
    QElapsedTimer relogio;
    relogio.start();
    try {
        if (!r.sucesso)
            marcas.falhou();
        t.execute(u"UPDATE OBRA SET IN_TRANSMITIDO = ? WHERE IN_TRANSMITIDO = 'G'"_s,
                  {r.sucesso ? u"S"_s : u"N"_s});
        t.commit();
        r.tempos.conclusao = double(relogio.nsecsElapsed()) / 1e6;
    } catch (const std::exception &e) {
        // Rolled back: the works keep the marks they had before the run.
        if (t.isActive())
            t.rollback();
        r.erroMarcas = u"Erro ao acertar a Marca de obras transmitidas."_s;
        r.detalheMarcas = kvx::ErrorText(e);
    }
    return r;
}

QString TExportacao::MensagemTransmissao(Transmissao t, const QString &arquivo, const QString &programa)
{
    switch (t) {
    case Transmissao::Executada:
        return {};
    case Transmissao::ProgramaAusente: {
        // Without a word the clerk would take the file for sent.
        const QFileInfo info(arquivo);
        return u"O programa de transmissão não foi encontrado ("_s + programa + u").\r\rO arquivo "_s +
               info.fileName() + u" não foi enviado e permanece na pasta "_s +
               QDir::toNativeSeparators(info.absolutePath()) + u'.';
    }
    case Transmissao::CaminhoRecusado:
        break;
    }
    return u"O caminho contém aspas e não pode ser passado ao programa de transmissão: "_s + arquivo;
}

TExportacao::Transmissao TExportacao::Transmite(const QString &arquivo, QString *programa,
                                                const domain::VireoLib::FileChooser &escolha)
{
    const QString pasta = domain::VireoLib::VireoNetPath(escolha);
    const QString exe = pasta + u"VireoNet.exe"_s;
    if (programa)
        *programa = exe;
    if (!QFileInfo(exe).isFile())
        return Transmissao::ProgramaAusente;
    if (exe.contains(u'"') || arquivo.contains(u'"'))
        return Transmissao::CaminhoRecusado;
    // Both paths quoted: a folder with blanks still names one program and one argument.
    domain::VireoLib::ExecutaEAguarda(u'"' + exe + u"\" \""_s + arquivo + u'"');
    return Transmissao::Executada;
}

} // namespace vireo::exportacao
