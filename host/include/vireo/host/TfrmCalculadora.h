#pragma once

#include "vireo/host/CalculatorEngine.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace vireo::host {

// The calculator window: a display and a keypad (also the keyboard), "Transportar" to hand
// the value to the clipboard. It starts from the value the main window kept and gives its
// value back when closed. Borderless, on top of the other windows, freed when closed.
class TfrmCalculadora : public QWidget
{
    Q_OBJECT

public:
    TfrmCalculadora(double value, std::function<void(double)> storeValue, QWidget *parent = nullptr);

    double value() const { return m_engine.value(); }
    // A key of the keypad by its text ("7", ",", "+", "=", "C", ...).
    void press(const QString &key);

    QLineEdit *edtVisor = nullptr;
    QPushButton *btnTransportar = nullptr;
    QToolButton *tbtSair = nullptr;

public slots:
    void transport();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    CalculatorEngine m_engine;
    double m_initial;
    bool m_centred = false;
    std::function<void(double)> m_store;
};

} // namespace vireo::host
