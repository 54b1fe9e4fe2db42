#pragma once

#include "kvx/KvxDBViewForm.h"

#include "vireo/cep/PesquisaCep.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vireo::cep {

// The postal-code lookup: a search panel above the result grid; the chosen code is carried
// to the registration view through the clipboard.
class TfrmTabCEP : public kvx::KvxDBViewForm
{
    Q_OBJECT

public:
    TfrmTabCEP(QWidget *owner, QWidget *parent);

    QLineEdit *edtCep = nullptr;
    QLineEdit *edtLogradouro = nullptr;
    QLineEdit *edtMunicipio = nullptr;
    QComboBox *cmbMunicipio = nullptr;
    QPushButton *btnPesquisar = nullptr;
    QAction *actPesquisar = nullptr;
    QAction *actTransporta = nullptr;
    QAction *actImprimir = nullptr;

    PesquisaCep typedSearch() const;
    // Runs the search of the boxes; the grid keeps its rows when the new query fails.
    void Pesquisa();
    // Empties the clipboard, puts the current row's code on it and closes the view.
    void TransportaCep();
    void Imprime();

    void actlMainUpdate() override;
    bool kvxDBGridKeyDown(QKeyEvent *event) override;

protected:
    void kvxViewFormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearchPanel();
    void buildGrid();
    void carregaMunicipios();
    void municipioEscolhido(int index);
};

} // namespace vireo::cep
