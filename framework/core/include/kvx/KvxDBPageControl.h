#pragma once

#include <QTabWidget>

#include <functional>

namespace kvx {

// A page control that opens the data sets of a page when the page becomes the active one: every
// direct child control of the page bound to a data set (through its data link) that is closed.
class KvxDBPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit KvxDBPageControl(QWidget *parent = nullptr);

    // The user's handler, run after the built-in one on every change of page.
    std::function<void(KvxDBPageControl &sender)> OnChange;

    // Called by the owner once it has set the pages and their controls up: the active page's
    // data sets are opened as on a change. Errors pass on to the owner.
    void loaded();

    // The built-in change handler: opens the active page's closed data sets, then OnChange.
    void Change();

private:
    void pageChanged();
};

} // namespace kvx
