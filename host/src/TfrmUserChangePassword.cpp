/*
 * Asks for the current password and, twice, for a new one, in a frameless dialog with its own
 * title bar. Confirming hands the three entries and the login password given at construction to
 * LoginRules, which decides the outcome; the dialog closes as accepted only on Ok. It stores
 * nothing itself: the caller reads newPassword() after acceptance.
 */
#include "vireo/host/TfrmUserChangePassword.h"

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

QLineEdit *passwordEdit(QWidget *parent, const QString &name, bool lowerCase)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(LoginRules::MaxPasswordLength);
    // The validator is a child of the edit and is deleted with it. The current password gets none,
    // so it can be typed in whatever case it has.
    if (lowerCase)
        e->setValidator(new CaseValidator(CaseValidator::Case::Lower, e));
    return e;
}

} // namespace

TfrmUserChangePassword::TfrmUserChangePassword(const QString &loginPassword, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_loginPassword(loginPassword)
{
    setObjectName(u"frmUserChangePassword"_s);
    setWindowTitle(u"Alteração de senha"_s);
    // The selector spells :: as --, the form Qt style sheets need for a namespaced class.
    setStyleSheet(u"vireo--host--TfrmUserChangePassword { border: 1px solid #000080; }"_s);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *title = new TTitleBar(u"Alteração de senha"_s, this);
    tbtFechar = new QToolButton(title);
    tbtFechar->setObjectName(u"tbtFechar"_s);
    tbtFechar->setIcon(HostImages::icon(HostImages::Fechar));
    tbtFechar->setToolTip(u"Fechar"_s);
    tbtFechar->setAutoRaise(true);
    title->addButton(tbtFechar);
    outer->addWidget(title);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    edtSenhaAtual = passwordEdit(body, u"edtSenhaAtual"_s, false);
    edtNovaSenha = passwordEdit(body, u"edtNovaSenha"_s, true);
    edtRedigite = passwordEdit(body, u"edtRedigite"_s, true);
    grid->addWidget(new QLabel(u"Senha atual:"_s, body), 0, 0);
    grid->addWidget(edtSenhaAtual, 0, 1);
    grid->addWidget(new QLabel(u"Nova senha:"_s, body), 1, 0);
    grid->addWidget(edtNovaSenha, 1, 1);
    grid->addWidget(new QLabel(u"Redigite:"_s, body), 2, 0);
    grid->addWidget(edtRedigite, 2, 1);
    // The 8 is fixed text and does not follow LoginRules::MaxPasswordLength, so the two must be
    // changed together.
    grid->addWidget(new QLabel(u"(Até 8 caracteres)"_s, body), 3, 1);
    outer->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->addStretch();
    btnOK = new QPushButton(HostImages::icon(HostImages::Confirma), u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    // As the default button, OK also answers Enter pressed in a password field, which runs
    // confirm().
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    outer->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmUserChangePassword::confirm);
    connect(tbtFechar, &QToolButton::clicked, this, &QDialog::reject);
    setFixedSize(300, 190);
}

// Reads straight from the edit, so fetch it before the dialog is shown again, because showEvent()
// empties the field.
QString TfrmUserChangePassword::newPassword() const { return edtNovaSenha->text(); }

void TfrmUserChangePassword::confirm()
{
    // The order of arguments matters: typed current password, login password, new password,
    // retyped password. All are strings, so swapping two would still compile.
    const auto result = LoginRules::passwordChange(edtSenhaAtual->text(), m_loginPassword, edtNovaSenha->text(),
                                                   edtRedigite->text());
    if (result == LoginRules::PasswordChange::Ok) {
        accept();
        return;
    }
    kvx::ShowError(LoginRules::message(result));
    // After a wrong current password the new entries stay, so only the first field needs
    // correcting. With any other failure both new entries are cleared and typing resumes at the
    // first of them.
    if (result != LoginRules::PasswordChange::WrongCurrent) {
        edtNovaSenha->clear();
        edtRedigite->clear();
        edtNovaSenha->setFocus();
    }
}

void TfrmUserChangePassword::showEvent(QShowEvent *event)
{
    // Emptying the fields on each showing keeps entries from an earlier use out of a reused
    // dialog.
    edtSenhaAtual->clear();
    edtNovaSenha->clear();
    edtRedigite->clear();
    QDialog::showEvent(event);
    edtSenhaAtual->setFocus();
}

} // namespace vireo::host
