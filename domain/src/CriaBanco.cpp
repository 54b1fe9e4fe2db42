#include "vireo/domain/CriaBanco.h"

#include "qor/CodePages.h"
#include "vireo/ProcessAlive.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <exception>


using namespace Qt::StringLiterals;

namespace vireo::domain {

QString CriticaLoginAdministrador(const QString &login)
{
    if (login.trimmed().isEmpty())
        return u"A identificação do usuário deve ser informada."_s;
    if (login.size() > 8)
        return u"A identificação do usuário deve ter até 8 caracteres."_s;
    for (QChar c : login) {
        if (c.isSpace() || !c.isPrint())
            return u"A identificação do usuário não pode conter espaços."_s;
    }
    if (!qor::fitsWindows1252(login))
        return u"A identificação do usuário contém caracteres não permitidos."_s;
    return {};
}

QString CriticaSenhaAdministrador(const QString &senha)
{
    if (senha.isEmpty())
        return u"Deve ser informado uma senha."_s;
    if (senha.size() > 8)
        return u"A senha deve ter até 8 caracteres."_s;
    for (QChar c : senha) {
        // The login window turns every letter typed into lower case.
        if (c.isUpper())
            return u"A senha não pode conter letras maiúsculas."_s;
        if (!c.isPrint())
            return u"A senha contém caracteres não permitidos."_s;
    }
    return {};
}

QString GeraSenha()
{
    // No l, o, 0 or 1, which are easily read one for the other.
    static const QString alphabet = u"abcdefghijkmnpqrstuvwxyz23456789"_s;
    QString s;
    for (int i = 0; i < 8; ++i)
        s += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return s;
}

namespace {

// Fills a new database; the version item goes last, so that a database cut short never
// passes for a complete one.
void preenche(db::Database &db, const QString &login, const QString &senha,
              const std::function<void(db::Database &)> &complemento)
{
    Schema::criaEstrutura(db);
    ReferenceData::carrega(db);
    db.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS, DT_ATUALIZACAO) "
                        u"VALUES (?, ?, 3, ?, ?)"_s,
                        {login.toUpper(), u"Administrador do Sistema"_s, PasswordHash::hash(senha),
                         QDateTime(QDate::currentDate(), QTime(0, 0))});
    if (complemento)
        complemento(db);
    Schema::gravaVersao(db);
}

void descarta(db::Database &db)
{
    // The first error is the one to report.
    try {
        db.drop();
    } catch (const db::FbError &dropError) {
        qWarning("O banco de dados incompleto não pôde ser removido: %s", qUtf8Printable(dropError.message()));
    }
}

} // namespace

QString NomeTemporarioDoBanco(const QString &arquivo)
{
    const QFileInfo final(arquivo);
    return final.dir().filePath(u"."_s + final.fileName() + u".criando-"_s +
                                QString::number(QCoreApplication::applicationPid()) + u'-' +
                                QString::number(QRandomGenerator::system()->generate64(), 36));
}

namespace {

// Removes the temporaries of creations of this name whose process has ended (killed half-way).
void removeRestosDeCriacao(const QString &arquivo)
{
    const QFileInfo final(arquivo);
    const QString prefixo = u"."_s + final.fileName() + u".criando-"_s;
    const QDir pasta = final.dir();
    for (const QString &nome : pasta.entryList({prefixo + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString resto = nome.mid(prefixo.size());
        bool ok = false;
        const qint64 pid = resto.section(u'-', 0, 0).toLongLong(&ok);
        if (ok && resto.contains(u'-') && !vireo::processAlive(pid) && !QFile::remove(pasta.filePath(nome)))
            qWarning("Resto de criação de banco não removido: %s", qUtf8Printable(pasta.filePath(nome)));
    }
}

} // namespace

db::Database CriaBanco(const db::ConnectionParams &params, const QString &login, const QString &senha,
                       const std::function<void(db::Database &)> &complemento)
{
    if (const QString e = CriticaLoginAdministrador(login); !e.isEmpty())
        throw db::DbUsageError(e);
    if (const QString e = CriticaSenhaAdministrador(senha); !e.isEmpty())
        throw db::DbUsageError(e);

    if (params.isRemote()) {
        db::Database db = db::Database::create(params);
        try {
            preenche(db, login, senha, complemento);
        } catch (const std::exception &) {
            descarta(db);
            throw;
        }
        return db;
    }

    // A local file is built under a temporary name beside it and takes its name only when
    // complete: a process killed half-way leaves nothing under the name.
    if (QFileInfo(params.serverName).exists() || QFileInfo(params.serverName).isSymLink())
        throw db::DbUsageError(u"O arquivo %1 já existe."_s.arg(QDir::toNativeSeparators(params.serverName)));
    removeRestosDeCriacao(params.serverName);
    db::ConnectionParams temporario = params;
    temporario.serverName = NomeTemporarioDoBanco(params.serverName);
    db::Database db = db::Database::create(temporario);
    try {
        preenche(db, login, senha, complemento);
    } catch (const std::exception &) {
        descarta(db);
        throw;
    }
    db.detach();
    // rename() never replaces a file that appeared in the meantime.
    QFile arquivo(temporario.serverName);
    if (!arquivo.rename(params.serverName)) {
        const QString motivo = arquivo.errorString();
        QFile::remove(temporario.serverName);
        throw db::DbUsageError(u"Erro ao dar o nome %1 ao banco de dados criado: %2"_s.arg(
            QDir::toNativeSeparators(params.serverName), motivo));
    }
    return db::Database::attach(params);
}

} // namespace vireo::domain
