#pragma once

#include "kvx/KvxModuleInterface.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kvx {

// The process-wide registry of module interface classes by name. A module fills it when its
// file is loaded (KVX_REGISTER_MODULE) and empties it when unloaded; the host looks the
// interface up by name and creates it through the registered virtual constructor.
class KvxClassRegistry
{
public:
    using Factory = std::function<KvxModuleInterface *()>;

    static void RegisterClass(const QString &name, Factory factory);
    static void UnRegisterClass(const QString &name);
    static bool IsRegistered(const QString &name);
    static QStringList RegisteredClasses();
    // A new instance of the named class, or nullptr when no such class is registered.
    static KvxModuleInterface *Create(const QString &name);
};

// Registers a module's interface class for as long as the module file stays loaded.
template <class T>
struct KvxModuleRegistration
{
    explicit KvxModuleRegistration(const char *name) : m_name(QString::fromLatin1(name))
    {
        KvxClassRegistry::RegisterClass(m_name, [] { return static_cast<KvxModuleInterface *>(new T()); });
    }
    ~KvxModuleRegistration() { KvxClassRegistry::UnRegisterClass(m_name); }
    QString m_name;
};

} // namespace kvx

// In one source file of the module: KVX_REGISTER_MODULE(TCadastroIntf)
#define KVX_REGISTER_MODULE(Class) \
    static const ::kvx::KvxModuleRegistration<Class> kvxModuleRegistration_##Class(#Class)
