#include "kvx/KvxPackage.h"

#include "kvx/KvxError.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kvx {

QString KvxPackage::moduleFileName(const QString &packageName)
{
    QString base = QFileInfo(packageName).fileName();
    if (base.endsWith(QStringLiteral(".bpl"), Qt::CaseInsensitive))
        base.chop(4);
#ifdef Q_OS_WIN
    return base + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return base + QStringLiteral(".dylib");
#else
    return base + QStringLiteral(".so");
#endif
}

KvxPackage::Handle KvxPackage::LoadPackage(const QString &packageName, const QString &directory)
{
    const QString path = QDir(directory).filePath(moduleFileName(packageName));
    auto *lib = new QLibrary(path);
    // Modules share the framework's and the host's symbols.
    lib->setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!lib->load()) {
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
    lib->unload();
    delete lib;
}

} // namespace kvx
