#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vireo::host {

// Where the database lies: a local file or "server:path". The dialog the main window shows
// for its configuration until the full system configuration takes its place.
class TfrmConfigBanco : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfigBanco(const QString &databasePath, QWidget *parent = nullptr);

    QString databasePath() const;

    QLineEdit *edtBanco = nullptr;
    QPushButton *btnProcurar = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

private:
    void browse();
};

} // namespace vireo::host
