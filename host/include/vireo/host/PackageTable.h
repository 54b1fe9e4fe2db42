#pragma once

#include "kvx/KvxPackage.h"

#include <QString>

#include <functional>
#include <vector>

namespace vireo::host {

// One docked page's package: its handle (null once cleared), file name and page caption.
struct rPack
{
    kvx::KvxPackage::Handle Handle = nullptr;
    QString FileName;
    QString Caption;
};

// The main window's table of packages, one record per docked page. Packages are never
// unloaded: a record is only cleared when its page goes.
class PackageTable
{
public:
    using Loader = std::function<kvx::KvxPackage::Handle(const QString &packageFile)>;

    // The handle of the first record of this file, else what the loader gives (it raises
    // when the file cannot be loaded). A record {handle, file, caption} is appended for any
    // handle that is not null; null means failure.
    kvx::KvxPackage::Handle LoadModulePackage(const QString &packageFile, const QString &caption, const Loader &loader);
    // Clears the first record of the caption.
    void ReleaseModulePackage(const QString &caption);

    const std::vector<rPack> &records() const { return m_records; }

private:
    std::vector<rPack> m_records;
};

} // namespace vireo::host
