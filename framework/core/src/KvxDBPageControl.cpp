#include "kvx/KvxDBPageControl.h"

#include "kvx/KvxGuard.h"

#include "vireo/db/DataSource.h"
#include "vireo/ui/FieldDataLink.h"

namespace kvx {

KvxDBPageControl::KvxDBPageControl(QWidget *parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &KvxDBPageControl::pageChanged);
}

void KvxDBPageControl::loaded() { Change(); }

void KvxDBPageControl::Change()
{
    if (QWidget *page = currentWidget()) {
        for (QObject *child : page->children()) {
            if (!child->isWidgetType())
                continue;
            // Every data-aware control keeps its data source in a link of its own.
            const auto links = child->findChildren<vireo::ui::FieldDataLink *>(Qt::FindDirectChildrenOnly);
            for (vireo::ui::FieldDataLink *link : links) {
                vireo::db::DataSet *ds = link->dataSet();
                if (ds && !ds->isActive())
                    ds->open();
            }
        }
    }
    if (OnChange)
        OnChange(*this);
}

void KvxDBPageControl::pageChanged()
{
    // A page change comes from the user (or code that switches pages): a data set that cannot
    // open is reported, the page stays.
    RunGuarded([this] { Change(); });
}

} // namespace kvx
