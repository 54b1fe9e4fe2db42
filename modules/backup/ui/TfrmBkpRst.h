#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QProgressBar;
class TNomeArquivoEdit;

namespace vireo::ui {
class ActionList;
}

// The view of the backup module in its two modes: 1 copies the register into an archive, 2
// restores one. The work runs inside the click of actConfirma; while it runs the window
// pumps events without user input and refuses to close.
class TfrmBkpRst : public kvx::KvxCustomViewForm
{
    Q_OBJECT

public:
    enum Modo { Copia = 1, Restauracao = 2 };

    TfrmBkpRst(int modo, QWidget *parent);

    int Modo() const { return m_modo; }
    bool Ocupado() const { return m_ocupado; }

    QGroupBox *grbArquivo = nullptr;
    TNomeArquivoEdit *lfsArquivo = nullptr;
    TNomeArquivoEdit *lfoArquivo = nullptr;
    QLabel *lblMsg = nullptr;
    QProgressBar *ProgressBar = nullptr;
    vireo::ui::ActionList *actlBkpRst = nullptr;
    QAction *actConfirma = nullptr;
    QAction *actClose = nullptr;

    // The name of the last automatic copy made before a restore.
    const QString &NomeCopiaAutomatica() const { return m_nomeCopiaAutomatica; }

protected:
    void kvxViewFormShow() override;
    void FormCloseQuery(bool &canClose) override;

private:
    void confirma();
    void copia();
    void restaura();
    void atualizaAcoes();
    void limpa();

    int m_modo;
    bool m_ocupado = false;
    QString m_nomeCopiaAutomatica;
};
