#pragma once

#include "kvx/KvxDBReportForm.h"

class QDateEdit;
class QTableWidget;

namespace kvx {
class KvxCustomViewForm;
class KvxDataSource;
class KvxQuery;
class KvxReport;
} // namespace kvx

// The permits and certificates issued in a chosen period, by kind, with their counts and
// areas: previewed, printed or saved as PDF.
class TfrmRelatorioPeriodo : public kvx::KvxDBReportForm
{
    Q_OBJECT

public:
    TfrmRelatorioPeriodo(QWidget *owner, QWidget *parent);

    QDateEdit *dtpDe = nullptr;
    QDateEdit *dtpAte = nullptr;
    // What the period holds: count and area per kind and in all.
    QTableWidget *grdResumo = nullptr;
    kvx::KvxQuery *queRelatorio = nullptr;
    kvx::KvxDataSource *dsrRelatorio = nullptr;
    kvx::KvxReport *rptPeriodo = nullptr;

    // Opens the report in a new page of the view (its tab hidden); closing it goes back to
    // the page shown before.
    static TfrmRelatorioPeriodo *Abre(kvx::KvxCustomViewForm *view);

protected:
    void FormCreate() override;
    void BeforeReport() override;

private:
    void AbrePeriodo();
    void AtualizaResumo();

    QString m_prefeitura;
};
