#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vireo::host {

// The login window: user (upper case), password and, when shown, its retype (lower case,
// up to 8 characters, masked). Confirming checks the fields (LoginRules) and closes
// accepted; Esc or "Finaliza" close it rejected.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // The host's login hides the retype row and makes the window that much lower.
    void setRetypeVisible(bool visible);
    bool isRetypeVisible() const { return m_retypeVisible; }

    QString user() const;
    QString password() const;
    QString retype() const;

    QLineEdit *edtUsuario = nullptr;
    QLineEdit *edtSenha = nullptr;
    QLineEdit *edtRedigite = nullptr;
    QLabel *lblRedigite = nullptr;
    QPushButton *btnConfirma = nullptr;
    QToolButton *tbtFinaliza = nullptr;

    static constexpr int RetypeRowHeight = 32;

public slots:
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearPasswords();
    bool m_retypeVisible = true;
};

} // namespace vireo::host
