#pragma once

#include "vireo/ui/FieldDataLink.h"
#include "vireo/ui/TextFilter.h"

#include <QLineEdit>

namespace vireo::ui {

// A one-line edit bound to a field: the field's display text while the edit is not focused,
// its edit text while it is; letters turned to the chosen case, the length limited to the
// field's size, only the allowed characters accepted (typed or pasted).
class DBEdit : public QLineEdit
{
    Q_OBJECT
    // Found by name, so that a page can open the data sets its controls show.
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBEdit(QWidget *parent = nullptr);

    db::DataSource *dataSource() const { return m_link->dataSource(); }
    void setDataSource(db::DataSource *source) { m_link->setDataSource(source); }
    const QString &dataField() const { return m_link->fieldName(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    db::Field *field() const { return m_link->field(); }
    FieldDataLink *dataLink() const { return m_link; }

    CharCase charCase() const { return m_filter.charCase(); }
    void setCharCase(CharCase c) { m_filter.setCharCase(c); }
    void setAllowedCharacters(const QString &chars) { m_filter.setAllowedCharacters(chars); }
    void setCharacterFilter(TextFilter::Predicate accepts) { m_filter.setPredicate(std::move(accepts)); }
    const TextFilter &textFilter() const { return m_filter; }

    // The control's own read-only setting (the field's and the data set's apply as well).
    void setReadOnly(bool readOnly);
    bool isControlReadOnly() const { return m_link->isReadOnly(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // What subclasses change: the text showing the field, the field taking the text.
    virtual void showField();
    virtual void writeField();
    // Whether a key would change the text.
    virtual bool changesText(const QKeyEvent *event) const;
    void updateReadOnly();

    FieldDataLink *m_link;

private:
    TextFilter m_filter;
    bool m_loading = false;
};

} // namespace vireo::ui
