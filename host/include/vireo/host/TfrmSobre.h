#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTimer;

namespace vireo::host {

// The about box: the product picture, a text scrolling up through a framed panel while the
// box is shown, the program's version and OK. OK or a click on the version closes it.
class TfrmSobre : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSobre(QWidget *parent = nullptr);

    // The label becomes "Versão " + the version.
    void setVersion(const QString &fileVersion);
    static QStringList scrollingLines();

    QLabel *lblVersao = nullptr;
    QLabel *lblTexto = nullptr;
    QWidget *pnlTexto = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scroll();
    QTimer *m_timer = nullptr;
    int m_offset = 0;
};

} // namespace vireo::host
