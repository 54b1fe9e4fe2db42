#pragma once

#include "vireo/db/DataSource.h"

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace vireo::db {
class Field;
}

namespace vireo::ui {

// The link of a data-aware control to one field of the data set behind a data source, and the
// one place of the rules every bound control follows:
// - the control shows the field whenever the row, the field or the state changes;
// - a key that changes the value (Delete, Backspace, Shift+Insert, Ctrl+V, Ctrl+X, cut, paste,
//   undo, every printable character) puts the data set into edit mode first; while the control
//   or the data set cannot change the key is refused quietly, and a character that the field
//   (or the control's own filter) does not take is refused with a beep;
// - Esc brings the field's value back and selects the whole text;
// - what was typed goes into the field when the control is left or the row is posted; a value
//   the field refuses is shown to the user and the focus returns to the control.
// A grid or tree list holds a link without a field: it names the data source the control shows.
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
    // Whether the control shows itself read-only: its own setting or the field's.
    bool showsReadOnly() const;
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

    // --- the key, edit and leave rules, called by the control
    // A key pressed in the control, before the control's own handling. True when the key was
    // taken here (refused, or Esc after typing) and the control must not see it. Esc with
    // nothing typed passes on, so that the window's own Esc still works. newLines: Enter
    // changes the value too (a memo).
    bool keyPress(QKeyEvent *event, bool newLines = false);
    // The control's value changed without a key (a menu's paste or delete, a drop): edit mode
    // now, or the field's value back when the data set cannot change.
    void controlEdited();
    // The control got the focus: it shows the field's edit text (not its display text) when it
    // can change and nothing is being typed. True when the field was shown again.
    bool enter();
    // The control lost the focus: what was typed goes into the field, except while one of the
    // control's own pop-ups has the focus, and the field's display text is shown again. The
    // result of commit().
    bool leave(const QFocusEvent *event);
    // The key rule of a list of choices (combo, pick list): while it cannot change it takes no
    // key but Tab and Shift+Tab, which pass on to the window. True when the key was refused.
    bool refusesListKey(QKeyEvent *event) const;
    // Whether the user could change the value now (the data set is editing, or would enter edit).
    bool canChange() const;
    // Whether the field can hold the character at all: digits and what a number is written with
    // for numeric fields, anything for the others.
    bool fieldAccepts(QChar c) const;

    // Keys that change a control's value, and the printable character a key types (or null).
    static bool changesValue(const QKeyEvent *event);
    static QChar typedCharacter(const QKeyEvent *event);

    // The control's part: show the field's value (the field may be null: no data),
    // put the control's value into the field (throws what the field throws), follow the
    // link's state (active, editing, can modify).
    std::function<void()> onRead;
    std::function<void()> onWrite;
    std::function<void()> onStateChanged;
    // Selects the control's whole text (after Esc).
    std::function<void()> onSelectAll;
    // The control's own filter of typed characters (case, allowed characters); none: all.
    std::function<bool(QChar)> acceptsCharacter;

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
