#include "vireo/backup/CopiaBanco.h"

#include "vireo/backup/TabelasBackup.h"
#include "vireo/backup/TituloBackup.h"
#include "AvisoProgresso.h"
#include "DadosBanco.h"

#include "vireo/db/DataPacketError.h"
#include "vireo/db/DataPacketWriter.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include "qor/BackupFile.h"
#include "qor/PackedFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vireo::backup {

namespace {

struct Falha
{
    QString detalhe;
};

// Text BLOBs up to this many bytes come with the row, as texts.
constexpr int kTextoCurto = 1000;

bool nomeSimples(const QString &nome)
{
    static const QRegularExpression simples(u"^[A-Z][A-Z0-9_$]*$"_s);
    return simples.match(nome).hasMatch();
}

// The select of a table's copy: its columns in table order, a short text BLOB as a text (the
// engine hands it over with the row, instead of a BLOB read of four calls per value) and a
// long one as a BLOB in a column at the end. whenNull gets, per column, the column that holds
// its value when it is null. SELECT * when a name would need quoting.
QString selecaoDaCopia(const QString &tabela, const std::vector<db::ColumnInfo> &colunas, std::vector<int> &whenNull)
{
    QStringList lista;
    QStringList longos;
    whenNull.assign(colunas.size(), -1);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const QString &nome = colunas[i].name;
        if (!nomeSimples(nome) || colunas[i].alias != nome) {
            whenNull.clear();
            return u"SELECT * FROM "_s + tabela;
        }
        if (colunas[i].type != db::ColumnType::TextBlob) {
            lista << nome;
            continue;
        }
        lista << u"IIF(OCTET_LENGTH(%1) <= %2, CAST(%1 AS VARCHAR(%2) CHARACTER SET WIN1252), NULL) AS %1"_s.arg(nome).arg(kTextoCurto);
        longos << u"IIF(OCTET_LENGTH(%1) > %2, %1, NULL)"_s.arg(nome).arg(kTextoCurto);
        whenNull[i] = int(colunas.size()) + int(longos.size()) - 1;
    }
    if (longos.isEmpty()) {
        whenNull.clear();
        return u"SELECT * FROM "_s + tabela;
    }
    return u"SELECT "_s + (lista + longos).join(u", "_s) + u" FROM "_s + tabela;
}

void escreveTabela(db::Database &db, db::Transaction &tr, const QString &tabela, qor::PackedFile &arquivo,
                   const EventosBackup &ev, LinhasTabela &linhas)
{
    const qint64 total = tr.scalar(u"SELECT COUNT(*) FROM "_s + tabela).toLongLong();
    if (ev.status)
        ev.status(u"Copiando tabela "_s + tabela);
    detail::AvisoProgresso aviso(ev, total);
    std::vector<db::PacketField> campos;
    std::vector<int> whenNull;
    QString selecao;
    {
        const db::Statement todas = db.prepare(tr, u"SELECT * FROM "_s + tabela);
        for (const db::ColumnInfo &c : todas.columns()) {
            const auto f = db::PacketField::fromColumn(c);
            if (!f)
                throw Falha{u"A coluna %1 da tabela %2 tem um tipo que a cópia não comporta."_s.arg(c.name, tabela)};
            campos.push_back(*f);
        }
        selecao = selecaoDaCopia(tabela, todas.columns(), whenNull);
    }
    db::Statement st = db.prepare(tr, selecao);
    // The rows go from the engine's message into the packet file without values in between:
    // the Windows-1252 bytes the file holds are those the attachment hands over.
    st.setDecodeOnDemand(true);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Falha{u"Não foi possível criar %1: %2"_s.arg(arquivo.fileName(), arquivo.failure())};
    db::DataPacketWriter escritor(arquivo, std::move(campos));
    st.execute(tr);
    while (st.fetch()) {
        escritor.writeRow(st, whenNull);
        aviso.linha(++linhas.linhas);
    }
    aviso.fim(linhas.linhas);
    escritor.finish();
    arquivo.close();
    if (!arquivo.failure().isEmpty())
        throw Falha{u"Erro na gravação de %1: %2"_s.arg(arquivo.fileName(), arquivo.failure())};
}

} // namespace

CopiaBanco::CopiaBanco(db::Database &db, EventosBackup eventos) : m_db(db), m_eventos(std::move(eventos)) {}

QString CopiaBanco::nomeCopiaAutomatica(const QDateTime &quando)
{
    return u"BKP_"_s + quando.toString(u"ddMMyyyy_HHmmss"_s) + u".bks"_s;
}

