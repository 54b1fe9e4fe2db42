/*
 * Lets the user type or pick the location of the database. The dialog starts from the path it is
 * given, browse() can replace the text with a chosen file, and OK or Cancelar merely sets the
 * dialog result. Nothing is stored here: after exec() the caller reads databasePath() and decides
 * what to do with it.
 */
#include "vireo/host/TfrmConfigBanco.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vireo::host {

TfrmConfigBanco::TfrmConfigBanco(const QString &databasePath, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmConfigBanco"_s);
    setWindowTitle(u"Configuração do Sistema"_s);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Localização do Banco de Dados:"_s, this), 0, 0, 1, 2);
    edtBanco = new QLineEdit(databasePath, this);
    edtBanco->setObjectName(u"edtBanco"_s);
    edtBanco->setMinimumWidth(380);
    edtBanco->setToolTip(u"Arquivo local ou servidor:caminho"_s);
    btnProcurar = new QPushButton(u"..."_s, this);
    btnProcurar->setObjectName(u"btnProcurar"_s);
    // Push buttons in a dialog are auto-default, so without this the button would take the default
    // role from OK on getting the focus.
    btnProcurar->setAutoDefault(false);
    grid->addWidget(edtBanco, 1, 0);
    grid->addWidget(btnProcurar, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(u"Cancelar"_s, this);
    btnCancelar->setObjectName(u"btnCancelar"_s);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(btnProcurar, &QPushButton::clicked, this, &TfrmConfigBanco::browse);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Blanks around the text are dropped, but the path is not checked for existence; a
// servidor:caminho entry could not be looked up as a local file.
QString TfrmConfigBanco::databasePath() const { return edtBanco->text().trimmed(); }

void TfrmConfigBanco::browse()
{
    const QString start = QFileInfo(databasePath()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, u"Banco de Dados"_s, start,
                                                      u"Banco de Dados (*.idb *.gdb *.fdb)"_s);
    // A cancelled file dialog returns an empty string, and the text typed so far then stays.
    if (!file.isEmpty())
        edtBanco->setText(QDir::toNativeSeparators(file));
}

} // namespace vireo::host
