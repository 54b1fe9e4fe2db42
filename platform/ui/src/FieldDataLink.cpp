#include "vireo/ui/FieldDataLink.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vireo::ui {

FieldDataLink::FieldDataLink(QWidget *control) : QObject(control), m_control(control) {}

FieldDataLink::~FieldDataLink()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void FieldDataLink::setDataSource(db::DataSource *source)
{
    if (source == m_source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    m_modified = false;
    stateChanged();
    read();
}

void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_modified = false;
    stateChanged();
    read();
}

void FieldDataLink::connectSource()
{
    if (!m_source)
        return;
    using S = db::DataSource;
    m_connections << connect(m_source, &S::dataChanged, this, [this](db::Field *f) {
        if (m_writing)
            return;
        if (!f || f == field())
            read();
    });
    m_connections << connect(m_source, &S::rowChanged, this, [this] { read(); });
    m_connections << connect(m_source, &S::rowsReset, this, [this] { read(); });
    m_connections << connect(m_source, &S::activeChanged, this, [this] {
        stateChanged();
        read();
    });
    m_connections << connect(m_source, &S::dataSetChanged, this, [this] {
        stateChanged();
        read();
    });
    m_connections << connect(m_source, &S::stateChanged, this, [this] {
        stateChanged();
        // Entering edit mode for the control's own key keeps what is being typed.
        if (!m_editing)
            read();
    });
    m_connections << connect(m_source, &S::updateRecord, this, [this] {
        // The row is about to be posted: what was typed goes in first. A refused value was
        // shown to the user, and the post stops with the row still in edit.
        if (m_modified && !commit())
            m_source->refuseUpdate();
    });
    m_connections << connect(m_source, &QObject::destroyed, this, [this] {
        m_connections.clear();
        stateChanged();
        read();
    });
}

db::DataSet *FieldDataLink::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

db::Field *FieldDataLink::field() const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty() || !m_source->isEnabled())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldDataLink::isActive() const { return field() != nullptr; }

bool FieldDataLink::isEditing() const
{
    db::DataSet *ds = dataSet();
    return ds && (ds->isEditing() || ds->state() == db::DataSetState::SetKey);
}

void FieldDataLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    stateChanged();
}

bool FieldDataLink::canModify() const
{
    const db::Field *f = field();
    if (!f || m_readOnly || f->fieldKind() != db::FieldKind::Data)
        return false;
    db::DataSet *ds = dataSet();
    if (ds->state() == db::DataSetState::SetKey)
        return true;
    return !f->isReadOnly() && ds->canModify() && !m_source->isReadOnly();
}

bool FieldDataLink::edit()
{
    if (!field() || m_readOnly)
        return false;
    if (isEditing())
        return field()->fieldKind() == db::FieldKind::Data && (!field()->isReadOnly() || dataSet()->state() == db::DataSetState::SetKey);
    // A data set that cannot change refuses quietly, as a read-only control does.
    if (!canModify())
        return false;
    bool editing = false;
    m_editing = true;
    UiMessages::guard([&] { editing = m_source->edit(); });
    m_editing = false;
    return editing && field() && !field()->isReadOnly();
}

bool FieldDataLink::commit()
{
    if (!m_modified || m_writing)
        return true;
    db::Field *f = field();
    if (!f || !onWrite) {
        m_modified = false;
        return true;
    }
    m_writing = true;
    const bool ok = UiMessages::guard([&] {
        if (!isEditing() && !m_source->edit())
            db::abortSilently();
        onWrite();
    });
    m_writing = false;
    if (!ok) {
        QPointer<QWidget> control = m_control;
        QTimer::singleShot(0, m_control, [control] {
            if (control && control->isVisible())
                control->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    m_modified = false;
    read(); // the field's own form of the value (case, length, format)
    return true;
}

void FieldDataLink::reset()
{
    m_modified = false;
    read();
}

void FieldDataLink::read()
{
    if (m_writing)
        return;
    m_modified = false;
    if (onRead)
        onRead();
}

void FieldDataLink::stateChanged()
{
    if (onStateChanged)
        onStateChanged();
}

} // namespace vireo::ui
