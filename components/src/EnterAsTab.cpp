/*
 * Makes Enter move the focus as Tab does, through an event filter on the whole application. Enable
 * installs the filter and Disable removes it. For an Enter key, eventFilter checks the focused
 * control against m_exclude, picks the keypad or keyboard setting and queues sendTab. The filter
 * does not consume the key, so the control still receives it.
 */
#include "qor/EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

// A desktop name may appear in several rows, one for each Qt class that stands for it.
struct Counterpart
{
    const char *desktopName;
    const char *qtClass;
};

// Desktop controls and the Qt classes that play their part. Buttons are the push buttons
// only: Enter on a check box or a radio button moves on, as it did on the original forms.
constexpr Counterpart Counterparts[] = {
    {"TButton", "QPushButton"},       {"TBitBtn", "QPushButton"},      {"TSpeedButton", "QToolButton"},
    {"TMemo", "QPlainTextEdit"},      {"TMemo", "QTextEdit"},          {"TDBMemo", "QPlainTextEdit"},
    {"TDBMemo", "QTextEdit"},         {"TRichEdit", "QTextEdit"},      {"TRichEdit", "QPlainTextEdit"},
    {"TDBRichEdit", "QTextEdit"},     {"TDBRichEdit", "QPlainTextEdit"}, {"TEdit", "QLineEdit"},
    {"TDBEdit", "QLineEdit"},         {"TMaskEdit", "QLineEdit"},      {"TComboBox", "QComboBox"},
    {"TDBComboBox", "QComboBox"},     {"TCheckBox", "QCheckBox"},      {"TDBCheckBox", "QCheckBox"},
    {"TRadioButton", "QRadioButton"}, {"TListBox", "QListView"},       {"TStringGrid", "QTableView"},
    {"TDBGrid", "QTableView"},
};

// Climbs the superclass chain, so a name also matches derived classes. The part after the last ::
// is compared too, which lets a name be listed without its namespace.
bool classNameMatches(const QMetaObject *meta, const QString &name)
{
    for (; meta; meta = meta->superClass()) {
        QString cls = QString::fromLatin1(meta->className());
        if (cls.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        const qsizetype colons = cls.lastIndexOf(u"::"_s);
        if (colons >= 0 && cls.mid(colons + 2).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void sendTab()
{
    // The focus is looked up when the queued call runs, so the Tab goes to wherever the control's
    // own handling of Enter left it.
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
    QApplication::sendEvent(w, &press);
    // The press usually moves the focus, so the release goes to the control that has it now, as it
    // would with a real key.
    if (QWidget *now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
        QApplication::sendEvent(now, &release);
    }
}

} // namespace

TEnterAsTab::TEnterAsTab(QObject *owner)
    : QObject(owner),
      m_exclude{u"TBitBtn"_s, u"TButton"_s, u"TDBMemo"_s,
                u"TDBRichEdit"_s, u"TMemo"_s, u"TRichEdit"_s}
{
}

void TEnterAsTab::Enable()
{
    // A second call must not install the filter again. Without an application object m_enabled
    // stays false, so a later call can still succeed.
    if (m_enabled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_enabled = true;
}

void TEnterAsTab::Disable()
{
    if (!m_enabled)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_enabled = false;
}

bool TEnterAsTab::isExcluded(const QWidget *widget) const
{
    for (const QString &name : m_exclude) {
        bool known = false;
        for (const Counterpart &c : Counterparts) {
            // The search goes on after a matching row that does not fit the widget, because TMemo,
            // for example, stands for both QPlainTextEdit and QTextEdit.
            if (name.compare(QLatin1StringView(c.desktopName), Qt::CaseInsensitive) != 0)
                continue;
            known = true;
            if (widget->inherits(c.qtClass))
                return true;
        }
        // Only names absent from the table are compared with real class names; a listed name is
        // judged by its rows alone.
        if (!known && classNameMatches(widget->metaObject(), name))
            return true;
    }
    return false;
}

bool TEnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Override cursors form a stack, so they are removed one at a time until none is left.
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            // A click ends any busy cursor left behind.
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        // The application sees a key event again for every parent it propagates to; act
        // only on its delivery to the control that has the focus.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || watched != focus || isExcluded(focus))
            break;
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter; the modifier test
        // also catches a Return flagged as coming from the keypad.
        const bool keypad = key->key() == Qt::Key_Enter || key->modifiers().testFlag(Qt::KeypadModifier);
        if ((keypad ? m_keypad : m_keyboard) == kyTab) {
            // Queued, so that the control gets its Enter first.
            QMetaObject::invokeMethod(this, &sendTab, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
    // The base implementation returns false, which lets the event continue to its receiver.
    return QObject::eventFilter(watched, event);
}

} // namespace qor
