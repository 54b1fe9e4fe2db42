#pragma once

#include "kvx/KvxViewForm.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace kvx {

// The interface object of a plug-in module, through which the host obtains its views. A
// module derives from it, sets its number of view slots in its constructor and overrides
// GetView; view indexes start at 1.
class KvxModuleInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int OpenViewCount READ OpenViewCount)

public:
    explicit KvxModuleInterface(QObject *parent = nullptr);
    ~KvxModuleInterface() override;

    int OpenViewCount() const { return m_openViewCount; }
    // The name the class is registered under (its meta-object name when created directly).
    QString className() const;
    void setClassName(const QString &name) { m_className = name; }
    int viewSlotCount() const { return int(m_views.size()); }
    KvxViewForm *ModuleViews(int slot) const;

    // The view of index n: the one already handed out, or a new one from GetView.
    KvxViewForm *OpenView(int viewIndex, QWidget *parent);
    void CloseView(int viewIndex);
    void NotifyClose(KvxViewForm *view);

protected:
    // Fixes the number of views the module offers.
    void setViewSlotCount(int count);
    // Creates the view of the given index docked into parent; nullptr without a parent.
    // Raises EKvxError "<class>.GetView: Código de View inválido" for an index it does not offer.
    virtual KvxViewForm *GetView(int viewIndex, QWidget *parent) = 0;
    // The error a module raises for an index it does not offer.
    [[noreturn]] void invalidViewIndex() const;

private:
    void checkIndex(int viewIndex) const;
    QList<QPointer<KvxViewForm>> m_views;
    int m_openViewCount = 0;
    QString m_className;
};

} // namespace kvx
