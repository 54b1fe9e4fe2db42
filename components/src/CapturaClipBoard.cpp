/*
 * Moves a number from the clipboard into an input widget, replacing what it holds. The text must
 * pass a character check before cola picks the way to insert it by the widget's kind. Clipboard
 * text is cleared afterwards whether or not it was pasted, while content without text is left
 * alone.
 */
#include "qor/CapturaClipBoard.h"

#include "qor/PasteTarget.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

namespace qor {

bool TextoNumericoColavel(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || c == u',' || c == u'-'))
            return false;
    return true;
}

namespace {

void colaEmLinha(QLineEdit *le, const QString &texto)
{
    if (le->isReadOnly())
        return;
    // Inserting over a selection replaces the text and, unlike setText, respects the field's
    // validator.
    le->selectAll();
    le->insert(texto);
}

void cola(QWidget *edit, const QString &texto)
{
    if (!edit)
        return;
    // Comes first so that a widget with its own paste handling keeps it even when it is also a
    // line edit or spin box.
    if (auto *alvo = dynamic_cast<PasteTarget *>(edit)) {
        alvo->colaSobreTudo(texto);
        return;
    }
    if (auto *le = qobject_cast<QLineEdit *>(edit)) {
        colaEmLinha(le, texto);
        return;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(edit)) {
        if (spin->isReadOnly())
            return;
        // The spin box's own line edit is a private child; the value follows its text.
        if (auto *le = spin->findChild<QLineEdit *>()) {
            colaEmLinha(le, texto);
            spin->interpretText();
        }
    }
}

} // namespace

void CapturaClipBoard(QWidget *edit)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return;
    const QString texto = clipboard->text();
    if (TextoNumericoColavel(texto))
        cola(edit, texto);
    clipboard->clear();
}

} // namespace qor
