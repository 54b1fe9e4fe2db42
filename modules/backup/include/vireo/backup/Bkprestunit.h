#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qor {
class TBackupFile;
}

// Batch routines around the archive for unattended use: pack files (or the files a list
// names) into an archive, restore one into a folder, each leaving a one-line log.
// Removable media take the place of the floppy disks they were written for.
namespace vireo::backup::Bkprestunit {

// Asks the user (OK and Cancel); true for OK. Unset: every question is answered Cancel.
using Pergunta = std::function<bool(const QString &texto)>;

// The log file: the program's folder + "RstLog.txt".
QString NomeLog();
// True when path lies on removable media; then *livres receives its free bytes (32-bit).
bool TipoFloppy(const QString &path, std::int32_t *livres = nullptr);

// What TipoFloppy asks about an existing folder: its free bytes when it lies on removable
// media, nothing otherwise.
using MidiaRemovivel = std::function<std::optional<qint64>(const QString &pasta)>;
// The system's answer. On Linux: the kernel's removable flag of the block device mounted
// under the folder (of its disk, for a partition).
std::optional<qint64> MidiaRemovivelDoSistema(const QString &pasta);
// The kernel's flag of a block device by its name ("sdb1" or "/dev/sdb1"), read under
// sysBlock (empty: the kernel's /sys/class/block); a partition takes its disk's.
bool DispositivoRemovivel(const QString &dispositivo, const QString &sysBlock = QString());
// Replaces the check for the whole process (tests stand a folder in for a removable
// medium); an empty one brings the system's back. Returns the one replaced.
MidiaRemovivel setMidiaRemovivel(MidiaRemovivel midia);

// Packs source (a file or mask, or "@" + a list file with one file or mask per line) into
// archive. Empty on success, else the error text.
QString DoBackup(qor::TBackupFile &componente, const QString &origem, const QString &arquivo, const QString &titulo,
                 const Pergunta &pergunta = {});
// Restores archive into the folder destino. Empty on success, else the error text.
QString DoRestore(qor::TBackupFile &componente, const QString &arquivo, const QString &destino);

} // namespace vireo::backup::Bkprestunit
