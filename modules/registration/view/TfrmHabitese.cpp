/*
 * Lets the clerk pick one of a work's certificates in a modal dialog and returns its number. The
 * grid shows the caller's own data source, so the selection travels through that data set's
 * current record and not through the dialog. EscolheHabitese builds the window, waits for it to
 * close and then reads the record.
 */
#include "TfrmHabitese.h"

#include "kvx/KvxdxDBGrid.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmHabitese::TfrmHabitese(vireo::db::DataSource *certidoes, QWidget *parent) : QDialog(parent), m_certidoes(certidoes)
{
    setObjectName(u"frmHabitese"_s);
    setWindowTitle(u"Selecione o Habite-se a imprimir"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Esta obra tem mais de um Habite-se. Escolha o que será emitido:"_s, this));
    grdHabitese = new kvx::KvxdxDBGrid(this);
    grdHabitese->setObjectName(u"grdEscolheHabitese"_s);
    vireo::ui::DataGrid::Options o;
    o.groupPanel = false;
    grdHabitese->setOptions(o);
    grdHabitese->setDataSource(certidoes);
    grdHabitese->addColumn(u"ID_HABITESE"_s)->setCaption(u"Nº Habite-se"_s);
    auto *tipo = grdHabitese->addColumn(u"CS_TIP_HABITESE"_s);
    tipo->setCaption(u"Tipo"_s);
    // The stored codes P and T are shown as PARCIAL and TOTAL.
    tipo->setPickList({u"PARCIAL"_s, u"TOTAL"_s}, {u"P"_s, u"T"_s});
    grdHabitese->addColumn(u"DT_HABITESE"_s)->setCaption(u"Data"_s);
    grdHabitese->addColumn(u"AREA"_s)->setCaption(u"Área"_s);
    layout->addWidget(grdHabitese, 1);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->setObjectName(u"btnsHabitese"_s);
    botoes->button(QDialogButtonBox::Ok)->setText(u"Ok"_s);
    botoes->button(QDialogButtonBox::Cancel)->setText(u"Cancela"_s);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on a row counts as OK, so EscolheHabitese returns that row's number.
    connect(grdHabitese, &vireo::ui::DataGrid::rowDoubleClicked, this, &QDialog::accept);
    resize(480, 260);
}

std::optional<QString> TfrmHabitese::EscolheHabitese(vireo::db::DataSource *certidoes, QWidget *parent)
{
    TfrmHabitese janela(certidoes, parent);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    // The number comes from the record the data set stands on after OK. With no data set or no
    // rows there is nothing to read, and the caller gets the same empty result as on cancel.
    vireo::db::DataSet *d = certidoes->dataSet();
    if (!d || d->isEmpty())
        return std::nullopt;
    return d->fieldByName(u"ID_HABITESE"_s)->asString();
}
