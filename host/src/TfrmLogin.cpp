/*
 * Asks for a user name and password in a frameless window with its own title bar. confirm() puts
 * the entries through LoginRules and accepts the dialog if no error text comes back; whether the
 * user may enter is decided by the caller, which reads user() and password() afterwards. The same
 * window can be run repeatedly: each show empties the password fields and keeps the user name. The
 * second password field takes part only while setRetypeVisible() has it switched on.
 */
#include "vireo/host/TfrmLogin.h"

#include "kvx/Messages.h"
#include "vireo/host/CaseValidator.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/LoginRules.h"
#include "vireo/host/TTitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // The limit comes from LoginRules, while the hint beside the field has its 8 written into the
    // text, so a change of one needs a change of the other.
    e->setMaxLength(LoginRules::MaxPasswordLength);
    e->setValidator(new CaseValidator(CaseValidator::Case::Lower, e));
    return e;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"Login"_s);
    // A style sheet writes the :: of a namespaced class as --. Renaming the class or its namespace
    // would silently drop the border, which the 1-pixel margins below leave room for.
    setStyleSheet(u"vireo--host--TfrmLogin { border: 1px solid #000080; }"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(new TTitleBar(u"Login"_s, this));

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setVerticalSpacing(6);

    edtUsuario = new QLineEdit(body);
    edtUsuario->setObjectName(u"edtUsuario"_s);
    edtUsuario->setMaxLength(8);
    edtUsuario->setValidator(new CaseValidator(CaseValidator::Case::Upper, edtUsuario));
    edtSenha = passwordEdit(body, u"edtSenha"_s);
    edtRedigite = passwordEdit(body, u"edtRedigite"_s);

    auto *lblUsuario = new QLabel(u"Usuário:"_s, body);
    lblUsuario->setBuddy(edtUsuario);
    auto *lblSenha = new QLabel(u"Senha:"_s, body);
    lblSenha->setBuddy(edtSenha);
    lblRedigite = new QLabel(u"Redigite:"_s, body);
    lblRedigite->setBuddy(edtRedigite);
    auto *hint = new QLabel(u"(Até 8 caracteres)"_s, body);

    grid->addWidget(lblUsuario, 0, 0);
    grid->addWidget(edtUsuario, 0, 1);
    grid->addWidget(lblSenha, 1, 0);
    grid->addWidget(edtSenha, 1, 1);
    grid->addWidget(hint, 1, 2);
    grid->addWidget(lblRedigite, 2, 0);
    grid->addWidget(edtRedigite, 2, 1);
    outer->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->addStretch();
    btnConfirma = new QPushButton(HostImages::icon(HostImages::Confirma), QString(), this);
    btnConfirma->setObjectName(u"btnConfirma"_s);
    btnConfirma->setToolTip(u"Confirma"_s);
    btnConfirma->setFlat(true);
    btnConfirma->setDefault(true);
    tbtFinaliza = new QToolButton(this);
    tbtFinaliza->setObjectName(u"tbtFinaliza"_s);
    tbtFinaliza->setIcon(HostImages::icon(HostImages::Fim));
    tbtFinaliza->setToolTip(u"Finaliza"_s);
    tbtFinaliza->setAutoRaise(true);
    buttons->addWidget(btnConfirma);
    buttons->addWidget(tbtFinaliza);
    outer->addLayout(buttons);

    connect(btnConfirma, &QPushButton::clicked, this, &TfrmLogin::confirm);
    connect(tbtFinaliza, &QToolButton::clicked, this, &QDialog::reject);

    // This is the height that setRetypeVisible() later adds to or takes from.
    setFixedSize(320, 170);
}

void TfrmLogin::setRetypeVisible(bool visible)
{
    // The height is changed by a difference, not set to a fixed value, so a repeated call with the
    // same state would shrink or stretch the window once more without this return.
    if (visible == m_retypeVisible)
        return;
    m_retypeVisible = visible;
    edtRedigite->setVisible(visible);
    lblRedigite->setVisible(visible);
    setFixedHeight(height() + (visible ? RetypeRowHeight : -RetypeRowHeight));
}

QString TfrmLogin::user() const { return edtUsuario->text(); }
QString TfrmLogin::password() const { return edtSenha->text(); }
QString TfrmLogin::retype() const { return edtRedigite->text(); }

void TfrmLogin::confirm()
{
    // The visible flag goes along so that the rule knows whether the second field counts.
    const QString error = LoginRules::loginConfirm(password(), retype(), m_retypeVisible);
    if (error.isEmpty()) {
        accept();
        return;
    }
    kvx::ShowError(error);
    clearPasswords();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    // Clearing on show, not on close, lets the caller still read the password after exec() has
    // returned.
    clearPasswords();
    QDialog::showEvent(event);
    edtUsuario->setFocus();
}

void TfrmLogin::clearPasswords()
{
    edtSenha->clear();
    edtRedigite->clear();
}

} // namespace vireo::host
