/*
 * Supplies the start-up decisions and texts that need no window of their own: where the database
 * is looked for, what to say when connecting fails, the Qt translation, the control directory, the
 * status panel texts and the date format. Most functions only turn their arguments into a string.
 * The exceptions read or create files and directories, or install a translator in the running
 * application. Application directories are passed with their trailing separator, because names are
 * appended to them directly.
 */
#include "vireo/host/StartupRules.h"

#include "vireo/db/ConnectionParams.h"
#include "vireo/domain/Paths.h"
#include "vireo/host/SystemConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireo::host::StartupRules {

QString findDatabaseFile(const QString &applicationDirectory)
{
    return SystemConfiguration::databaseOfDataFolder(applicationDirectory);
}

// Builds the message in stages: the general failure, then either the advice for an unconfigured
// database, or the path, the reason and, for a missing local file, the advice on creating one.
QString connectionFailureText(const QString &databasePath, const QString &reason,
                              const QString &applicationDirectory)
{
    QString text = u"Não foi possível obter uma conexão com o Banco de dados com a configuração atual."_s;
    const QString defaultPath = QDir::toNativeSeparators(applicationDirectory + u"Data"_s + QDir::separator()
                                                         + u"Vireo.idb"_s);
    const QString howToCreate =
        u"Para criar um banco de dados novo, execute scripts/run.sh na pasta do projeto ou\n"
         "vireo-cli criar-banco \"%1\" --admin ADMIN"_s.arg(defaultPath);
    if (databasePath.isEmpty()) {
        text += u"\n\nNenhum banco de dados está configurado e não há um em %1.\n"_s.arg(defaultPath) + howToCreate;
        return text;
    }
    text += u"\n\nBanco de dados: "_s + databasePath;
    // Reasons may separate their lines with carriage returns, while the rest of this text uses
    // line feeds.
    if (!reason.isEmpty())
        text += u"\nMotivo: "_s + QString(reason).replace(u'\r', u'\n');
    db::ConnectionParams params;
    params.serverName = databasePath;
    // A file's existence can be tested only on this machine, so a remote address gets no such
    // remark.
    if (!params.isRemote() && !QFileInfo::exists(databasePath))
        text += u"\n\nO arquivo não existe. "_s + howToCreate;
    return text;
}

// Needs an existing QCoreApplication, which becomes the translator's parent. After a failed load
// nothing is remembered, so a later call tries again.
bool installQtTranslation()
{
    // Loaded once, kept for the life of the application.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(u"qt_pt_BR"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

QString controlDirectory(const QString &applicationDirectory)
{
#ifdef Q_OS_WIN
    return applicationDirectory.left(3) + u"VireoTemp"_s;
#else
    Q_UNUSED(applicationDirectory);
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator() + u"VireoTemp"_s;
#endif
}

// Returns an empty string on success, also when the directory already exists, and otherwise the
// message to show.
QString createControlDirectory(const QString &directory)
{
    if (QFileInfo(directory).isDir() || QDir().mkpath(directory))
        return QString();
    return u"Não foi possível criar o Diretório "_s + directory + u". Verifique!"_s;
}

QString databasePanel(const QString &databasePath) { return u" BD: "_s + databasePath; }

QString connectedDatabasePanel(const QString &databasePath)
{
    if (domain::VireoLib::ELocal(databasePath))
        return u" BD: Local"_s;
    // Only the server's name is shown: "srv:/data/x.idb" gives " BD: SRV".
    return u" BD: "_s + databasePath.section(u':', 0, 0).toUpper();
}

QString userPanel(const QString &login) { return u" Usuário conectado: "_s + login; }

QString cepPanel(const QString &updateDate) { return u" Tabela CEP atualizada em: "_s + updateDate; }

QString cityHallMissingText()
{
    return u"A Prefeitura ainda não está configurada: o Cadastramento e a Geração de Arquivo para "
           u"Exportação ficam indisponíveis até que um usuário com nível de acesso 2 ou 3 faça a "
           u"Configuração do Sistema."_s;
}

// Takes the settings by value and changes just the date separator and short date; the others pass
// through.
db::FormatSettings regionalSettings(db::FormatSettings base)
{
    // The program's pictures write the year as "yyyy" whatever letters the system's own
    // pattern uses for it (Portuguese systems may say "aaaa").
    base.dateSeparator = u'/';
    base.shortDateFormat = u"dd/mm/yyyy"_s;
    return base;
}

QString applicationTitle() { return u"Sistema Vireo Módulo Prefeitura - VireoPref"_s; }

QString manualFile() { return u"Manual/index.html"_s; }

QString versionedCaption(const QString &fileVersion) { return applicationTitle() + u" v"_s + fileVersion; }

} // namespace vireo::host::StartupRules
