#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace vireo::domain {

// The borderless start-up status window: a picture and one bold line of text, centred on
// the screen, hidden until its first message.
class TfrmStatus : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmStatus(QWidget *parent = nullptr);

    // A text replaces the line and shows the window, painted at once (the caller may be too
    // busy to let it paint); an empty text hides it.
    void ShowMessage(const QString &text);
    QString text() const;

private:
    void centre();

    QLabel *m_picture = nullptr;
    QLabel *m_line = nullptr;
};

// The application's one status window, made on first use (after the QApplication) and
// destroyed with the application.
TfrmStatus *frmStatus();

} // namespace vireo::domain
