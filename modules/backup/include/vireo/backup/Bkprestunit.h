#pragma once

#include <QString>

#include <cstdint>
#include <functional>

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

// Packs source (a file or mask, or "@" + a list file with one file or mask per line) into
// archive. Empty on success, else the error text.
QString DoBackup(qor::TBackupFile &componente, const QString &origem, const QString &arquivo, const QString &titulo,
                 const Pergunta &pergunta = {});
// Restores archive into the folder destino. Empty on success, else the error text.
QString DoRestore(qor::TBackupFile &componente, const QString &arquivo, const QString &destino);

} // namespace vireo::backup::Bkprestunit
