#pragma once

#include "vireo/ui/DataAware.h"

#include <QComboBox>
#include <QKeySequence>
#include <QPointer>

namespace vireo::ui {

// A drop-down list bound to a field holding a key: the list shows listField of the rows of
// another data set (the list source) and choosing a row writes its keyField into the field.
// A key that is not in the list shows as blank.
class DBLookupCombo : public QComboBox, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    ~DBLookupCombo() override;


    db::DataSource *listSource() const { return m_listSource; }
    void setListSource(db::DataSource *source);
    const QString &keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    const QString &listField() const { return m_listField; }
    void setListField(const QString &name);

    // A key that clears the field (none unless set).
    void setClearKey(const QKeySequence &key) { m_clearKey = key; }

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

    // Chooses the list row at index as a user does (-1 clears the field); false when refused.
    bool choose(int index);
    // The items again from the list source.
    void reloadList();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showPopup() override;

private:
    void showField();
    void scheduleReload();

    QPointer<db::DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_keyField;
    QString m_listField;
    QKeySequence m_clearKey;
    bool m_loading = false;
    bool m_reloadScheduled = false;
};

} // namespace vireo::ui
