/*
 * Shows a small calculator worked by its buttons or by the keyboard. Both turn their input into
 * the same key texts and hand them to press(), which calls the engine and then refreshes the
 * display. It starts from the value it is given, and closing it passes the engine's value to the
 * storeValue function. The Transportar button copies the displayed text to the clipboard without
 * closing the window.
 */
#include "vireo/host/TfrmCalculadora.h"

#include "vireo/db/FormatSettings.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/TTitleBar.h"
#include "vireo/host/TransportPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

// The keypad, row by row.
const char *const kKeys[5][4] = {
    {"C", "CE", "\u2190", "/"},
    {"7", "8", "9", "*"},
    {"4", "5", "6", "-"},
    {"1", "2", "3", "+"},
    {"\u00b1", "0", ",", "="},
};

} // namespace

// The engine gets the decimal separator of the current format settings. The storeValue function
// may be empty; the value is then dropped on closing.
TfrmCalculadora::TfrmCalculadora(double value, std::function<void(double)> storeValue, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_engine(value, db::FormatSettings::current().decimalSeparator), m_initial(value), m_store(std::move(storeValue))
{
    setObjectName(u"frmCalculadora"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(u"vireo--host--TfrmCalculadora { border: 1px solid #000080; }"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *title = new TTitleBar(u"Calculadora"_s, this);
    tbtSair = new QToolButton(title);
    tbtSair->setObjectName(u"tbtSair"_s);
    tbtSair->setIcon(HostImages::icon(HostImages::Fechar));
    tbtSair->setToolTip(u"Sair"_s);
    tbtSair->setAutoRaise(true);
    title->addButton(tbtSair);
    outer->addWidget(title);

    edtVisor = new QLineEdit(this);
    edtVisor->setObjectName(u"edtVisor"_s);
    edtVisor->setReadOnly(true);
    edtVisor->setAlignment(Qt::AlignRight);
    // The display, like the buttons below, never takes the focus, so typed keys go on reaching the
    // window's keyPressEvent.
    edtVisor->setFocusPolicy(Qt::NoFocus);
    QFont f = edtVisor->font();
    f.setPointSize(f.pointSize() + 4);
    edtVisor->setFont(f);
    outer->addWidget(edtVisor);

    auto *pad = new QGridLayout;
    pad->setSpacing(3);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The backspace arrow and the plus-minus sign take several bytes in UTF-8, so Latin-1
            // would not read them.
            const QString key = QString::fromUtf8(kKeys[r][c]);
            auto *b = new QPushButton(key, this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            b->setMinimumSize(40, 30);
            // The key is captured by value because the loop's string is gone when the button is
            // clicked.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            pad->addWidget(b, r, c);
        }
    }
    outer->addLayout(pad);

    btnTransportar = new QPushButton(HostImages::icon(HostImages::Transportar), u"Transportar"_s, this);
    btnTransportar->setObjectName(u"btnTransportar"_s);
    btnTransportar->setFocusPolicy(Qt::NoFocus);
    btnTransportar->setAutoDefault(false);
    outer->addWidget(btnTransportar);

    connect(btnTransportar, &QPushButton::clicked, this, &TfrmCalculadora::transport);
    connect(tbtSair, &QToolButton::clicked, this, &QWidget::close);
    // With no focusable keypad button, the window itself has to accept the focus.
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

// Single digits go to the engine as numbers; the comma and the point both mean the decimal point,
// whatever separator is displayed. The percent key has no button and comes from the keyboard
// alone. An unknown text changes nothing but the refresh.
void TfrmCalculadora::press(const QString &key)
{
    if (key.size() == 1 && key.at(0).isDigit())
        m_engine.digit(key.at(0).digitValue());
    else if (key == u","_s || key == u"."_s)
        m_engine.decimalPoint();
    else if (key == u"+"_s || key == u"-"_s || key == u"*"_s
             || key == u"/"_s)
        m_engine.operation(key.at(0));
    else if (key == u"="_s)
        m_engine.equals();
    else if (key == u"%"_s)
        m_engine.percent();
    else if (key == u"C"_s)
        m_engine.clear();
    else if (key == u"CE"_s)
        m_engine.clearEntry();
    else if (key == u"\u2190"_s)
        m_engine.backspace();
    else if (key == u"\u00b1"_s)
        m_engine.negate();
    refresh();
}

void TfrmCalculadora::refresh() { edtVisor->setText(m_engine.display()); }

void TfrmCalculadora::transport()
{
    // The clipboard gets the text exactly as displayed, decimal separator included.
    QApplication::clipboard()->setText(m_engine.display());
    TransportPointer::show();
}

void TfrmCalculadora::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centreOnScreen(this);
    }
    // Every show event starts again from the initial value, while the centring above is done once.
    m_engine.setValue(m_initial);
    refresh();
    // The keys go to the calculator as soon as it shows, not to the window behind it.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

// The value is stored however the window is closed: by its button, by Esc or by the window
// manager.
void TfrmCalculadora::closeEvent(QCloseEvent *event)
{
    if (m_store)
        m_store(m_engine.value());
    QWidget::closeEvent(event);
}

// Translates keyboard keys into the texts that press() knows. What is not a calculator key goes to
// the base class.
void TfrmCalculadora::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Return is the main key, Enter the one on the numeric keypad.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(u"="_s);
        return;
    case Qt::Key_Backspace:
        press(u"\u2190"_s);
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Delete:
        press(u"CE"_s);
        return;
    default:
        break;
    }
    // Going by the typed text makes the numeric keypad and different keyboard layouts work alike.
    const QString t = event->text();
    if (t.compare(u"c"_s, Qt::CaseInsensitive) == 0) {
        press(u"C"_s);
        return;
    }
    // The length test is needed: keys such as Shift have an empty text, and contains() finds an
    // empty string in any string.
    if (t.size() == 1 && u"0123456789,.+-*/%="_s.contains(t)) {
        press(t);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vireo::host
