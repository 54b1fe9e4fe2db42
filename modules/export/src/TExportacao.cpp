#include "vireo/export/TExportacao.h"

#include "vireo/Error.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/CamposExportacao.h"
#include "vireo/export/ErroGravacao.h"
#include "vireo/export/TArquivoExportacao.h"
#include "vireo/export/THabitesesDaLista.h"

#include "vireo/domain/Paths.h"

#include "qor/QorFileVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace vireo::exportacao {

namespace {

const QString kErroSelecao = QStringLiteral("Erro na seleção das obras para transmissão.");
const QString kErroMarca = QStringLiteral("Erro ao Marcar a obra como em exportação.");

// The CNPJ names the file: it may not lead out of the directory or hold what no file
// system takes in a name.
bool serveDeNomeDeArquivo(const QString &texto)
{
    for (QChar c : texto)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

// The columns the work line reads, and the work's key.
QString colunasDaLinha()
{
    QStringList nomes{QStringLiteral("IDENTIFICACAO_OBRA")};
    for (size_t i = 1; i + 1 < aRegTipo2.size(); ++i)
        nomes << aRegTipo2[i].nome();
    return nomes.join(QStringLiteral(", "));
}

// Looks the columns of a statement up by name once, not for every field of every row.
class LinhaDaConsulta
{
public:
    explicit LinhaDaConsulta(const db::Statement &s) : m_s(s)
    {
        for (int i = 0; i < s.columnCount(); ++i)
            m_indice.insert(s.columns()[size_t(i)].alias.toUpper(), i);
    }
    db::Value operator()(const QString &campo) const
    {
        const auto it = m_indice.constFind(campo);
        if (it == m_indice.constEnd())
            throw db::DbUsageError(QStringLiteral("Campo %1 não encontrado.").arg(campo));
        return m_s.value(*it);
    }

private:
    const db::Statement &m_s;
    QHash<QString, int> m_indice;
};

} // namespace

TExportacao::TExportacao() : m_db(db::Session::first()) {}

TExportacao::TExportacao(const db::Database &db) : m_db(db) {}

QDateTime TExportacao::InicioDoPeriodo(int mes, int ano) { return QDateTime(QDate(ano, mes, 1), QTime(0, 0)); }

QDateTime TExportacao::FimDoPeriodo(int mes, int ano) { return QDateTime(QDate(ano, mes, 1).addMonths(1), QTime(0, 0)); }

QString TExportacao::SqlListaObras(const QString &colunas, bool ordenada)
{
    QString sql = QStringLiteral("SELECT ") + colunas +
                  QStringLiteral(" FROM V_DADOS_EXPORTACAO V_dados_exportacao\n"
                                 "WHERE (v_dados_exportacao.numero_alvara is not null) and\n"
                                 "(v_dados_exportacao.numero_alvara <> '') and\n"
                                 "( (DATA_ATUALIZACAO_OBRA >= :DT_INICIO\n"
                                 "                AND DATA_ATUALIZACAO_OBRA < :DT_FIM) or\n"
                                 "\t(DATA_HABITESE >= :DT_INICIO\n"
                                 "                AND DATA_HABITESE < :DT_FIM)   )");
    if (ordenada)
        sql += QStringLiteral("\nORDER BY IDENTIFICACAO_OBRA, IDENTIFICACAO_RESPONSAVEL");
    return sql;
}

QString TExportacao::SqlPrefeitura()
{
    return QStringLiteral("SELECT PREFEITURA.ID_PREFEITURA,\n"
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
                          "FROM PREFEITURA");
}

QString TExportacao::ValidaDiretorio(QString &diretorio)
{
    QString d = diretorio.trimmed();
    if (d.isEmpty())
        return QStringLiteral("Deve-se informar o diretório para geração dos arquivos.");
    if (!d.endsWith(u'/') && !d.endsWith(QDir::separator()))
        d += QDir::separator();
    diretorio = d;
    if (!QFileInfo(d).isDir())
        return QStringLiteral("Diretório para geração dos arquivos não existe.");
    return {};
}

QString TExportacao::VersaoDoPrograma()
{
    const qor::QorFileVersion versao(nullptr, QCoreApplication::applicationFilePath());
    return versao.FileVersion();
}

QString TExportacao::MensagemSucesso(const QString &nomeArquivo, const QString &diretorio)
{
    return QStringLiteral("Arquivo (") + nomeArquivo + QStringLiteral(") com as Obras foi gerado com sucesso em ") + diretorio;
}

QString TExportacao::PerguntaTransmissao()
{
    return QStringLiteral("ATENÇÃO:\r\rNeste momento, é possível enviar o \rarquivo de Obras para o KELM.\r\r"
                          "Confirma o envio do arquivo?");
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
        r.mensagem = QStringLiteral("Mês ou ano de referência inválido.");
        return r;
    }

