#include "vireo/backup/RestauracaoBanco.h"

#include "vireo/backup/CopiaBanco.h"
#include "vireo/backup/TabelasBackup.h"
#include "vireo/backup/TituloBackup.h"
#include "vireo/domain/Estatisticas.h"
#include "AvisoProgresso.h"
#include "ContaRegistros.h"
#include "DadosBanco.h"
#include "LeitorAntecipado.h"

#include "vireo/db/DataPacketError.h"
#include "vireo/db/DataPacketReader.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include "qor/BackupFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace vireo::backup {

namespace {

// A failure with the message the user sees and why.
struct Falha
{
    QString mensagem;
    QString detalhe;
};

const QString kFalhaRestauracao = u"Falha na Restauração."_s;

// One table's data file opened, its columns matched by name to the table's.
struct TabelaArquivo
{
    QString tabela;
    std::unique_ptr<QFile> arquivo;
    std::unique_ptr<db::DataPacketReader> leitor;
    std::vector<int> colunaDoCampo; // for each field of the file: the table column
    int colunas = 0;
    std::vector<int> chave;         // table columns of the key
    std::vector<char> campoDeChave; // for each field of the file: part of the key
    QStringList nomesColunas;
    qint64 registros = 0;
    // The largest key inserted (none yet: empty), for the table's generator; not known when a
    // row came without an integer key (the table's trigger may have given it one).
    bool chaveConhecida = true;
    std::optional<qint64> maiorChave;
};

TabelaArquivo abre(db::Database &db, db::Transaction &tr, const QString &tabela, const QString &caminho)
{
    TabelaArquivo t;
    t.tabela = tabela;
    t.arquivo = std::make_unique<QFile>(caminho);
    if (!t.arquivo->open(QIODevice::ReadOnly))
        throw Falha{kFalhaRestauracao, u"Não foi possível ler %1: %2"_s.arg(caminho, t.arquivo->errorString())};
    t.registros = detail::contaRegistros(*t.arquivo);
    try {
        t.leitor = std::make_unique<db::DataPacketReader>(*t.arquivo);
    } catch (const db::DataPacketError &e) {
        throw Falha{kFalhaRestauracao, TabelasBackup::arquivo(tabela) + u": "_s + e.message()};
    }
    const db::Statement st = db.prepare(tr, u"SELECT * FROM "_s + tabela);
    for (const db::ColumnInfo &c : st.columns())
        t.nomesColunas << c.name.toUpper();
    t.colunas = int(t.nomesColunas.size());
    for (const db::PacketField &f : t.leitor->fields()) {
        const int i = int(t.nomesColunas.indexOf(f.name.toUpper()));
        if (i < 0)
            throw Falha{kFalhaRestauracao, u"A coluna %1 do arquivo %2 não existe na tabela %3."_s
                                               .arg(f.name, TabelasBackup::arquivo(tabela), tabela)};
        t.colunaDoCampo.push_back(i);
    }
    for (const QString &k : TabelasBackup::chave(tabela))
        t.chave.push_back(int(t.nomesColunas.indexOf(k)));
    for (int coluna : t.colunaDoCampo)
        t.campoDeChave.push_back(std::find(t.chave.begin(), t.chave.end(), coluna) != t.chave.end());
    if (t.chave.size() != 1 || std::find(t.colunaDoCampo.begin(), t.colunaDoCampo.end(), t.chave[0]) == t.colunaDoCampo.end())
        t.chaveConhecida = false;
    return t;
}

// The key of a row read from the file (campos: one value per field of the file).
QString textoChave(const TabelaArquivo &t, const std::vector<db::Value> &campos)
{
    QStringList partes;
    for (int i : t.chave) {
        if (i < 0)
            continue;
        const auto f = std::find(t.colunaDoCampo.begin(), t.colunaDoCampo.end(), i);
        const db::Value v = f == t.colunaDoCampo.end() ? db::Value() : campos[size_t(f - t.colunaDoCampo.begin())];
        partes << t.nomesColunas[i] + u'=' + (db::isNull(v) ? u"(nulo)"_s : v.toString());
    }
    return partes.join(u", "_s);
}

// Keeps the largest key of the rows inserted.
void anotaChave(TabelaArquivo &t, const std::vector<db::Value> &campos)
{
    const auto f = std::find(t.colunaDoCampo.begin(), t.colunaDoCampo.end(), t.chave[0]);
    const db::Value &v = campos[size_t(f - t.colunaDoCampo.begin())];
    const int tipo = v.metaType().id();
    if (db::isNull(v) || (tipo != QMetaType::Int && tipo != QMetaType::LongLong && tipo != QMetaType::Short)) {
        t.chaveConhecida = false;
        return;
    }
    const qint64 chave = v.toLongLong();
    t.maiorChave = t.maiorChave ? std::max(*t.maiorChave, chave) : chave;
}

// Empties nothing and loads one table; rows refused by a key or a missing master are
// counted and listed, anything else ends the restore.
void recarrega(db::Database &db, db::Transaction &tr, TabelaArquivo &t, const EventosBackup &ev, LinhasRestauradas &linhas,
               std::vector<Descarte> &descartes)
{
    if (ev.status)
        ev.status(u"Restaurando tabela "_s + t.tabela);
    QStringList marcas;
    for (int i = 0; i < t.colunas; ++i)
        marcas << u"?"_s;
    db::Statement ins = db.prepare(tr, u"INSERT INTO %1 (%2) VALUES (%3)"_s
                                           .arg(t.tabela, t.nomesColunas.join(u", "_s), marcas.join(u", "_s)));
    detail::AvisoProgresso aviso(ev, t.registros);
    std::vector<db::Value> campos;
    detail::LeitorAntecipado leitor(*t.leitor);
    for (;;) {
        try {
            if (!leitor.next(campos))
                break;
        } catch (const db::DataPacketError &e) {
            throw Falha{kFalhaRestauracao, TabelasBackup::arquivo(t.tabela) + u": "_s + e.message()};
        }
        ++linhas.lidas;
        // A table column the file lacks keeps the null it was prepared with. The values are
        // handed over, but the key's stay for a refused row's report.
        for (size_t f = 0; f < campos.size(); ++f) {
            if (t.campoDeChave[f])
                ins.setParam(t.colunaDoCampo[f], campos[f]);
            else
                ins.setParam(t.colunaDoCampo[f], std::move(campos[f]));
        }
        try {
            ins.execute(tr);
            ++linhas.inseridas;
            if (t.chaveConhecida)
                anotaChave(t, campos);
        } catch (const db::FbError &e) {
            // A failed statement is undone by itself; the transaction goes on.
            QString motivo;
            if (e.hasCode(db::gds::UniqueKeyViolation) || e.hasCode(db::gds::NoDuplicates))
                motivo = u"chave duplicada"_s;
            else if (e.hasCode(db::gds::ForeignKey))
                motivo = u"registro mestre ausente"_s;
            else
                throw Falha{kFalhaRestauracao, u"Tabela %1, registro %2 (%3): %4"_s
                                                   .arg(t.tabela).arg(linhas.lidas).arg(textoChave(t, campos), e.message())};
            ++linhas.descartadas;
            descartes.push_back({t.tabela, textoChave(t, campos), motivo});
        }
        aviso.linha(linhas.lidas);
    }
    aviso.fim(linhas.lidas);
}

// The five data files unpacked from an archive, by their bare names, into a folder.
struct Desempacotamento
{
    bool completo = false;
    bool repetida = false; // a table's file came twice
    QSet<QString> extraidas;
    QString erro;
};

Desempacotamento desempacota(const QString &arquivo, const QString &pasta)
{
    Desempacotamento d;
    qor::TBackupFile bf;
    bf.setOnError([&](qor::TBackupFile &, qint32, const QString &texto) { d.erro = texto; });
    bf.setOnRestoreFile([&](qor::TBackupFile &, QString &alvo, qint32, bool &restaura) {
        const QString tabela = TabelasBackup::tabelaDoArquivo(alvo);
        restaura = !tabela.isEmpty();
        if (!restaura)
            return;
        if (d.extraidas.contains(tabela))
            d.repetida = true;
        d.extraidas.insert(tabela);
        alvo = QDir(pasta).filePath(TabelasBackup::arquivo(tabela));
    });
    d.completo = bf.Restore(arquivo, pasta);
    return d;
}

// A generator's value after the reload: the largest key inserted, or the table's largest when
// a key came from the trigger.
std::int32_t maiorValor(db::Transaction &tr, const std::vector<TabelaArquivo> &tabelas, const QString &tabela,
                        const QString &campo)
{
    for (const TabelaArquivo &t : tabelas)
        if (t.tabela == tabela && t.chaveConhecida && t.chave.size() == 1 && t.nomesColunas.value(t.chave[0]) == campo)
            return std::int32_t(t.maiorChave.value_or(0));
    return tr.scalar(u"SELECT COALESCE(MAX(%1), 0) FROM %2"_s.arg(campo, tabela)).toInt();
}

} // namespace

