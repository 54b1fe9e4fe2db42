#pragma once

#include "vireo/ui/DataAware.h"
#include "vireo/ui/TextFilter.h"

#include <QPlainTextEdit>

namespace vireo::ui {

// A multi-line text bound to a field (a memo or a long text column). Enter starts a new line,
// Tab leaves the control. The length is limited to maxLength (0: the field's size, if any).
class DBMemo : public QPlainTextEdit, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit DBMemo(QWidget *parent = nullptr);

    CharCase charCase() const { return m_filter.charCase(); }
    void setCharCase(CharCase c) { m_filter.setCharCase(c); }
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }
    int effectiveMaxLength() const;

    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void showField();
    // Inserts text at the cursor as typed: case applied, cut to the room left.
    void insertTyped(const QString &text);

    TextFilter m_filter;
    int m_maxLength = 0;
    bool m_loading = false;
};

} // namespace vireo::ui
