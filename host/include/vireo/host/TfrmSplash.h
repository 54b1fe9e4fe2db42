#pragma once

#include <QDialog>

class QLabel;

namespace vireo::host {

class THotForm;

// The start-up picture, shaped like its outline, with a line of text over it. Once it has
// appeared it checks the default printer: when the check passes it closes itself, else it
// tells so and waits for a click or Enter.
class TfrmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    static QString waitText();
    static QString printerOfflineText();
    // The text as the program sets it (the label shows its line breaks).
    QString text() const { return m_text; }
    bool printerChecked() const { return m_checked; }

    THotForm *HotForm = nullptr;
    QLabel *lblMensagem = nullptr;

public slots:
    // Tests the printer (what the start-up timer runs).
    void checkPrinter();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setText(const QString &text);
    QString m_text;
    bool m_checked = false;
    bool m_timerStarted = false;
};

} // namespace vireo::host
