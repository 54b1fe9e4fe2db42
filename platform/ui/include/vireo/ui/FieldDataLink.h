#pragma once

#include "vireo/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace vireo::db {
class Field;
}

namespace vireo::ui {

// The link of a data-aware control to one field of the data set behind a data source: the
// control shows the field whenever the row, the field or the state changes; typing puts the
// data set into edit mode first (the control refuses the key when it cannot); what was typed
// goes into the field when the control is left or the row is posted; Esc brings the field's
// value back. A value the field refuses is shown to the user and the focus returns to the
// control.
class FieldDataLink : public QObject
{
    Q_OBJECT

public:
    explicit FieldDataLink(QWidget *control);
    ~FieldDataLink() override;

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    // The field, while the data set is open and has it.
    db::Field *field() const;
    db::DataSet *dataSet() const;
    bool isActive() const;
    bool isEditing() const;
    // The control's own read-only setting.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // The field can take a value now or after entering edit mode.
    bool canModify() const;

    // Before the control changes its value: edit mode when the source allows it. False when
    // the data set stays out of edit mode (the control must not change).
    bool edit();
    void setModified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // Writes the control's value into the field if it changed. False (after the message,
    // with the focus given back to the control) when the field refused it.
    bool commit();
    // Shows the field's value again, forgetting what was typed.
    void reset();

    // The control's part: show the field's value (the field may be null: no data),
    // put the control's value into the field (throws what the field throws), follow the
    // link's state (active, editing, can modify).
    std::function<void()> onRead;
    std::function<void()> onWrite;
    std::function<void()> onStateChanged;

private:
    void connectSource();
    void read();
    void stateChanged();

    QWidget *m_control;
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_editing = false; // inside edit(): the row's new state must not overwrite the typing
    bool m_writing = false; // inside commit(): the field's change notice is our own
};

} // namespace vireo::ui
