#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace vireo::host {

// The password window: the current password (as typed), the new one and its retype (lower
// case); up to 8 characters each, masked. OK checks them against the password typed at
// login (LoginRules) and closes accepted.
class TfrmUserChangePassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUserChangePassword(const QString &loginPassword, QWidget *parent = nullptr);

    QString newPassword() const;

    QLineEdit *edtSenhaAtual = nullptr;
    QLineEdit *edtNovaSenha = nullptr;
    QLineEdit *edtRedigite = nullptr;
    QPushButton *btnOK = nullptr;
    QToolButton *tbtFechar = nullptr;

public slots:
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_loginPassword;
};

} // namespace vireo::host
