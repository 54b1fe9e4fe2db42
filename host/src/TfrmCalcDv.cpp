/*
 * Calculates the check digit of a number whose kind is chosen in a list, and shows the full number
 * in a panel that appears below the input. Choosing a kind resets the input and sets its length
 * limit; calculate() asks CalcDvRules and opens the panel; transport() copies the result to the
 * clipboard and closes the panel. A change of the typed text hides the panel, so a result on show
 * belongs to the number above it.
 */
#include "vireo/host/TfrmCalcDv.h"

#include "kvx/Messages.h"
#include "qor/MatriculaEdit.h"
#include "vireo/host/CalcDvRules.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/TTitleBar.h"
#include "vireo/host/TransportPointer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

// The signals are connected after the widgets are built, and the first kind is set after that, so
// its handler finds every control it touches.
TfrmCalcDv::TfrmCalcDv(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmCalcDv"_s);
    // The window is deleted when it closes: create it with new and do not keep its pointer past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(u"vireo--host--TfrmCalcDv { border: 1px solid #000080; }"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(2);
    titleBar = new TTitleBar(u"Cálculo de Dígito Verificador"_s, this);
    outer->addWidget(titleBar);

    auto *tools = new QHBoxLayout;
    tbtCalcular = new QToolButton(this);
    tbtCalcular->setObjectName(u"tbtCalcular"_s);
    tbtCalcular->setText(u"Calcular"_s);
    tbtCalcular->setIcon(HostImages::icon(HostImages::Calcular));
    tbtCalcular->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbtCalcular->setAutoRaise(true);
    tbtFechar = new QToolButton(this);
    tbtFechar->setObjectName(u"tbtFechar"_s);
    tbtFechar->setText(u"Fechar"_s);
    tbtFechar->setIcon(HostImages::icon(HostImages::Fechar));
    tbtFechar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbtFechar->setAutoRaise(true);
    tools->setContentsMargins(4, 0, 4, 0);
    tools->addWidget(tbtCalcular);
    tools->addWidget(tbtFechar);
    tools->addStretch();
    outer->addLayout(tools);

    auto *form = new QGridLayout;
    form->setContentsMargins(8, 2, 8, 2);
    cbxTipo = new QComboBox(this);
    cbxTipo->setObjectName(u"cbxTipo"_s);
    cbxTipo->addItems(CalcDvRules::kindNames());
    // Lets eventFilter see a double click on the list, which the combo box does not report by a
    // signal.
    cbxTipo->installEventFilter(this);
    edtNumero = new QLineEdit(this);
    edtNumero->setObjectName(u"edtNumero"_s);
    // Only digits can be typed or pasted; the pattern also accepts an empty field, so Enter
    // reaches calculate() even then.
    edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edtNumero));
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    form->addWidget(new QLabel(u"Tipo:"_s, this), 0, 0);
    form->addWidget(cbxTipo, 0, 1);
    form->addWidget(new QLabel(u"Informe o Número"_s, this), 1, 0);
    form->addWidget(edtNumero, 1, 1);
    form->addWidget(btnOK, 1, 2);
    outer->addLayout(form);

    pnlResultado = new QWidget(this);
    pnlResultado->setObjectName(u"pnlResultado"_s);
    // showResult takes this height off the window when the panel is hidden, so it has to be fixed.
    pnlResultado->setFixedHeight(60);
    auto *result = new QGridLayout(pnlResultado);
    result->setContentsMargins(8, 2, 8, 2);
    medResultado = new qor::TMatriculaEdit(pnlResultado);
    medResultado->setObjectName(u"medResultado"_s);
    medResultado->setReadOnly(true);
    btnTransportar = new QPushButton(HostImages::icon(HostImages::Transportar), u"Transportar"_s, pnlResultado);
    btnTransportar->setObjectName(u"btnTransportar"_s);
    btnTransportar->setToolTip(u"Transportar o valor calculado."_s);
    btnTransportar->setAutoDefault(false);
    result->addWidget(new QLabel(u"Número com o Dígito Calculado"_s, pnlResultado), 0, 0, 1, 2);
    result->addWidget(medResultado, 1, 0);
    result->addWidget(btnTransportar, 1, 1);
    outer->addWidget(pnlResultado);
    outer->addStretch();

    connect(tbtCalcular, &QToolButton::clicked, this, &TfrmCalcDv::calculate);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCalcDv::calculate);
    connect(edtNumero, &QLineEdit::returnPressed, this, &TfrmCalcDv::calculate);
    connect(tbtFechar, &QToolButton::clicked, this, &QWidget::close);
    connect(btnTransportar, &QPushButton::clicked, this, &TfrmCalcDv::transport);
    // Connected only now because adding the first item to a combo box already changes its index,
    // and kindChanged would have run before medResultado existed.
    connect(cbxTipo, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    // Covers typing as well as clear() and other changes made by the code.
    connect(edtNumero, &QLineEdit::textChanged, this, [this] { showResult(false); });

    setFixedWidth(340);
    setKind(qor::TTipo::CNPJ);
    showResult(false);
}

