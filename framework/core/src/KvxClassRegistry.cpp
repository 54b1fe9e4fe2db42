/*
 * Keeps one table of class names and factories for the whole process, created on first use and
 * read or changed under its mutex. Create returns null for an unknown name and otherwise stamps
 * the new object with the name it was asked for.
 */
#include "kvx/KvxClassRegistry.h"

#include <QHash>
#include <QMutex>

namespace kvx {

namespace {
struct Registry
{
    QMutex mutex;
    QHash<QString, KvxClassRegistry::Factory> classes;
};
Registry &registry()
{
    static Registry r;
    return r;
}
} // namespace

void KvxClassRegistry::RegisterClass(const QString &name, Factory factory)
{
    QMutexLocker lock(&registry().mutex);
    registry().classes.insert(name, std::move(factory));
}

void KvxClassRegistry::UnRegisterClass(const QString &name)
{
    QMutexLocker lock(&registry().mutex);
    registry().classes.remove(name);
}

bool KvxClassRegistry::IsRegistered(const QString &name)
{
    QMutexLocker lock(&registry().mutex);
    return registry().classes.contains(name);
}

QStringList KvxClassRegistry::RegisteredClasses()
{
    QMutexLocker lock(&registry().mutex);
    return registry().classes.keys();
}

KvxModuleInterface *KvxClassRegistry::Create(const QString &name)
{
    // The factory is copied under the lock and called after its release: QMutex is not recursive,
    // so a factory using the registry would otherwise deadlock.
    Factory f;
    {
        QMutexLocker lock(&registry().mutex);
        f = registry().classes.value(name);
    }
    if (!f)
        return nullptr;
    KvxModuleInterface *intf = f();
    if (intf)
        intf->setClassName(name);
    return intf;
}

} // namespace kvx
