/*
 * Packs files into an archive or restores one into a folder through the caller's component, and
 * reports failure as a text, with an empty string meaning success. Both routines first check their
 * arguments, then remove the old log, run the component and write one new line: the archive's
 * title, or "ERRO". Packing also asks whether the target lies on removable media, which limits the
 * volume size and brings in the user's answers. That check goes through one process-wide
 * replaceable function, with the kernel's removable flag as the fallback.
 */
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

using namespace Qt::StringLiterals;

namespace vireo::backup::Bkprestunit {

namespace {

// Removes the old log; false when it exists and cannot be removed.
bool limpaLog()
{
    const QString log = NomeLog();
    return !QFileInfo::exists(log) || QFile::remove(log);
}

// Truncates, so the log holds one line. A log that cannot be opened is passed over and does not
// change the routine's result.
void gravaLog(const QString &linha)
{
    QFile f(NomeLog());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream(&f) << linha << '\n';
    }
}

MidiaRemovivel &midiaAtual()
{
    static MidiaRemovivel midia;
    return midia;
}

} // namespace

QString NomeLog() { return domain::VireoLib::AppPath() + u"RstLog.txt"_s; }

bool DispositivoRemovivel(const QString &dispositivo, const QString &sysBlockDado)
{
    const QString sysBlock = sysBlockDado.isEmpty() ? u"/sys/class/block"_s : sysBlockDado;
    QString nome = dispositivo.section(u'/', -1);
    // Climbs from a partition to its disk: "sdb1" has no flag file, its entry's parent resolves to
    // "sdb", and that one's flag is read. The limit of 8 levels guarantees an end.
    for (int nivel = 0; !nome.isEmpty() && nivel < 8; ++nivel) {
        QFile f(sysBlock + u'/' + nome + u"/removable"_s);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
        // A partition has no flag of its own: its entry lies inside its disk's.
        const QString pai = QFileInfo(sysBlock + u'/' + nome + u"/.."_s).canonicalFilePath().section(u'/', -1);
        // Reaching "block" means the climb has passed the disk itself without finding a flag.
        if (pai.isEmpty() || pai == nome || pai == u"block"_s)
            return false;
        nome = pai;
    }
    return false;
}

std::optional<qint64> MidiaRemovivelDoSistema(const QString &pasta)
{
    const QStorageInfo info(pasta);
    if (!info.isValid() || !DispositivoRemovivel(QString::fromLocal8Bit(info.device())))
        return std::nullopt;
    return info.bytesAvailable();
}

MidiaRemovivel setMidiaRemovivel(MidiaRemovivel midia)
{
    MidiaRemovivel antes = std::move(midiaAtual());
    midiaAtual() = std::move(midia);
    return antes;
}

bool TipoFloppy(const QString &path, std::int32_t *livres)
{
    // The target folder may not exist yet, so the nearest existing ancestor is asked about
    // instead; the root ends the climb.
    QString pasta = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(pasta) && pasta != QDir::rootPath())
        pasta = QFileInfo(pasta).absolutePath();
    const std::optional<qint64> bytes = midiaAtual() ? midiaAtual()(pasta) : MidiaRemovivelDoSistema(pasta);
    if (!bytes)
        return false;
    // Clamped because free space can exceed 32 bits: 8000000000 bytes become 2147483647 instead of
    // a negative number, which DoBackup would take for a full medium.
    if (livres)
        *livres = std::int32_t(std::clamp<qint64>(*bytes, 0, std::numeric_limits<std::int32_t>::max()));
    return true;
}

QString DoBackup(qor::TBackupFile &componente, const QString &origem, const QString &arquivo, const QString &titulo,
                 const Pergunta &pergunta)
{
    const bool lista = origem.contains(u'@');
    const QString fonte = lista ? QString(origem).remove(u'@') : origem;
    // For a mask only its folder is checked, so one that matches no file still passes here.
    const auto existeOrigem = [](const QString &s) {
        return s.contains(u'*') ? QFileInfo(QFileInfo(s).absolutePath()).isDir() : QFileInfo::exists(s);
    };
    if (!existeOrigem(fonte))
        return u"Arquivo de origem não encontrado."_s;
    if (!QFileInfo(QFileInfo(arquivo).absolutePath()).isDir())
        return u"Diretório de destino não encontrado."_s;

    QStringList arquivos;
    if (lista) {
        QFile f(fonte);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return u"Arquivo de origem não encontrado."_s;
        QTextStream in(&f);
        // Blank lines and entries not found are skipped silently; the backup stops only when none
        // remains.
        while (!in.atEnd()) {
            const QString linha = in.readLine().trimmed();
            if (!linha.isEmpty() && existeOrigem(linha))
                arquivos << linha;
        }
    } else {
        arquivos << fonte;
    }
    if (arquivos.isEmpty())
        return u"Nenhum arquivo gerado.\rVerifique os parâmetros."_s;
    // Done after the argument checks, so a rejected call keeps the previous log, while a cancelled
    // one leaves none.
    if (!limpaLog())
        return u"Log em uso."_s;

    std::int32_t livres = 0;
    if (TipoFloppy(arquivo, &livres)) {
        const QString midia = QFileInfo(arquivo).absolutePath();
        if (!pergunta || !pergunta(u"Coloque um disquete formatado no drive "_s + midia + u'.'))
            return u"Backup terminado pelo usuário."_s;
        constexpr std::int32_t kVolume = 1400000;
        componente.setMaxSize(kVolume);
        // Each round measures the medium again: 900000 free bytes ask once more, 1400000 go on.
        // pergunta is known to be set here, since an empty one has already returned.
        while (TipoFloppy(arquivo, &livres) && livres < kVolume) {
            if (!pergunta(u"Coloque um disquete formatado e vazio no drive "_s + midia + u'.'))
                return u"Backup terminado pelo usuário."_s;
        }
    } else {
        // The component belongs to the caller and may still carry a limit from an earlier run.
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
    gravaLog(ok ? componente.BackupTitle() : u"ERRO"_s);
    return ok ? QString() : u"Falha na Cópia."_s;
}

QString DoRestore(qor::TBackupFile &componente, const QString &arquivo, const QString &destino)
{
    if (arquivo.contains(u'@'))
        return u"Nome do arquivo de origem inválido."_s;
    if (!QFileInfo::exists(arquivo))
        return u"Arquivo de origem não encontrado."_s;
    if (destino.toUpper().contains(u"A:\\"_s))
        return u"Disco destino inválido."_s;
    if (!QFileInfo(destino).isDir())
        return u"Diretório de destino não encontrado."_s;
    if (!limpaLog())
        return u"Log em uso."_s;
    bool ok = false;
    try {
        ok = componente.Restore(arquivo, destino);
    } catch (const qor::EBackupFileError &) {
        ok = false;
    }
    gravaLog(ok ? componente.GetArchiveTitle(arquivo) : u"ERRO"_s);
    return ok ? QString() : u"Falha na Restauração."_s;
}

} // namespace vireo::backup::Bkprestunit
