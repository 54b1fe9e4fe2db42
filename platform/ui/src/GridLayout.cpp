/*
 * Saves the column, sort and group settings of a grid to a section of an INI document and reads
 * them back. Names are kept as text and aren't checked against a data set. read() takes what
 * write() stores and drops damaged entries one by one; it gives up where no usable column is left.
 */
#include "vireo/ui/GridLayout.h"

#include "vireo/os/IniDocument.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::ui {

void GridLayout::write(os::IniDocument &ini, const QString &section) const
{
    // Without this, entries of a former, longer column list would stay behind.
    ini.eraseSection(section);
    ini.writeString(section, u"ColumnCount"_s, QString::number(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        ini.writeString(section, u"Column%1"_s.arg(i),
                        u"%1;%2;%3"_s.arg(c.fieldName).arg(c.width).arg(c.visible ? 1 : 0));
    }
    QStringList sortItems;
    // Two sort columns become, for example, "Name:A;Date:D".
    for (const SortColumn &s : sort)
        sortItems << s.fieldName + (s.order == Qt::DescendingOrder ? u":D"_s : u":A"_s);
    ini.writeString(section, u"Sort"_s, sortItems.join(u';'));
    ini.writeString(section, u"Group"_s, groups.join(u';'));
}

std::optional<GridLayout> GridLayout::read(const os::IniDocument &ini, const QString &section)
{
    if (!ini.sectionExists(section))
        return std::nullopt;
    GridLayout layout;
    bool ok = false;
    const int count = ini.readString(section, u"ColumnCount"_s).trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const QStringList parts = ini.readString(section, u"Column%1"_s.arg(i)).split(u';');
        const QString name = parts.value(0).trimmed();
        // A missing or nameless entry is skipped, so a gap in the numbering doesn't end the list.
        if (name.isEmpty())
            continue;
        Column c;
        c.fieldName = name;
        // Text that isn't a number gives 0, and so does a negative width.
        c.width = std::max(0, parts.value(1).trimmed().toInt());
        // Anything but "0" means visible, a missing part included.
        c.visible = parts.value(2).trimmed() != u"0";
        // Names are compared without case; the first of several equal ones wins.
        const bool seen = std::any_of(layout.columns.begin(), layout.columns.end(), [&](const Column &o) {
            return o.fieldName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            layout.columns.push_back(c);
    }
    if (layout.columns.empty())
        return std::nullopt;
    for (const QString &item : ini.readString(section, u"Sort"_s).split(u';', Qt::SkipEmptyParts)) {
        const QString name = item.section(u':', 0, 0).trimmed();
        if (name.isEmpty())
            continue;
        const QString dir = item.section(u':', 1).trimmed();
        // Any direction but D, or none, sorts ascending.
        layout.sort.push_back({name, dir.compare(u"D", Qt::CaseInsensitive) == 0 ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    for (const QString &item : ini.readString(section, u"Group"_s).split(u';', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            layout.groups << item.trimmed();
    return layout;
}

} // namespace vireo::ui
