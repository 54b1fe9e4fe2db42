#pragma once

#include <QWidget>

class QAction;
class QToolButton;

namespace kvx {
class KvxQuery;
}

namespace vireo::db {
class DataSource;
}

namespace vireo::ui {
class ActionList;
class DataGrid;
class DBEdit;
} // namespace vireo::ui

namespace vireo::host {

class TDBRadioGroup;
class TTitleBar;

// The user window of administrators: the users of USUARIOS in a grid and the chosen one's
// fields, with insert, delete, confirm and cancel. It works on the table directly: every
// post and delete is written at once. New users get the installation's initial password.
// Modeless, borderless, freed when closed.
class TfrmCadUser : public QWidget
{
    Q_OBJECT

public:
    TfrmCadUser(const QString &loggedUser, const QString &initialPassword, QWidget *parent = nullptr);
    ~TfrmCadUser() override;

    kvx::KvxQuery *queUsuarios = nullptr;
    db::DataSource *dsrUsuarios = nullptr;
    ui::DataGrid *grdUsuarios = nullptr;
    ui::DBEdit *edtUsuario = nullptr;
    ui::DBEdit *edtNome = nullptr;
    ui::DBEdit *edtEmail = nullptr;
    TDBRadioGroup *rgpAcesso = nullptr;
    TTitleBar *titleBar = nullptr;
    ui::ActionList *aclUsuarios = nullptr;
    QAction *actIncui = nullptr;
    QAction *actExclui = nullptr;
    QAction *actConfirma = nullptr;
    QAction *actCancela = nullptr;
    QToolButton *tbtFechar = nullptr;

    // The actions' work, also reachable without clicking.
    void Incluir();
    void Excluir();
    void Confirmar();
    void Cancelar();
    // The check of leaving the user field; false when it took the focus back.
    bool SairDoUsuario();
    void updateActions();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool exists(const QString &login) const;
    bool isInserting() const;
    bool isEditing() const;
    void run(const std::function<void()> &operation);

    bool m_centred = false;
    QString m_loggedUser;
    QString m_initialPassword;
    bool m_checkingUser = false;
};

} // namespace vireo::host
