#pragma once

#include "kvx/KvxViewForm.h"

class QLabel;
class QVBoxLayout;

namespace vireo::ui {
class PageControl;
}

namespace kvx {

// The empty frame of a module's view: a page control filling the window, with one page tbsMain
// (its tab hidden) that has a grey title panel at the top whose caption descendants set.
//
// A descendant builds its controls in its constructor. When the view is first shown, every data
// set of the window is told it was loaded (a framework query binds to the program's database),
// then FormCreate runs; kvxViewFormShow runs each time the view itself is shown.
class KvxCustomViewForm : public KvxViewForm
{
    Q_OBJECT

public:
    explicit KvxCustomViewForm(QWidget *owner = nullptr);
    KvxCustomViewForm(QWidget *owner, QWidget *parent);
    ~KvxCustomViewForm() override;

    vireo::ui::PageControl *PageControl = nullptr;
    QWidget *tbsMain = nullptr;
    QLabel *pnlTitle = nullptr;

    // The loading steps (data sets told, FormCreate), once; showing the view runs them first.
    void Loaded();
    bool isLoaded() const { return m_loaded; }

    // A new page (the tabs are hidden) with a vertical layout.
    QWidget *addPage(const QString &objectName, const QString &caption);
    // Puts a control on a page above the page's bottom toolbar (at the end when it has none).
    void insertIntoPage(QWidget *page, QWidget *control, int stretch = 0);
    // A grey title panel with white bold text, as the pages carry.
    static QLabel *createTitlePanel(QWidget *page, const QString &objectName);

protected:
    // Runs once, after the data sets were told they were loaded.
    virtual void FormCreate() {}
    // Runs every time the view is shown (not when only its host page comes back into view).
    virtual void kvxViewFormShow() {}
    // The focus left the page control.
    virtual void PageControlExit() {}

    // Puts the toolbar at the bottom of the page: controls put on the page go above it.
    void setPageToolbar(QWidget *page, QWidget *toolbar);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QMetaObject::Connection m_focusConnection;
    void build();
    void focusChanged(QWidget *old, QWidget *now);

    bool m_loaded = false;
    bool m_showPending = true;
};

} // namespace kvx
