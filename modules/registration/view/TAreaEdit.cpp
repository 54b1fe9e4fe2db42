/*
 * An edit field for areas, bound to a database field. It filters keys while typing, takes a number
 * from the clipboard on a mouse press and completes the decimals when focus leaves. The rules
 * themselves are in Valores.
 */
#include "TAreaEdit.h"

#include "vireo/db/FormatSettings.h"
#include "vireo/registration/Valores.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>

using namespace vireo::registration;

TAreaEdit::TAreaEdit(QWidget *parent) : KvxdxDBEdit(parent) {}

// The dataset's settings come first; without a bound field the current ones apply.
QChar TAreaEdit::separador() const
{
    const vireo::db::Field *f = field();
    return f ? f->dataSet()->formatSettings().decimalSeparator : vireo::db::FormatSettings::current().decimalSeparator;
}

void TAreaEdit::keyPressEvent(QKeyEvent *event)
{
    const QString t = event->text();
    // Keys that give no single character, such as the arrows, go straight to the base class.
    if (t.size() == 1 && !Valores::AceitaTeclaArea(text(), t.at(0), separador())) {
        event->accept();
        return;
    }
    KvxdxDBEdit::keyPressEvent(event);
}

void TAreaEdit::mousePressEvent(QMouseEvent *event)
{
    KvxdxDBEdit::mousePressEvent(event);
    QClipboard *clipboard = QApplication::clipboard();
    const vireo::db::FormatSettings &formatos =
        field() ? field()->dataSet()->formatSettings() : vireo::db::FormatSettings::current();
    switch (Valores::AvaliaClipboardArea(clipboard->text(), formatos)) {
    case Valores::AreaDoClipboard::Cola:
        // A read-only editor, or a link that refuses to edit, keeps its text.
        if (!isReadOnly() && dataLink()->edit()) {
            setText(clipboard->text().trimmed());
            dataLink()->setModified();
        }
        break;
    case Valores::AreaDoClipboard::Descarta: clipboard->clear(); break;
    case Valores::AreaDoClipboard::Ignora: break;
    }
}

void TAreaEdit::focusOutEvent(QFocusEvent *event)
{
    // A popup takes focus only for a while, so the text is left as typed.
    if (event->reason() != Qt::PopupFocusReason && dataLink()->isModified()) {
        const QString formatado = Valores::FormataValor(text(), separador());
        if (formatado != text())
            setText(formatado);
    }
    KvxdxDBEdit::focusOutEvent(event);
}
