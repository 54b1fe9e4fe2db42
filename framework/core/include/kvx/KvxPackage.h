#pragma once

#include <QString>

namespace kvx {

// Loadable module files. A package is named as the host knows it ("WorksReg50.bpl"); the
// file loaded is the platform's module file of that name in the given directory
// ("WorksReg50.so" on Linux, "WorksReg50.dll" on Windows).
class KvxPackage
{
public:
    using Handle = void *;

    static QString moduleFileName(const QString &packageName);
    // Loads the file (once; loading it again returns the same handle). Raises EKvxError with
    // the platform's reason when the file is missing or is not a loadable module.
    static Handle LoadPackage(const QString &packageName, const QString &directory);
    // Unloads the file; the classes it registered unregister themselves.
    static void UnloadPackage(Handle handle);
};

} // namespace kvx
