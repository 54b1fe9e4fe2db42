#include "kvx/KvxDBPageControl.h"

#include "kvx/KvxGuard.h"

#include "vireo/db/DataSource.h"

#include <QVariant>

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
            // Controls show their data source as a property of that name.
            const QVariant property = child->property("DataSource");
            if (!property.isValid())
                continue;
            auto *source = qobject_cast<vireo::db::DataSource *>(property.value<QObject *>());
            if (source && source->dataSet() && !source->dataSet()->isActive())
                source->dataSet()->open();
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
