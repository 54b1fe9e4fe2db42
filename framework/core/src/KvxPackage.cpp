/*
 * Loads and unloads modules as shared libraries, mapping a package name to the platform's file
 * name. The handle is a QLibrary on the heap, owned by the caller until it is passed to
 * UnloadPackage.
 */
#include "kvx/KvxPackage.h"

#include "kvx/KvxError.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace kvx {

QString KvxPackage::moduleFileName(const QString &packageName)
{
    // Drops a directory in front and a ".bpl" ending in either case, so "lib/Sales.BPL" becomes
    // "Sales" plus the platform's suffix.
    QString base = QFileInfo(packageName).fileName();
    if (base.endsWith(u".bpl"_s, Qt::CaseInsensitive))
        base.chop(4);
#ifdef Q_OS_WIN
    return base + u".dll"_s;
#elif defined(Q_OS_MACOS)
    return base + u".dylib"_s;
#else
    return base + u".so"_s;
#endif
}

KvxPackage::Handle KvxPackage::LoadPackage(const QString &packageName, const QString &directory)
{
    const QString path = QDir(directory).filePath(moduleFileName(packageName));
    auto *lib = new QLibrary(path);
    // Modules share the framework's and the host's symbols.
    lib->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!lib->load()) {
        // Copied before the library object that holds it is deleted.
        const QString reason = lib->errorString();
        delete lib;
        throw EKvxError(reason);
    }
    return lib;
}

void KvxPackage::UnloadPackage(Handle handle)
{
    auto *lib = static_cast<QLibrary *>(handle);
    if (!lib)
        return;
    // Deleting a QLibrary does not unload it, so this has to be done first.
    lib->unload();
    delete lib;
}

} // namespace kvx
