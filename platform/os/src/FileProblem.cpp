/*
 * Finds the reason by a chain of checks, and the first that fits gives the phrase. Reading looks
 * just at the file; writing also looks at the folder and its disk, since the file may not exist
 * yet. When no check fits, the caller's system text is returned unchanged.
 */
#include "vireo/os/FileProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace vireo::os {

QString describeFileProblem(const QString &path, FileAccess access, const QString &systemText)
{
    const QFileInfo file(path);
    const QString nome = QDir::toNativeSeparators(file.absoluteFilePath());
    if (file.isDir())
        return u"é uma pasta, não um arquivo"_s;
    if (access == FileAccess::Read) {
        if (!file.exists())
            return u"o arquivo não existe"_s;
        if (!file.isReadable())
            return u"sem permissão para ler o arquivo"_s;
        return systemText;
    }
    const QFileInfo pasta(file.absolutePath());
    const QString nomePasta = QDir::toNativeSeparators(pasta.absoluteFilePath());
    if (!pasta.exists())
        return u"a pasta %1 não existe"_s.arg(nomePasta);
    if (!pasta.isDir())
        return u"%1 não é uma pasta"_s.arg(nomePasta);
    // Asked before the permissions, because on a read-only disk isWritable() fails too and would
    // hide the real cause.
    const QStorageInfo disco(pasta.absoluteFilePath());
    if (disco.isValid() && disco.isReadOnly())
        return u"a pasta %1 está num disco somente para leitura"_s.arg(nomePasta);
    // An existing file is named even when it is the folder that refuses writing.
    if (!pasta.isWritable() || (file.exists() && !file.isWritable()))
        return u"sem permissão para gravar em %1"_s.arg(file.exists() ? nome : nomePasta);
    if (disco.isValid() && disco.bytesAvailable() == 0)
        return u"não há espaço livre no disco da pasta %1"_s.arg(nomePasta);
    return systemText;
}

} // namespace vireo::os
