/*
 * Holds a view that lives either in its own window or docked in a parent's layout, and closes it
 * by stages. CloseView asks FormCloseQuery, then FormClose and m_onClose, and an Abort at any of
 * these stages leaves the view open; closeEvent sends the window frame's close request down the
 * same path.
 */
#include "kvx/KvxViewForm.h"

#include "vireo/db/Abort.h"

#include <QCloseEvent>
#include <QLayout>
#include <QVBoxLayout>

namespace kvx {

KvxViewForm::KvxViewForm(QWidget *owner) : QWidget(owner, Qt::Window) {}

KvxViewForm::KvxViewForm(QWidget *owner, QWidget *parent) : QWidget(parent ? parent : owner)
{
    m_docked = parent != nullptr;
    m_dockParent = parent;
    if (m_docked)
        dock();
    else
        setWindowFlags(Qt::Window);
}

// The parts of a derived view are already gone here, so receivers can use the pointer only to
// identify the view.
KvxViewForm::~KvxViewForm() { emit viewDestroyed(this); }

void KvxViewForm::dock()
{
    // A child widget: no caption bar, no border; it fills its parent.
    setWindowFlags(Qt::Widget);
    QLayout *layout = m_dockParent->layout();
    if (!layout) {
        layout = new QVBoxLayout(m_dockParent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(this);
}

QString KvxViewForm::ConfigurationText() const { return QString::fromUtf8(m_configuration.toBytes()); }

void KvxViewForm::SetConfigurationText(const QString &lines)
{
    m_configuration = vireo::os::IniDocument::fromBytes(lines.toUtf8());
}

void KvxViewForm::FormCloseQuery(bool &) {}

void KvxViewForm::FormClose(TCloseAction &) {}

void KvxViewForm::CloseView()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose)
        vireo::db::abortSilently();
    TCloseAction action = caFree;
    FormClose(action);
    if (m_onClose)
        m_onClose(this, action);
    if (action != caFree)
        vireo::db::abortSilently();
    // From here on a close event is accepted without asking again.
    m_closing = true;
    hide();
    // Deferred, because closeEvent may still be running on this object.
    deleteLater();
}

void KvxViewForm::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // A free-standing view closed from its window frame asks the same questions.
    try {
        CloseView();
        event->accept();
    } catch (const vireo::db::Abort &) {
        event->ignore();
    }
}

} // namespace kvx
