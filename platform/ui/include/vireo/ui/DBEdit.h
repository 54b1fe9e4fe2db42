#pragma once

#include "vireo/ui/DataAware.h"
#include "vireo/ui/TextFilter.h"

#include <QLineEdit>

namespace vireo::ui {

// A one-line edit bound to a field: the field's display text while the edit is not focused,
// its edit text while it is; letters turned to the chosen case, the length limited to the
// field's size, only the allowed characters accepted (typed or pasted).
class DBEdit : public QLineEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBEdit(QWidget *parent = nullptr);

    CharCase charCase() const { return m_filter.charCase(); }
    void setCharCase(CharCase c) { m_filter.setCharCase(c); }
    void setAllowedCharacters(const QString &chars) { m_filter.setAllowedCharacters(chars); }
    void setCharacterFilter(TextFilter::Predicate accepts) { m_filter.setPredicate(std::move(accepts)); }
    const TextFilter &textFilter() const { return m_filter; }

    // The control's own read-only setting (the field's and the data set's apply as well).
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    bool isControlReadOnly() const { return m_link->isReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // What subclasses change: the text showing the field, the field taking the text.
    virtual void showField();
    virtual void writeField();
    void updateReadOnly();


private:
    TextFilter m_filter;
};

} // namespace vireo::ui
