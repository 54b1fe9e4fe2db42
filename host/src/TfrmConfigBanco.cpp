#include "vireo/host/TfrmConfigBanco.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vireo::host {

TfrmConfigBanco::TfrmConfigBanco(const QString &databasePath, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfigBanco"));
    setWindowTitle(QStringLiteral("Configuração do Sistema"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Localização do Banco de Dados:"), this), 0, 0, 1, 2);
    edtBanco = new QLineEdit(databasePath, this);
    edtBanco->setObjectName(QStringLiteral("edtBanco"));
    edtBanco->setMinimumWidth(380);
    edtBanco->setToolTip(QStringLiteral("Arquivo local ou servidor:caminho"));
    btnProcurar = new QPushButton(QStringLiteral("..."), this);
    btnProcurar->setObjectName(QStringLiteral("btnProcurar"));
    btnProcurar->setAutoDefault(false);
    grid->addWidget(edtBanco, 1, 0);
    grid->addWidget(btnProcurar, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(btnProcurar, &QPushButton::clicked, this, &TfrmConfigBanco::browse);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmConfigBanco::databasePath() const { return edtBanco->text().trimmed(); }

void TfrmConfigBanco::browse()
{
    const QString start = QFileInfo(databasePath()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Banco de Dados"), start,
                                                      QStringLiteral("Banco de Dados (*.idb *.gdb *.fdb)"));
    if (!file.isEmpty())
        edtBanco->setText(QDir::toNativeSeparators(file));
}

} // namespace vireo::host