    // One moment names the file and dates the header.
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime momento(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QDateTime inicio = InicioDoPeriodo(mes, ano);
    const QDateTime fim = FimDoPeriodo(mes, ano);
    const QString versao = m_versao ? *m_versao : VersaoDoPrograma();

    QFile arquivo;
    // Only a file this run created is deleted: a name it could not open may belong to
    // someone else.
    bool criado = false;
    QString erro;
    const auto descarta = [&](const std::exception &e) {
        if (arquivo.isOpen())
            arquivo.close();
        if (criado)
            arquivo.remove();
        r.sucesso = false;
        r.mensagem = erro;
        r.detalhe = vireo::messageOf(e);
    };

    try {
        // The "G" marks are committed with the run, also when it fails, so that the marks can
        // then be settled as "N".
        m_db.autoRun([&](db::Transaction &t) {
            try {
                erro = kErroSelecao;
                QHash<QString, db::Value> prefeitura;
                {
                    db::Statement s = m_db.prepare(t, SqlPrefeitura());
                    s.execute(t);
                    if (s.fetch())
                        for (int i = 0; i < s.columnCount(); ++i)
                            prefeitura.insert(s.columns()[size_t(i)].alias.toUpper(), s.value(i));
                    s.closeCursor();
                }
                db::Statement conta = m_db.prepare(t, SqlListaObras(QStringLiteral("COUNT(*)"), false));
                conta.setParam(QStringLiteral("DT_INICIO"), inicio);
                conta.setParam(QStringLiteral("DT_FIM"), fim);
                conta.execute(t);
                const int total = conta.fetch() ? conta.value(0).toInt() : 0;
                conta.closeCursor();

                const QString cnpj = prefeitura.value(QStringLiteral("ID_PREFEITURA")).toString();
                if (!serveDeNomeDeArquivo(cnpj)) {
                    erro = QStringLiteral("O CNPJ da Prefeitura (") + cnpj + QStringLiteral(") não serve de nome de arquivo.");
                    throw ErroGravacao(QStringLiteral("Nome de arquivo inválido."));
                }
                r.nomeArquivo = TArquivoExportacao::NomeArquivo(cnpj, momento);
                r.arquivo = r.diretorio + r.nomeArquivo;
                erro = QStringLiteral("Erro na criação do arquivo de transmissão (") + r.arquivo + QStringLiteral(").");
                arquivo.setFileName(r.arquivo);
                if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw ErroGravacao(arquivo.errorString());
                criado = true;

                TArquivoExportacao gravador(arquivo);
                gravador.GravaHeader(
                    erro, [&](const QString &campo) { return prefeitura.value(campo); }, momento, ano, mes, total > 0, versao);

                erro = kErroSelecao;
                db::Statement lista = m_db.prepare(t, SqlListaObras(colunasDaLinha()));
                lista.setParam(QStringLiteral("DT_INICIO"), inicio);
                lista.setParam(QStringLiteral("DT_FIM"), fim);
                db::Statement marca = m_db.prepare(t, QStringLiteral("UPDATE OBRA SET IN_TRANSMITIDO = 'G' WHERE ID_OBRA = ?"));
                THabitesesDaLista habiteses(m_db, t, inicio, fim);
                lista.execute(t);
                const LinhaDaConsulta obra(lista);
                while (lista.fetch()) {
                    gravador.GravaReg2(erro, obra);
                    r.habiteses += gravador.GravaReg3(erro, obra, habiteses);
                    erro = kErroMarca;
                    marca.setParam(0, obra(QStringLiteral("IDENTIFICACAO_OBRA")));
                    marca.execute(t);
                    ++r.obras;
                    if (m_progresso)
                        m_progresso(r.obras, total);
                }
                gravador.GravaFechamento(erro, 2 + r.obras + r.habiteses);

                erro = QStringLiteral("Erro na Gravação do fechamento no arquivo de transmissão.");
                if (!arquivo.flush())
                    throw ErroGravacao(arquivo.errorString());
                arquivo.close();
                if (arquivo.error() != QFileDevice::NoError)
                    throw ErroGravacao(arquivo.errorString());
                r.sucesso = true;
                r.mensagem = MensagemSucesso(r.nomeArquivo, r.diretorio);
            } catch (const std::exception &e) {
                descarta(e);
            }
        });
    } catch (const std::exception &e) {
        // The run's marks could not be committed: the file stands for nothing.
        erro = kErroMarca;
        descarta(e);
    }
    return r;
}

QString TExportacao::AcertaInTransmitido(const QString &flag, QString *detalhe)
{
    try {
        m_db.autoRun([&](db::Transaction &t) {
            t.execute(QStringLiteral("UPDATE OBRA SET IN_TRANSMITIDO = ? WHERE IN_TRANSMITIDO = 'G'"), {flag});
        });
    } catch (const std::exception &e) {
        if (detalhe)
            *detalhe = vireo::messageOf(e);
        return QStringLiteral("Erro ao acertar a Marca de obras transmitidas.");
    }
    return {};
}

TExportacao::Transmissao TExportacao::Transmite(const QString &arquivo, QString *programa,
                                                const domain::VireoLib::FileChooser &escolha)
{
    const QString pasta = domain::VireoLib::VireoNetPath(escolha);
    const QString exe = pasta + QStringLiteral("VireoNet.exe");
    if (programa)
        *programa = exe;
    if (!QFileInfo(exe).isFile())
        return Transmissao::ProgramaAusente;
    if (exe.contains(u'"') || arquivo.contains(u'"'))
        return Transmissao::CaminhoRecusado;
    // Both paths quoted: a folder with blanks still names one program and one argument.
    domain::VireoLib::ExecutaEAguarda(u'"' + exe + QStringLiteral("\" \"") + arquivo + u'"');
    return Transmissao::Executada;
}

} // namespace vireo::exportacao
