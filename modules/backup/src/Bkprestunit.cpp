#include "vireo/backup/Bkprestunit.h"

#include "vireo/domain/Paths.h"

#include "qor/BackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace vireo::backup::Bkprestunit {

namespace {

// Removes the old log; false when it exists and cannot be removed.
bool limpaLog()
{
    const QString log = NomeLog();
    return !QFileInfo::exists(log) || QFile::remove(log);
}

void gravaLog(const QString &linha)
{
    QFile f(NomeLog());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream(&f) << linha << '\n';
    }
}

// The block device of a mount and whether the kernel marks it removable.
bool removivel(const QStorageInfo &info)
{
    QString dispositivo = QString::fromLocal8Bit(info.device()).section(u'/', -1);
    if (dispositivo.isEmpty())
        return false;
    for (;;) {
        QFile f(QStringLiteral("/sys/class/block/%1/removable").arg(dispositivo));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
        // A partition: its disk carries the flag.
        const QString pai = QFileInfo(QStringLiteral("/sys/class/block/%1/..").arg(dispositivo)).canonicalFilePath().section(u'/', -1);
        if (pai.isEmpty() || pai == dispositivo || pai == QStringLiteral("block"))
            return false;
        dispositivo = pai;
    }
}

} // namespace

QString NomeLog() { return domain::VireoLib::AppPath() + QStringLiteral("RstLog.txt"); }

bool TipoFloppy(const QString &path, std::int32_t *livres)
{
    QString pasta = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(pasta) && pasta != QDir::rootPath())
        pasta = QFileInfo(pasta).absolutePath();
    const QStorageInfo info(pasta);
    if (!info.isValid() || !removivel(info))
        return false;
    if (livres)
        *livres = std::int32_t(std::min<qint64>(info.bytesAvailable(), std::numeric_limits<std::int32_t>::max()));
    return true;
}

QString DoBackup(qor::TBackupFile &componente, const QString &origem, const QString &arquivo, const QString &titulo,
                 const Pergunta &pergunta)
{
    const bool lista = origem.contains(u'@');
    const QString fonte = lista ? QString(origem).remove(u'@') : origem;
    const auto existeOrigem = [](const QString &s) {
        return s.contains(u'*') ? QFileInfo(QFileInfo(s).absolutePath()).isDir() : QFileInfo::exists(s);
    };
    if (!existeOrigem(fonte))
        return QStringLiteral("Arquivo de origem não encontrado.");
    if (!QFileInfo(QFileInfo(arquivo).absolutePath()).isDir())
        return QStringLiteral("Diretório de destino não encontrado.");

    QStringList arquivos;
    if (lista) {
        QFile f(fonte);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("Arquivo de origem não encontrado.");
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString linha = in.readLine().trimmed();
            if (!linha.isEmpty() && existeOrigem(linha))
                arquivos << linha;
        }
    } else {
        arquivos << fonte;
    }
    if (arquivos.isEmpty())
        return QStringLiteral("Nenhum arquivo gerado.\rVerifique os parâmetros.");
    if (!limpaLog())
        return QStringLiteral("Log em uso.");

    std::int32_t livres = 0;
    if (TipoFloppy(arquivo, &livres)) {
        const QString midia = QFileInfo(arquivo).absolutePath();
        if (!pergunta || !pergunta(QStringLiteral("Coloque um disquete formatado no drive ") + midia + u'.'))
            return QStringLiteral("Backup terminado pelo usuário.");
        constexpr std::int32_t kVolume = 1400000;
        componente.setMaxSize(kVolume);
        while (TipoFloppy(arquivo, &livres) && livres < kVolume) {
            if (!pergunta(QStringLiteral("Coloque um disquete formatado e vazio no drive ") + midia + u'.'))
                return QStringLiteral("Backup terminado pelo usuário.");
        }
    } else {
        componente.setMaxSize(0);
    }
    componente.setBackupMode(qor::TBackupMode::bmAll);
    componente.setCompressionLevel(qor::TCompressionLevel::clDefault);
    if (!titulo.isEmpty())
        componente.setBackupTitle(titulo);
    componente.setSaveFileID(true);
    bool ok = false;
    try {
        ok = componente.Backup(arquivos, arquivo);
    } catch (const qor::EBackupFileError &) {
        ok = false;
    }
    gravaLog(ok ? componente.BackupTitle() : QStringLiteral("ERRO"));
    return ok ? QString() : QStringLiteral("Falha na Cópia.");
}

QString DoRestore(qor::TBackupFile &componente, const QString &arquivo, const QString &destino)
{
    if (arquivo.contains(u'@'))
        return QStringLiteral("Nome do arquivo de origem inválido.");
    if (!QFileInfo::exists(arquivo))
        return QStringLiteral("Arquivo de origem não encontrado.");
    if (destino.toUpper().contains(QStringLiteral("A:\\")))
        return QStringLiteral("Disco destino inválido.");
    if (!QFileInfo(destino).isDir())
        return QStringLiteral("Diretório de destino não encontrado.");
    if (!limpaLog())
        return QStringLiteral("Log em uso.");
    bool ok = false;
    try {
        ok = componente.Restore(arquivo, destino);
    } catch (const qor::EBackupFileError &) {
        ok = false;
    }
    gravaLog(ok ? componente.GetArchiveTitle(arquivo) : QStringLiteral("ERRO"));
    return ok ? QString() : QStringLiteral("Falha na Restauração.");
}

} // namespace vireo::backup::Bkprestunit
