/*
 * Describes how each kind of message looks and which answers it offers, without building a window.
 * messageLayout picks the title, colours, icon and up to three buttons, and offers tells whether a
 * given answer is possible at all. Buttons are stored from index 0, while defaultButton and
 * cancelButton count from 1.
 */
#include "kvx/MessageLayout.h"

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

// The desktop palette's named colours.
const QColor clWhite(0xFF, 0xFF, 0xFF);
const QColor clBlack(0x00, 0x00, 0x00);
const QColor clRed(0xFF, 0x00, 0x00);
const QColor clGreen(0x00, 0x80, 0x00);
const QColor clYellow(0xFF, 0xFF, 0x00);
const QColor clNavy(0x00, 0x00, 0x80);

MessageLayout okOnly(const QString &title, const QColor &titleColor, const QColor &shapeColor, int icon)
{
    MessageLayout l;
    l.title = title;
    l.titleColor = titleColor;
    l.shapeColor = shapeColor;
    l.icon = icon;
    // A lone OK takes the third place, buttons[2], so default and cancel are both 3.
    l.buttons[2] = {true, u"OK"_s, mrOk};
    l.defaultButton = 3;
    l.cancelButton = 3;
    return l;
}

MessageLayout yesNo(const QString &title, const QColor &shapeColor, int icon)
{
    MessageLayout l;
    l.title = title;
    l.titleColor = clWhite;
    l.shapeColor = shapeColor;
    l.icon = icon;
    l.buttons[1] = {true, u"&Sim"_s, mrYes};
    l.buttons[2] = {true, u"&Não"_s, mrNo};
    // 2 is buttons[1], the yes answer, and 3 is buttons[2], the no answer, so cancelling means no.
    l.defaultButton = 2;
    l.cancelButton = 3;
    return l;
}

} // namespace

bool MessageLayout::offers(int result) const
{
    for (const MessageButton &b : buttons) {
        // A hidden button does not count, whatever result it holds.
        if (b.visible && b.result == result)
            return true;
    }
    return false;
}

MessageLayout messageLayout(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return okOnly(u"Erro:"_s, clWhite, clRed, 0);
    case MessageKind::Message:
        return okOnly(u"Informação:"_s, clWhite, clGreen, 3);
    case MessageKind::Warning:
        return okOnly(u"Aviso:"_s, clBlack, clYellow, 1);
    case MessageKind::Question: {
        MessageLayout l;
        l.title = u"Confirmação:"_s;
        l.titleColor = clWhite;
        l.shapeColor = clNavy;
        l.icon = 2;
        l.buttons[0] = {true, u"Sim"_s, mrYes};
        l.buttons[1] = {true, u"Não"_s, mrNo};
        l.buttons[2] = {true, u"Cancelar"_s, mrCancel};
        l.defaultButton = 1;
        l.cancelButton = 3;
        return l;
    }
    case MessageKind::Confirmation:
        return yesNo(u"Confirmação:"_s, clNavy, 2);
    case MessageKind::ErrorConfirmation:
        return yesNo(u"Erro:"_s, clRed, 0);
    }
    // A value without a case above is shown as an error.
    return okOnly(u"Erro:"_s, clWhite, clRed, 0);
}

} // namespace kvx
