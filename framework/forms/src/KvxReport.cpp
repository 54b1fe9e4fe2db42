/*
 * Turns the rows of a data set into a printable table with optional groups, sums and a total line.
 * Snapshot() reads the rows once and produces texts, group headings and footers; Printer() scales
 * the columns to the page and adds title, header, footer and layout; Print() sends the result to a
 * printer. Pipeline and Columns must be set before any of these run, and rows must arrive sorted
 * by GroupField, because a group ends as soon as the value changes.
 */
#include "kvx/KvxReport.h"

#include "kvx/KvxDBPipeline.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSetError.h"

#include <QPrinter>

using namespace Qt::StringLiterals;

namespace kvx {

namespace db = vireo::db;
using vireo::ui::GridSnapshot;

KvxReport::KvxReport(QObject *parent)
    : QObject(parent),
      PageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter)
{
    PageFooter.right = u"[Página # de #]"_s;
    SummaryText = [](int count) { return u"Total: %1"_s.arg(count); };
    // GroupCaption is looked up on each call, so one assigned after construction is used too.
    // Value "Sul" with 4 rows gives "Sul: 4" when no caption function is set.
    GroupFooter = [this](const db::Value &value, int count) {
        return (GroupCaption ? GroupCaption(value) : value.toString()) + u": "_s + QString::number(count);
    };
}

KvxDBPipeline *KvxReport::Pipeline() const { return m_pipeline; }

// Null is accepted here; Snapshot() then throws, as it does for a pipeline without a data set.
void KvxReport::SetPipeline(KvxDBPipeline *pipeline) { m_pipeline = pipeline; }

GridSnapshot KvxReport::Snapshot() const
{
    db::DataSet *ds = m_pipeline ? m_pipeline->DataSet() : nullptr;
    if (!ds)
        throw db::DataSetError(u"O relatório não tem dados de onde ler."_s);
    if (!ds->isActive())
        ds->open();
    // The loop below goes by the count of fetched rows, so rows not yet fetched would be missing
    // from the report and its totals.
    ds->fetchAll();

    GridSnapshot grid;
    std::vector<const db::Field *> fields;
    for (const Column &c : Columns) {
        const db::Field *f = ds->fieldByName(c.fieldName);
        fields.push_back(f);
        GridSnapshot::Column col;
        col.fieldName = c.fieldName;
        col.caption = c.caption.isEmpty() ? f->displayLabel() : c.caption;
        col.width = c.width;
        col.alignment = c.alignment;
        col.kind = c.sum ? GridSnapshot::ValueKind::Number : GridSnapshot::ValueKind::Text;
        grid.columns.push_back(col);
    }
    // The count goes into the first column that is not summed.
    qsizetype countColumn = 0;
    // If every column is summed, countColumn ends up equal to the number of columns and
    // footerRow() leaves the label out.
    while (countColumn < qsizetype(Columns.size()) && Columns[size_t(countColumn)].sum)
        ++countColumn;

    const auto footerRow = [&](const QString &label, const std::vector<double> &sums) {
        QStringList texts;
        for (size_t c = 0; c < Columns.size(); ++c)
            texts << (Columns[c].sum ? fields[c]->formatValue(db::Value(sums[c]), true) : QString());
        if (countColumn < texts.size())
            texts[countColumn] = label;
        return texts;
    };

    const db::Field *groupField = GroupField.isEmpty() ? nullptr : ds->fieldByName(GroupField);
    std::vector<double> total(Columns.size()), group(Columns.size());
    int groupCount = 0;
    db::Value groupValue;
    // Has to run before groupValue, groupCount and the sums are reset, because the footer is made
    // from them. It adds nothing without a group field or before the first row.
    const auto closeGroup = [&] {
        if (!groupField || groupCount == 0)
            return;
        GridSnapshot::Row row;
        row.kind = GridSnapshot::RowKind::Footer;
        row.texts = footerRow(GroupFooter(groupValue, groupCount), group);
        grid.rows.push_back(std::move(row));
    };

    const int rows = ds->fetchedRowCount();
    for (int r = 0; r < rows; ++r) {
        if (groupField) {
            const db::Value v = ds->valueAt(r, groupField);
            // The count test opens a group for the first row even if its value equals the still
            // empty groupValue. Group values 1, 1, 2 with amounts 10, 5, 7 give footers "1: 2"
            // with 15 and "2: 1" with 7, then a total line "Total: 3" with 22.
            if (groupCount == 0 || v != groupValue) {
                closeGroup();
                groupValue = v;
                groupCount = 0;
                std::fill(group.begin(), group.end(), 0.0);
                GridSnapshot::Row head;
                head.kind = GridSnapshot::RowKind::Group;
                head.text = GroupCaption ? GroupCaption(v) : ds->displayTextAt(r, groupField);
                grid.rows.push_back(std::move(head));
            }
        }
        GridSnapshot::Row row;
        for (size_t c = 0; c < Columns.size(); ++c) {
            const db::Value v = ds->valueAt(r, fields[c]);
            row.values.push_back(v);
            row.texts << ds->displayTextAt(r, fields[c]);
            // A null adds nothing to the sums, but its row is still printed and counted.
            if (Columns[c].sum && !db::isNull(v)) {
                total[c] += v.toDouble();
                group[c] += v.toDouble();
            }
        }
        grid.rows.push_back(std::move(row));
        ++groupCount;
    }
    // No change of value follows the last row, so its group is closed here.
    closeGroup();
    grid.hasFooter = true;
    grid.footer = footerRow(SummaryText(rows), total);
    return grid;
}

vireo::ui::GridPrinter KvxReport::Printer() const
{
    vireo::ui::GridSnapshot grid = Snapshot();
    // The columns share the page's width in their proportions.
    double total = 0;
    for (const auto &c : grid.columns)
        total += c.width;
    // The width inside the margins, at 96 dots per inch. With 1000 available, columns of 100 and
    // 300 become 250 and 750. The conversion to int drops fractions, so the columns do not outgrow
    // the page.
    const double room = PageLayout.paintRectPixels(96).width();
    // With no widths set, the total is 0 and the division is skipped.
    if (total > 0)
        for (auto &c : grid.columns)
            c.width = int(c.width * room / total);
    vireo::ui::GridPrinter printer(std::move(grid));
    printer.setTitle(Title);
    printer.setPageHeader(PageHeader);
    printer.setPageFooter(PageFooter);
    printer.setPageLayout(PageLayout);
    return printer;
}

void KvxReport::SetUpPrinter(QPrinter &printer) const { printer.setPageLayout(PageLayout); }

// Reads the data set afresh on each call, unlike the preview, which reuses its stored pages.
int KvxReport::Print(QPrinter &printer) const { return Printer().print(printer); }

} // namespace kvx
