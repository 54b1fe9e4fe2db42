#pragma once

#include "kvx/KvxCustomViewForm.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace vireo::ui {
class ActionList;
}

namespace kvx {
class KvxDataSource;
class KvxQuery;
class KvxdxDBGrid;
} // namespace kvx

namespace vireo::exportacao {

// The export view: the works of a chosen month in a grid, the folder of the file, and the run
// that writes the file (TExportacao), reports it and offers the transmitter. While a run is
// busy the view refuses to close and the program takes no input, but keeps repainting.
class TfrmWorksExports : public kvx::KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit TfrmWorksExports(QWidget *parent);

    kvx::KvxQuery *quePrefeitura = nullptr;
    kvx::KvxQuery *queObras = nullptr;
    kvx::KvxQuery *queExporta = nullptr;
    kvx::KvxDataSource *dsrObras = nullptr;

    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actExportar = nullptr;
    QAction *actClose = nullptr;

    QComboBox *cboMes = nullptr;
    QComboBox *cboAno = nullptr;
    kvx::KvxdxDBGrid *grdObras = nullptr;
    QGroupBox *grpTotais = nullptr;
    QLineEdit *edtQuantidade = nullptr;
    QLabel *lblDiretorio = nullptr;
    QLineEdit *edtDiretorio = nullptr;
    QToolButton *btnDiretorio = nullptr;
    QProgressBar *pgbProgresso = nullptr;

    bool ocupado() const { return m_ocupado; }

protected:
    void FormCreate() override;
    void kvxViewFormShow() override;
    void FormCloseQuery(bool &canClose) override;

private:
    void buildActions();
    void buildSearchPanel();
    void buildGrid();
    void buildTotals();
    // The list of the chosen month.
    void FiltraPeriodo();
    void actlMainUpdate();
    void actExportarExecute();
    void ProcessaExportacao(const QString &diretorio);
    void Transmite(const QString &arquivo);
    void EscolheDiretorio();
    void AvisaPrefeitura();

    bool m_ocupado = false;
};

} // namespace vireo::exportacao
