#pragma once

#include "vireo/ui/FieldDataLink.h"

namespace vireo::ui {

// What every control bound to one field offers, kept in its link: the data source and field it
// shows, the field itself, and the link with the rules the control follows.
class DataAware
{
public:
    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    const QString &dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    // The field while its data set is open, else null.
    db::Field *field() const { return m_link->field(); }
    FieldDataLink *dataLink() const { return m_link; }

protected:
    explicit DataAware(QWidget *control) : m_link(new FieldDataLink(control)) {}
    ~DataAware() = default;

    FieldDataLink *const m_link;
};

} // namespace vireo::ui
