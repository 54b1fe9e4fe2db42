#pragma once

#include "vireo/os/IniDocument.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kvx {

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of every window a module shows: an ordinary window, or docked into a control of
// the host (a page of its page control) when created with a parent.
class KvxViewForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int AccessLevel READ AccessLevel WRITE SetAccessLevel)

public:
    // An ordinary window.
    explicit KvxViewForm(QWidget *owner = nullptr);
    // A docked window: no caption bar or border, fills the parent.
    KvxViewForm(QWidget *owner, QWidget *parent);
    ~KvxViewForm() override;

    int AccessLevel() const { return m_accessLevel; }
    void SetAccessLevel(int level) { m_accessLevel = level; }

    // The view's settings, held in memory while the window lives (the user's saved view
    // settings are loaded into it).
    vireo::os::IniDocument &Configuration() { return m_configuration; }
    const vireo::os::IniDocument &Configuration() const { return m_configuration; }
    // The settings as the lines of an INI file, and back.
    QString ConfigurationText() const;
    void SetConfigurationText(const QString &lines);

    bool isDocked() const { return m_docked; }
    QWidget *dockingParent() const { return m_dockParent; }

    // The host's close handler; it may change the action (the host sets caNone after freeing
    // the page that holds the view).
    using CloseHandler = std::function<void(KvxViewForm *view, TCloseAction &action)>;
    void setOnClose(CloseHandler handler) { m_onClose = std::move(handler); }

    // How a view closes itself. Throws the silent abort when the close query refuses or when
    // the close handler keeps the window.
    void CloseView();

signals:
    // Emitted from the destructor: the window is going away.
    void viewDestroyed(kvx::KvxViewForm *view);

protected:
    // Hooks for descendants, empty here.
    virtual void FormCloseQuery(bool &canClose);
    virtual void FormClose(TCloseAction &action);

    void closeEvent(QCloseEvent *event) override;

private:
    void dock();

    bool m_docked = false;
    QPointer<QWidget> m_dockParent;
    int m_accessLevel = 0;
    vireo::os::IniDocument m_configuration;
    CloseHandler m_onClose;
    bool m_closing = false;
};

} // namespace kvx
