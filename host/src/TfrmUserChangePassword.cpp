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

namespace vireo::host {

namespace {

QLineEdit *passwordEdit(QWidget *parent, const QString &name, bool lowerCase)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(LoginRules::MaxPasswordLength);
    if (lowerCase)
        e->setValidator(new CaseValidator(CaseValidator::Case::Lower, e));
    return e;
}

} // namespace

TfrmUserChangePassword::TfrmUserChangePassword(const QString &loginPassword, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_loginPassword(loginPassword)
{
    setObjectName(QStringLiteral("frmUserChangePassword"));
    setWindowTitle(QStringLiteral("Alteração de senha"));
    setStyleSheet(QStringLiteral("vireo--host--TfrmUserChangePassword { border: 1px solid #000080; }"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *title = new TTitleBar(QStringLiteral("Alteração de senha"), this);
    tbtFechar = new QToolButton(title);
    tbtFechar->setObjectName(QStringLiteral("tbtFechar"));
    tbtFechar->setIcon(HostImages::icon(HostImages::Fechar));
    tbtFechar->setToolTip(QStringLiteral("Fechar"));
    tbtFechar->setAutoRaise(true);
    title->addButton(tbtFechar);
    outer->addWidget(title);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 10, 12, 6);
    edtSenhaAtual = passwordEdit(body, QStringLiteral("edtSenhaAtual"), false);
    edtNovaSenha = passwordEdit(body, QStringLiteral("edtNovaSenha"), true);
    edtRedigite = passwordEdit(body, QStringLiteral("edtRedigite"), true);
    grid->addWidget(new QLabel(QStringLiteral("Senha atual:"), body), 0, 0);
    grid->addWidget(edtSenhaAtual, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nova senha:"), body), 1, 0);
    grid->addWidget(edtNovaSenha, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Redigite:"), body), 2, 0);
    grid->addWidget(edtRedigite, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(Até 8 caracteres)"), body), 3, 1);
    outer->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 10);
    buttons->addStretch();
    btnOK = new QPushButton(HostImages::icon(HostImages::Confirma), QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    outer->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmUserChangePassword::confirm);
    connect(tbtFechar, &QToolButton::clicked, this, &QDialog::reject);
    setFixedSize(300, 190);
}

QString TfrmUserChangePassword::newPassword() const { return edtNovaSenha->text(); }

void TfrmUserChangePassword::confirm()
{
    const auto result = LoginRules::passwordChange(edtSenhaAtual->text(), m_loginPassword, edtNovaSenha->text(),
                                                   edtRedigite->text());
    if (result == LoginRules::PasswordChange::Ok) {
        accept();
        return;
    }
    kvx::ShowError(LoginRules::message(result));
    if (result != LoginRules::PasswordChange::WrongCurrent) {
        edtNovaSenha->clear();
        edtRedigite->clear();
        edtNovaSenha->setFocus();
    }
}

void TfrmUserChangePassword::showEvent(QShowEvent *event)
{
    edtSenhaAtual->clear();
    edtNovaSenha->clear();
    edtRedigite->clear();
    QDialog::showEvent(event);
    edtSenhaAtual->setFocus();
}

} // namespace vireo::host
