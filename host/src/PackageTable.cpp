/*
 * Keeps a record of loaded packages, so that a file already listed is not loaded again but shares
 * its handle under a further caption.
 */
#include "vireo/host/PackageTable.h"

namespace vireo::host {

kvx::KvxPackage::Handle PackageTable::LoadModulePackage(const QString &packageFile, const QString &caption,
                                                        const Loader &loader)
{
    kvx::KvxPackage::Handle handle = nullptr;
    bool found = false;
    for (const rPack &r : m_records) {
        if (r.FileName == packageFile) {
            handle = r.Handle;
            found = true;
            break;
        }
    }
    if (!found)
        handle = loader(packageFile);
    // A null handle is not recorded, so the next request calls the loader again.
    if (handle)
        m_records.push_back({handle, packageFile, caption});
    return handle;
}

void PackageTable::ReleaseModulePackage(const QString &caption)
{
    for (rPack &r : m_records) {
        if (r.Caption == caption) {
            // The first record with this caption is blanked in place; other captions of the same
            // file keep theirs.
            r = rPack{};
            return;
        }
    }
}

} // namespace vireo::host
