/*
 * Opens, fills and closes a grid's in-place editors, and lets the grid's owner adjust how a cell
 * is drawn. createEditor remembers the widget and its cell, and setEditorData fills it once. Tab,
 * Enter and loss of focus arrive in eventFilter, while other code can end the edit with commit();
 * both go through write(), which hands the text to the tree model, and close the editor only once
 * that succeeds. Escape closes it without writing. While a write runs, m_writing keeps keys and
 * focus changes from starting another.
 */
#include "GridDelegate.h"

#include "vireo/db/Field.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/TypedDate.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>

namespace vireo::ui {

GridDelegate::GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_grid->onCustomDrawCell)
        return;
    // The base class has filled the option by now, so the hook works on top of the finished
    // values. A negative source row means the index has no data row behind it, and the hook is not
    // called.
    const GridTreeModel *tree = m_grid->treeModel();
    const int row = tree->sourceRow(index);
    const GridColumn *col = m_grid->column(index.column());
    if (row >= 0 && col)
        m_grid->onCustomDrawCell(row, *col, *option);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const GridColumn *col = m_grid->column(index.column());
    if (!col)
        return nullptr;
    const int sc = m_grid->treeModel()->sourceColumn(index.column());
    const db::Field *field = sc >= 0 ? m_grid->dataModel()->fieldAt(sc) : nullptr;
    QWidget *editor = nullptr;
    switch (col->editor()) {
    case ColumnEditor::PickList: {
        auto *combo = new QComboBox(parent);
        combo->addItems(col->pickItems());
        editor = combo;
        break;
    }
    case ColumnEditor::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true);
        editor = memo;
        break;
    }
    case ColumnEditor::Text: {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        if (field && field->isText() && field->size() > 0)
            line->setMaxLength(field->size());
        editor = line;
        break;
    }
    }
    editor->installEventFilter(const_cast<GridDelegate *>(this));
    // Both members keep themselves current: the pointer turns null when the widget is destroyed,
    // which ends isEditing(), and the persistent index follows its row through inserts and turns
    // invalid if the row is removed.
    m_editor = editor;
    m_index = index;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Once: later calls come from the row changing (entering edit mode on the first write)
    // and would throw away what is being typed.
    if (editor == m_loaded)
        return;
    // The guarded pointer is cleared when the editor is destroyed, so a new editor at the same
    // address is still filled.
    m_loaded = editor;
    const GridColumn *col = m_grid->column(index.column());
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The edit data is the stored value, so it is looked up among the values, not the items;
        // an unlisted one selects nothing.
        combo->setCurrentIndex(col ? int(col->pickValues().indexOf(text)) : -1);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(text);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(text);
        line->selectAll();
    }
}

QString GridDelegate::editorText(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const GridColumn *col = m_grid->column(m_index.column());
        return col ? col->pickValues().value(combo->currentIndex()) : QString();
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        QString t = memo->toPlainText();
        const GridColumn *col = m_grid->column(m_index.column());
        const int sc = m_grid->treeModel()->sourceColumn(m_index.column());
        const db::Field *field = sc >= 0 ? m_grid->dataModel()->fieldAt(sc) : nullptr;
        // The memo widget sets no limit while typing, so the text is cut here. The column's limit
        // wins over the field's size: 50 and 200 give 50, 0 and 200 give 200, and 0 for both
        // leaves the text whole.
        const int max = col && col->maxLength() > 0 ? col->maxLength() : (field ? field->size() : 0);
        if (max > 0 && t.size() > max)
            t.truncate(max);
        return t;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    return QString();
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const
{
    // Written by write() before the editor closes; Qt's own commit comes after and finds
    // nothing left to do.
    Q_UNUSED(editor);
}

bool GridDelegate::write(QWidget *editor)
{
    // With the cell gone there is nothing to write to, and a call nested inside setData must not
    // write again; both report success.
    if (!m_index.isValid() || m_writing)
        return true;
    const QString current = m_index.data(Qt::EditRole).toString();
    QString typed = editorText(editor);
    // A date cell reads a date typed without separators as the form's date edit does.
    const int sc = m_grid->treeModel()->sourceColumn(m_index.column());
    // Expanding comes before the comparison, so a short spelling can match the date already in the
    // cell and cause no write.
    if (const db::Field *field = sc >= 0 ? m_grid->dataModel()->fieldAt(sc) : nullptr; field && field->isDateTime())
        typed = expandTypedDate(typed);
    if (typed == current)
        return true;
    // setData may show a message that keeps events flowing; eventFilter checks this flag to hold
    // them off until it returns.
    m_writing = true;
    const bool ok = m_grid->treeModel()->setData(m_index, typed, Qt::EditRole);
    m_writing = false;
    return ok;
}

bool GridDelegate::commit()
{
    QWidget *editor = m_editor;
    if (!editor)
        return true;
    // The write may destroy the editor, so it is touched afterwards only if it still exists.
    const QPointer<QWidget> alive = editor;
    if (!write(editor)) {
        if (alive)
            editor->setFocus();
        return false;
    }
    if (alive)
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (qobject_cast<QPlainTextEdit *>(editor)) {
        QRect r = option.rect;
        // A memo covers five row heights: a 20 pixel row gives a 100 pixel editor.
        r.setHeight(r.height() * 5);
        editor->setGeometry(r);
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    // While a refused value's message is up, keys that reach the editor (a Tab that Enter
    // queued, say) must not close it under the write that is still running.
    if (m_writing && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QAbstractItemDelegate::EndEditHint hint = QAbstractItemDelegate::NoHint;
        bool leave = false;
        switch (key->key()) {
        case Qt::Key_Tab: leave = true; hint = EditNextItem; break;
        case Qt::Key_Backtab: leave = true; hint = EditPreviousItem; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A memo takes line breaks; Ctrl+Enter leaves it.
            leave = !qobject_cast<QPlainTextEdit *>(editor) || (key->modifiers() & Qt::ControlModifier);
            // Only marks Enter: it is turned into NoHint at the close, so the view stays on the
            // cell, while Tab and Backtab keep their hints and move on.
            hint = SubmitModelCache;
            break;
        case Qt::Key_Escape:
            emit closeEditor(editor, RevertModelCache);
            return true;
        default: break;
        }
        if (!leave)
            return QStyledItemDelegate::eventFilter(object, event);
        const QPointer<QWidget> alive = editor;
        if (!write(editor)) {
            if (alive)
                editor->setFocus();
            return true;
        }
        if (!alive)
            return true;
        emit commitData(editor);
        emit closeEditor(editor, hint == SubmitModelCache ? NoHint : hint);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // The running write caused this focus loss, for instance by showing its message; writing
        // here would start a second one.
        if (m_writing)
            return false;
        // The focus went elsewhere (not to a pop-up of the editor): write, or come back.
        QWidget *now = QApplication::focusWidget();
        // Focus on a child of the editor is not leaving it. With no focus widget at all, the write
        // goes ahead.
        if (now && editor->isAncestorOf(now))
            return false;
        if (qobject_cast<QComboBox *>(editor) && QApplication::activePopupWidget())
            return false;
        if (!write(editor)) {
            // The focus change is still in progress, so taking it back waits for the event loop.
            // With the editor as context, the call is dropped if the editor is destroyed first.
            QPointer<QWidget> back = editor;
            QTimer::singleShot(0, editor, [back] {
                if (back)
                    back->setFocus();
            });
            return true;
        }
        emit closeEditor(editor, NoHint);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vireo::ui