ResultadoCopia CopiaBanco::copia(const QString &arquivo)
{
    QElapsedTimer relogio;
    relogio.start();
    ResultadoCopia r;
    r.mensagem = u"Falha na Cópia."_s;
    try {
        QTemporaryDir temp;
        if (!temp.isValid())
            throw Falha{u"Não foi possível criar uma pasta temporária: %1"_s.arg(temp.errorString())};

        // The copy reads through an attachment of its own in the register's code page: the
        // engine then hands text BLOBs over as stored instead of translating each one.
        if (!m_db.isOpen())
            throw Falha{u"O banco de dados não está aberto."_s};
        db::ConnectionParams paginaCodigo = m_db.params();
        paginaCodigo.characterSet = db::CharacterSet::Win1252;
        db::Database leitor = db::Database::attach(paginaCodigo);

        // One snapshot for everything: a work in the copy has its links and certificates, and
        // the numbers of the title are those of the moment the copy began.
        db::TransactionOptions leitura;
        leitura.isolation = db::TransactionOptions::Isolation::Snapshot;
        leitura.readOnly = true;
        db::Transaction tr = leitor.startTransaction(leitura);
        const std::int32_t alvara = detail::valorGenerator(tr, u"GEN_ALVARA"_s);
        const std::int32_t habitese = detail::valorGenerator(tr, u"GEN_HABITESE"_s);
        const detail::Prefeitura pref = detail::prefeitura(tr);
        r.titulo = TituloBackup::monta(pref.cnpj, pref.departamento, detail::versaoBanco(tr), alvara, habitese);

        // Each table file is compressed into the archive's blocks on a second thread while the
        // next rows are read.
        QStringList arquivos;
        std::vector<std::unique_ptr<qor::PackedFile>> empacotados;
        for (const QString &tabela : TabelasBackup::nomes()) {
            const QString caminho = QDir(temp.path()).filePath(TabelasBackup::arquivo(tabela));
            r.tabelas.push_back({tabela, 0});
            empacotados.push_back(std::make_unique<qor::PackedFile>(caminho, qor::TCompressionLevel::clDefault));
            escreveTabela(leitor, tr, tabela, *empacotados.back(), m_eventos, r.tabelas.back());
            arquivos << caminho;
        }
        tr.commit();
        leitor.detach();
        if (m_eventos.status)
            m_eventos.status(QString());

        qor::TBackupFile bf;
        bf.setBackupMode(qor::TBackupMode::bmAll);
        bf.setCompressionLevel(qor::TCompressionLevel::clDefault);
        bf.setSaveFileID(true);
        bf.setStoreFileNamesOnly(true);
        bf.setBackupTitle(r.titulo);
        for (const auto &p : empacotados)
            bf.usePacked(*p);
        QString erroArquivo;
        bf.setOnError([&](qor::TBackupFile &, qint32, const QString &texto) { erroArquivo = texto; });
        bf.setOnProgress([&](qor::TBackupFile &, const QString &, qor::TPercentage, bool &) {
            if (m_eventos.processaEventos)
                m_eventos.processaEventos();
        });
        if (!bf.Backup(arquivos, arquivo))
            throw Falha{erroArquivo.isEmpty() ? u"O arquivo %1 não foi gravado."_s.arg(arquivo)
                                              : erroArquivo + u": "_s + arquivo};
        r.compressao = bf.CompressionRate();

        // Read back what was written: the title and the list of the five files.
        qor::TBackupFile verifica;
        verifica.setOnError([&](qor::TBackupFile &, qint32, const QString &texto) { erroArquivo = texto; });
        QStringList lista;
        if (verifica.GetArchiveTitle(arquivo, &lista) != r.titulo)
            throw Falha{u"O título gravado em %1 não confere."_s.arg(arquivo)};
        QStringList guardadas;
        for (const QString &linha : std::as_const(lista))
            if (const QString t = TabelasBackup::tabelaDoArquivo(linha.section(u'\t', 0, 0)); !t.isEmpty())
                guardadas << t;
        for (const QString &tabela : TabelasBackup::nomes())
            if (!guardadas.contains(tabela))
                throw Falha{u"A lista de arquivos gravada em %1 não contém %2."_s.arg(arquivo, TabelasBackup::arquivo(tabela))};
        r.bytes = QFileInfo(arquivo).size();
        r.sucesso = true;
        r.mensagem = u"Cópia gerada."_s;
    } catch (const Falha &f) {
        r.detalhe = f.detalhe;
    } catch (const db::FbError &e) {
        r.detalhe = e.message();
    } catch (const std::exception &e) {
        r.detalhe = vireo::messageOf(e);
    }
    if (m_eventos.status)
        m_eventos.status(QString());
    if (m_eventos.progresso)
        m_eventos.progresso(0, 0);
    r.milissegundos = relogio.elapsed();
    return r;
}

} // namespace vireo::backup
