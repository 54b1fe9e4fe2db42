#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace vireo::ui {

// A list of actions with one update handler, run at idle time (when the event loop is about
// to wait), so "enabled when" rules follow the state of the window without explicit calls.
class ActionList : public QObject
{
    Q_OBJECT

public:
    explicit ActionList(QObject *parent = nullptr);
    ~ActionList() override;

    struct Spec
    {
        QString name;      // object name, e.g. "actSalvar"
        QString caption;   // text, "&" marks the mnemonic
        QString hint;      // tooltip and status tip
        QKeySequence shortcut;
        QString category;
        int imageIndex = -1;
    };
    QAction *add(const Spec &spec, QWidget *shortcutContext = nullptr);

    QList<QAction *> actions() const;
    QAction *action(const QString &name) const;
    QList<QAction *> inCategory(const QString &category) const;

    // The image list: icons by index, for actions and tool buttons.
    void setImages(const QList<QIcon> &images);
    const QList<QIcon> &images() const { return m_images; }

    using UpdateHandler = std::function<void()>;
    void setOnUpdate(UpdateHandler handler) { m_onUpdate = std::move(handler); }
    // Runs the update handler now (also what idle time does).
    void update();

    static int imageIndexOf(const QAction *action);

private:
    void applyImage(QAction *a) const;
    QList<QPointer<QAction>> m_actions;
    QList<QIcon> m_images;
    UpdateHandler m_onUpdate;
    QMetaObject::Connection m_idle;
    bool m_updating = false;
};

} // namespace vireo::ui