qor::TTipo TfrmCalcDv::kind() const { return CalcDvRules::kindAt(cbxTipo->currentIndex()); }

// A combo box signals only a real change of index. When the kind is already the current one,
// kindChanged is called directly so that the fields are still reset.
void TfrmCalcDv::setKind(qor::TTipo kind)
{
    if (cbxTipo->currentIndex() == CalcDvRules::indexOf(kind))
        kindChanged();
    else
        cbxTipo->setCurrentIndex(CalcDvRules::indexOf(kind));
}

// Asks for the panel's own hidden flag; isVisible() would also be false whenever the window itself
// is not on show.
bool TfrmCalcDv::isResultShown() const { return !pnlResultado->isHidden(); }

void TfrmCalcDv::setVisible(bool visible)
{
    // Sized and placed before the window system maps it: a window moved from its own show
    // event keeps a stale position in Qt under some window managers (openbox), and its
    // drop-down lists and popups open at the screen's corner.
    if (visible && !m_centred) {
        m_centred = true;
        // The size must be settled first, as the centre is worked out from the window's frame.
        adjustSize();
        centreOnScreen(this);
    }
    QWidget::setVisible(visible);
}

// The first show starts on CNPJ with an empty number and the focus in its edit. Later shows keep
// the kind and the number and only activate the window.
void TfrmCalcDv::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        setKind(qor::TTipo::CNPJ);
        showResult(false);
        edtNumero->setFocus();
    }
    activateWindow();
}

bool TfrmCalcDv::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the kind list empties the form but keeps the kind. The event still goes on
    // to the combo box.
    if (watched == cbxTipo && event->type() == QEvent::MouseButtonDblClick)
        clearAll();
    return QWidget::eventFilter(watched, event);
}

// The number is cleared before the new limit is set: setMaxLength would otherwise cut the old
// digits to fit and leave a number of the former kind.
void TfrmCalcDv::kindChanged()
{
    showResult(false);
    edtNumero->clear();
    medResultado->clear();
    medResultado->setTpMatricula(kind());
    edtNumero->setMaxLength(CalcDvRules::inputLength(kind()));
}

void TfrmCalcDv::clearAll()
{
    edtNumero->clear();
    medResultado->clear();
    // Clearing a field that is already empty sends no textChanged, so the panel is hidden
    // explicitly.
    showResult(false);
}

void TfrmCalcDv::showResult(bool shown)
{
    // The window grows and shrinks downwards: its top-left corner stays where the user put
    // it (a resize alone lets some window managers place it anew).
    const QPoint topLeft = pos();
    pnlResultado->setVisible(shown);
    // With the panel's 60 pixels hidden, the window is FullHeight - 60 high.
    setFixedHeight(shown ? FullHeight : FullHeight - pnlResultado->height());
    // Before the window is shown there is no user's position to keep; setVisible places it.
    if (isVisible() && pos() != topLeft)
        move(topLeft);
}

void TfrmCalcDv::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Has three outcomes: an error is shown and the focus returns to the number, an empty result
// without an error changes nothing, and a number opens the panel.
void TfrmCalcDv::calculate()
{
    // Moves the focus off the number edit before its text is read.
    titleBar->setFocus();
    const CalcDvRules::Result r = CalcDvRules::calculate(kind(), edtNumero->text());
    if (!r.error.isEmpty()) {
        kvx::ShowError(r.error);
        edtNumero->setFocus();
        return;
    }
    if (r.number.isEmpty())
        return;
    medResultado->setValue(r.number);
    showResult(true);
}

void TfrmCalcDv::transport()
{
    // The value without the mask's literals, as the registration's number editors paste it.
    QApplication::clipboard()->setText(medResultado->Value());
    TransportPointer::show();
    // The panel closes once its value has been handed over; the typed number stays.
    showResult(false);
}

} // namespace vireo::host
