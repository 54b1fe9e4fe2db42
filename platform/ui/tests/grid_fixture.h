/*
 * Gives grid tests a shown grid over an open query with known rows, and helpers that read it
 * through its tree model or click its header as a user would. The query feeds the source and the
 * source feeds the grid, so what a test reads has passed through the whole chain.
 */
#pragma once

#include "ui_test_support.h"

#include "vireo/db/DataSource.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridTreeModel.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeView>

namespace vireo::test {

using namespace Qt::StringLiterals;

// Five works of three owners in a grid of six columns over a live query.
class GridTest : public UiDatabaseTest
{
protected:
    void SetUp() override
    {
        UiDatabaseTest::SetUp();
        // Owners and dates repeat on purpose: works 1, 3 and 5 share an owner, and 1 and 5 share a
        // date, which gives grouping and sorting ties to work on.
        addWorks({
            {1, u"Casa Azul"_s, u"11222333000181"_s, u"1"_s, 120.5, QDate(2024, 3, 5), 2},
            {2, u"Galpão"_s, u"12345678909"_s, u"3"_s, 80, QDate(2024, 4, 1), 1},
            {3, u"Armazém"_s, u"11222333000181"_s, u"1"_s, 300, QDate(2024, 1, 9), 1},
            {4, u"Barracão"_s, u"98765432100"_s, u"3"_s, 45.25, QDate(2023, 12, 30), 3},
            {5, u"Edifício"_s, u"11222333000181"_s, u"1"_s, 950, QDate(2024, 3, 5), 9},
        });
        query = works();
        source.setDataSet(query.get());
        grid = std::make_unique<ui::DataGrid>();
        grid->resize(800, 400);
        grid->setDataSource(&source);
        for (const char *f : {"ID_OBRA", "NM_OBRA", "ID_RESPONSAVEL", "VL_AREA", "DT_ATUALIZACAO", "NU_PAVIMENTO"})
            grid->addColumn(QString::fromUtf8(f));
        grid->setKeyFieldName(u"ID_OBRA"_s);
        query->open();
        grid->show();
        settle();
    }

    ui::GridTreeModel *tree() const { return grid->treeModel(); }

    // Texts of a column over the data rows, in display order, groups included.
    QStringList column(const QString &field) const
    {
        QStringList out;
        const int col = tree()->columnOfField(field);
        tree()->visit([&](const QModelIndex &i) {
            if (tree()->rowKind(i) == ui::GridTreeModel::RowKind::Data)
                out << i.siblingAtColumn(col).data().toString();
        });
        return out;
    }

    // First-column texts of the rows without a parent, so rows nested under a group are left out.
    QStringList topLevelTexts() const
    {
        QStringList out;
        for (int r = 0; r < tree()->rowCount(); ++r)
            out << tree()->index(r, 0).data().toString();
        return out;
    }

    void clickHeader(const QString &field, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The middle of the section keeps the click off the edges, where a drag resizes columns.
        // Mouse events of a header go to its viewport.
        QHeaderView *h = grid->view()->header();
        const int l = tree()->columnOfField(field);
        const QPoint at(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
    }

    // Destroyed from last to first: the grid goes before its source, and the source before its
    // query.
    MessageLog messages;
    std::unique_ptr<db::Query> query;
    db::DataSource source;
    std::unique_ptr<ui::DataGrid> grid;
};


} // namespace vireo::test
