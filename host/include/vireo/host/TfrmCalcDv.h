#pragma once

#include "qor/CritMatricula.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qor {
class TMatriculaEdit;
}

namespace vireo::host {

class TTitleBar;

// The check-digit calculator: a kind (CEI, CNPJ, CPF), the number without its check digits,
// and the full number, which "Transportar" hands to the clipboard. Borderless, on top of
// the other windows, freed when closed.
class TfrmCalcDv : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmCalcDv(QWidget *parent = nullptr);

    static constexpr int FullHeight = 200;

    qor::TTipo kind() const;
    void setKind(qor::TTipo kind);
    bool isResultShown() const;

    TTitleBar *titleBar = nullptr;
    QComboBox *cbxTipo = nullptr;
    QLineEdit *edtNumero = nullptr;
    QWidget *pnlResultado = nullptr;
    qor::TMatriculaEdit *medResultado = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnTransportar = nullptr;
    QToolButton *tbtCalcular = nullptr;
    QToolButton *tbtFechar = nullptr;

public slots:
    void calculate();
    void transport();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void kindChanged();
    void showResult(bool shown);
    void clearAll();
    bool m_activated = false;
    bool m_centred = false;
};

} // namespace vireo::host
