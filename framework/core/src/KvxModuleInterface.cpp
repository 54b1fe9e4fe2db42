/*
 * Keeps a module's open views in a fixed number of slots. OpenView creates a view through GetView
 * when its slot is empty and otherwise returns the one there; CloseView only asks the view to
 * close, and NotifyClose frees the slot and lowers the count. setViewSlotCount has to come first,
 * since indexes are checked against the number of slots.
 */
#include "kvx/KvxModuleInterface.h"

#include "kvx/KvxError.h"

using namespace Qt::StringLiterals;

namespace kvx {

KvxModuleInterface::KvxModuleInterface(QObject *parent) : QObject(parent) {}

KvxModuleInterface::~KvxModuleInterface()
{
    if (m_openViewCount > 0) {
        for (const QPointer<KvxViewForm> &v : std::as_const(m_views))
            if (v)
                v->deleteLater();
    }
}

void KvxModuleInterface::setViewSlotCount(int count)
{
    m_views.clear();
    m_views.resize(count);
}

void KvxModuleInterface::checkIndex(int viewIndex) const
{
    // View indexes start at 1 while ModuleViews takes slots from 0; the error carries the slot
    // number.
    if (viewIndex < 1 || viewIndex > m_views.size())
        throw EListError(viewIndex - 1);
}

KvxViewForm *KvxModuleInterface::ModuleViews(int slot) const
{
    if (slot < 0 || slot >= m_views.size())
        throw EListError(slot);
    return m_views[slot];
}

KvxViewForm *KvxModuleInterface::OpenView(int viewIndex, QWidget *parent)
{
    checkIndex(viewIndex);
    QPointer<KvxViewForm> &slot = m_views[viewIndex - 1];
    if (slot)
        return slot;
    KvxViewForm *view = GetView(viewIndex, parent);
    slot = view;
    ++m_openViewCount;
    return view;
}

void KvxModuleInterface::CloseView(int viewIndex)
{
    checkIndex(viewIndex);
    if (KvxViewForm *v = m_views[viewIndex - 1])
        v->CloseView();
}

void KvxModuleInterface::NotifyClose(KvxViewForm *view)
{
    if (!view)
        return;
    for (QPointer<KvxViewForm> &slot : m_views) {
        // A view that is in no slot is ignored, so a second notice for the same view does not
        // lower the count again.
        if (slot == view) {
            slot = nullptr;
            --m_openViewCount;
            return;
        }
    }
}

QString KvxModuleInterface::className() const
{
    if (!m_className.isEmpty())
        return m_className;
    // "kvx::Name" becomes "Name".
    return QString::fromLatin1(metaObject()->className()).section(u':', -1);
}

void KvxModuleInterface::invalidViewIndex() const
{
    throw EKvxError(className() + u".GetView: Código de View inválido"_s);
}

} // namespace kvx