RestauracaoBanco::RestauracaoBanco(db::Database &db, EventosBackup eventos) : m_db(db), m_eventos(std::move(eventos)) {}

QString RestauracaoBanco::textoVersaoDiferente()
{
    return u"ATENÇÃO:\r\rEste arquivo contém uma versão diferente da versão atual do Banco de Dados.\r"
            "A restauração poderá não ter sucesso.\r\rConfirma a operação?"_s;
}

QString RestauracaoBanco::cnpjFormatado(const QString &cnpj)
{
    const QString d = cnpj.left(14).leftJustified(14, u' ');
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

QString RestauracaoBanco::textoOutraPrefeitura(const QString &cnpj, const QString &departamento)
{
    return u"ATENÇÃO:\rEste backup contém dados de outra Prefeitura ou Departamento/Secretaria.\r\rCNPJ: "_s
           + cnpjFormatado(cnpj) + u'\r' + u"Depart/Sec.: "_s + departamento.trimmed() + u"\r\r"_s
           + u"Seus dados de configuração serão ALTERADOS."_s + u'\r' + u"Confirma a restauração?"_s;
}

QString RestauracaoBanco::textoDescartes(const std::vector<LinhasRestauradas> &tabelas, const std::vector<Descarte> &descartes)
{
    QString t = u"ATENÇÃO:\rO banco de dados recusou registros desta cópia, que ficarão de fora da restauração:\r\r"_s;
    for (const LinhasRestauradas &l : tabelas)
        if (l.descartadas > 0)
            t += u"%1: %2 de %3 registros\r"_s.arg(l.tabela).arg(l.descartadas).arg(l.lidas);
    t += u'\r';
    constexpr size_t kListados = 20;
    for (size_t i = 0; i < descartes.size() && i < kListados; ++i)
        t += u"%1 %2: %3\r"_s.arg(descartes[i].tabela, descartes[i].chave, descartes[i].motivo);
    if (descartes.size() > kListados)
        t += u"... e mais %1.\r"_s.arg(descartes.size() - kListados);
    t += u"\rConfirma a restauração sem estes registros?"_s;
    return t;
}

int RestauracaoBanco::outrasConexoes(db::Database &db)
{
    db::Transaction tr = db.startTransaction();
    const int n = detail::outrasConexoes(tr);
    tr.commit();
    return n;
}

ResultadoRestauracao RestauracaoBanco::restaura(const QString &arquivo, const OpcoesRestauracao &opcoes)
{
    ResultadoRestauracao r;
    QElapsedTimer relogio;
    relogio.start();
    const auto fase = [&](const QString &nome) {
        r.fases.push_back({nome, relogio.nsecsElapsed() / 1e9});
        relogio.restart();
    };
    const auto pergunta = [&](Pergunta p, const QString &texto) { return m_eventos.pergunta && m_eventos.pergunta(p, texto); };
    try {
        if (!QFileInfo::exists(arquivo))
            throw Falha{kFalhaRestauracao, u"Arquivo não encontrado: %1"_s.arg(arquivo)};
        r.titulo = qor::TBackupFile().GetArchiveTitle(arquivo);
        const std::optional<TituloBackup> titulo = TituloBackup::interpreta(r.titulo);
        if (!titulo)
            throw Falha{kFalhaRestauracao, u"Arquivo inválido"_s};

        {
            db::Transaction tr = m_db.startTransaction();
            const QString versaoAtual = QString::number(detail::versaoBanco(tr));
            const detail::Prefeitura atual = detail::prefeitura(tr);
            tr.commit();
            if ((!titulo->temVersao || titulo->versao != versaoAtual) && !pergunta(Pergunta::VersaoDiferente, textoVersaoDiferente())) {
                r.cancelado = true;
                return r;
            }
            if (titulo->temPrefeitura
                && (titulo->cnpj.trimmed() != atual.cnpj.trimmed() || titulo->departamento != atual.departamento.trimmed())
                && !pergunta(Pergunta::OutraPrefeitura, textoOutraPrefeitura(titulo->cnpj, titulo->departamento))) {
                r.cancelado = true;
                return r;
            }
        }
        fase(u"verificação"_s);

        if (!opcoes.pastaCopiaAutomatica.isEmpty()) {
            if (!QDir().mkpath(opcoes.pastaCopiaAutomatica))
                throw Falha{u"Falha na Cópia."_s,
                            u"Não foi possível criar a pasta %1."_s.arg(opcoes.pastaCopiaAutomatica)};
            r.copiaAutomatica = QDir(opcoes.pastaCopiaAutomatica).filePath(CopiaBanco::nomeCopiaAutomatica());
            CopiaBanco copia(m_db, m_eventos);
            const ResultadoCopia c = copia.copia(r.copiaAutomatica);
            if (!c.sucesso) {
                r.copiaAutomatica.clear();
                throw Falha{u"Falha na Cópia."_s,
                            u"A cópia automática dos dados atuais falhou; nada foi restaurado. "_s + c.detalhe};
            }
            fase(u"cópia automática"_s);
        }

        // Unpack only the five data files, by their bare names, into a directory of our own.
        QTemporaryDir temp;
        if (!temp.isValid())
            throw Falha{kFalhaRestauracao, u"Não foi possível criar uma pasta temporária: %1"_s.arg(temp.errorString())};
        // The archive is unpacked on a thread of its own while the deletes run here: on a full
        // register both take a while, and the reload needs both.
        std::future<Desempacotamento> desempacotamento =
            std::async(std::launch::async, [&arquivo, pasta = temp.path()] { return desempacota(arquivo, pasta); });

        // All or nothing: the deletes, the reload and the generators in one transaction, on an
        // attachment of our own in the register's code page: the texts go in as its bytes, so
        // the engine translates no value and keeps no translated copy of each text BLOB.
        db::ConnectionParams paramsCarga = m_db.params();
        paramsCarga.characterSet = db::CharacterSet::Win1252;
        db::Database carga = db::Database::attach(paramsCarga);
        db::TransactionOptions escrita;
        escrita.lockTimeout = 10;
        db::Transaction tr = carga.startTransaction(escrita);
        for (const QString &tabela : TabelasBackup::nomes()) {
            tr.execute(u"DELETE FROM "_s + tabela);
            fase(u"exclusão "_s + tabela);
        }

        // The window keeps being painted while the rest of the archive is unpacked.
        while (desempacotamento.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (m_eventos.processaEventos)
                m_eventos.processaEventos();
        const Desempacotamento d = desempacotamento.get();
        if (!d.completo || d.repetida || d.extraidas.size() != TabelasBackup::nomes().size())
            throw Falha{u"Falha na descompactação do arquivo."_s,
                        d.repetida ? u"O arquivo contém uma tabela mais de uma vez."_s
                                   : d.erro.isEmpty() ? u"Faltam tabelas no arquivo."_s : d.erro};
        fase(u"desempacotamento"_s);

        std::vector<TabelaArquivo> tabelas;
        for (const QString &tabela : TabelasBackup::nomes())
            tabelas.push_back(abre(carga, tr, tabela, QDir(temp.path()).filePath(TabelasBackup::arquivo(tabela))));
        fase(u"abertura"_s);
        for (auto it = tabelas.rbegin(); it != tabelas.rend(); ++it) {
            r.tabelas.push_back({it->tabela});
            recarrega(carga, tr, *it, m_eventos, r.tabelas.back(), r.descartes);
            it->leitor.reset();
            it->arquivo.reset();
            fase(u"carga "_s + it->tabela);
        }
        if (m_eventos.status)
            m_eventos.status(QString());

        r.generators = {
            {u"GEN_SEQ_HABITESE"_s, maiorValor(tr, tabelas, u"HABITESE"_s, u"SEQUENCIAL_HABITESE"_s)},
            {u"SEQUENCIAL_OBRA"_s, maiorValor(tr, tabelas, u"OBRA"_s, u"ID_OBRA"_s)},
            {u"VINCULO_SEQ_VINC"_s, maiorValor(tr, tabelas, u"VINCULO"_s, u"SEQ_VINC"_s)},
            {u"GEN_ALVARA"_s, titulo->alvara},
            {u"GEN_HABITESE"_s, titulo->habitese},
        };
        if (!r.descartes.empty() && !pergunta(Pergunta::Descartes, textoDescartes(r.tabelas, r.descartes))) {
            r.cancelado = true;
            tr.rollback();
            return r;
        }
        for (const ValorGenerator &g : r.generators) {
            if (!detail::existeGenerator(tr, g.nome))
                throw Falha{kFalhaRestauracao, u"O generator %1 não existe: a próxima inclusão repetiria uma chave."_s.arg(g.nome)};
            tr.executeImmediate(u"SET GENERATOR %1 TO %2"_s.arg(g.nome).arg(g.valor));
        }
        fase(u"generators"_s);
        if (opcoes.simular) {
            tr.rollback();
            r.sucesso = true;
            r.mensagem = u"Simulação completada: nada foi alterado."_s;
            return r;
        }
        tr.commit();
        carga.detach();
        fase(u"commit"_s);
        // The reloaded rows went into indexes built for the old contents (or none); the
        // other tables (a large postal table) did not change.
        domain::RecalculaEstatisticas(m_db, TabelasBackup::nomes());
        fase(u"estatísticas"_s);
        r.sucesso = true;
        r.mensagem = u"Restauração completada."_s;
    } catch (const Falha &f) {
        r.mensagem = f.mensagem;
        r.detalhe = f.detalhe;
    } catch (const db::FbError &e) {
        r.mensagem = kFalhaRestauracao;
        r.detalhe = e.message();
    } catch (const qor::EBackupFileError &e) {
        r.mensagem = u"Falha na descompactação do arquivo."_s;
        r.detalhe = e.message();
    } catch (const std::exception &e) {
        r.mensagem = kFalhaRestauracao;
        r.detalhe = vireo::messageOf(e);
    }
    if (m_eventos.status)
        m_eventos.status(QString());
    if (m_eventos.progresso)
        m_eventos.progresso(0, 0);
    if (!r.sucesso && !r.cancelado) {
        // The reason is often a bare phrase of the archive or the engine: end it first.
        r.detalhe = r.detalhe.trimmed();
        if (!r.detalhe.isEmpty() && !r.detalhe.endsWith(u'.'))
            r.detalhe += u'.';
        r.detalhe += r.detalhe.isEmpty() ? u"Nenhum dado foi alterado."_s : u" Nenhum dado foi alterado."_s;
    }
    return r;
}

} // namespace vireo::backup
