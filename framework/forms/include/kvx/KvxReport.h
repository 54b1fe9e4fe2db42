#pragma once

#include "vireo/db/Value.h"
#include "vireo/ui/GridPrinter.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>

#include <functional>
#include <vector>

class QPrinter;

namespace kvx {

class KvxDBPipeline;

// A banded report over the rows of a pipeline, printed with the platform's grid printer: page
// header, the title on the first page, column headers, detail rows (optionally in groups of
// equal values of a field, each closed by a footer with its count and sums), the summary with
// the grand count and sums, and the page footer "Página x de y". The same pages go to the
// preview, the printer and PDF.
class KvxReport : public QObject
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        QString caption; // empty: the field's label
        int width = 100; // relative; columns are fitted to the page
        Qt::Alignment alignment = Qt::AlignLeft;
        bool sum = false; // group footers and the summary add up its values
    };

    explicit KvxReport(QObject *parent = nullptr);

    KvxDBPipeline *Pipeline() const;
    void SetPipeline(KvxDBPipeline *pipeline);

    QString Title;
    vireo::ui::GridPrinter::BandText PageHeader;
    vireo::ui::GridPrinter::BandText PageFooter; // "Página x de y" on the right unless changed
    QPageLayout PageLayout;
    std::vector<Column> Columns;

    // Groups: rows come sorted by this field; a group row with groupCaption(value) opens each
    // run of equal values, a footer with groupFooter(value, count) and the sums closes it.
    QString GroupField;
    std::function<QString(const vireo::db::Value &value)> GroupCaption;
    std::function<QString(const vireo::db::Value &value, int count)> GroupFooter;
    // The text beside the grand sums (count of detail rows).
    std::function<QString(int count)> SummaryText;

    // The report as it is now: the pipeline's data set (opened when closed), all its rows read.
    vireo::ui::GridSnapshot Snapshot() const;
    vireo::ui::GridPrinter Printer() const;
    // Gives the printer the report's paper and margins (before a print dialog or a preview).
    void SetUpPrinter(QPrinter &printer) const;
    // Generates the report on the printer as it is set up (or a preview's printer); returns
    // the pages.
    int Print(QPrinter &printer) const;

private:
    QPointer<KvxDBPipeline> m_pipeline;
};

} // namespace kvx
