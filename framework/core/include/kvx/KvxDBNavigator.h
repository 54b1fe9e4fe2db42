#pragma once

#include "vireo/db/DataSource.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>

class QToolButton;

namespace kvx {

class KvxNavButton;

enum KvxNavigateBtn { nbSetQBE, nbExecQBE, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel };
inline constexpr int KvxNavigateBtnCount = 10;

using KvxNavigateBtns = QSet<KvxNavigateBtn>;

// A bar of ten buttons that moves through and edits the data set of a data source. The QBE
// buttons have no action of their own: their owner handles them in BeforeAction or OnClick.
class KvxDBNavigator : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE SetConfirmDelete)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
    static inline const KvxNavigateBtns DefaultVisibleButtons{nbInsert, nbDelete};
    static constexpr int ButtonSize = 25;
    static constexpr int Margin = 5;

    explicit KvxDBNavigator(QWidget *parent = nullptr);
    ~KvxDBNavigator() override;

    vireo::db::DataSource *DataSource() const { return m_source; }
    void SetDataSource(vireo::db::DataSource *source);

    KvxNavigateBtns VisibleButtons() const { return m_visible; }
    void SetVisibleButtons(KvxNavigateBtns buttons);

    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);

    // Custom hints by button position; an empty line keeps the default hint.
    const QStringList &Hints() const { return m_hints; }
    void SetHints(const QStringList &hints);
    // The ten resource texts the buttons show unless Hints says otherwise.
    static QStringList DefaultHints();

    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    // Whether the bar takes the keyboard focus with Tab (and with a click on a button).
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);

    using ClickEvent = std::function<void(KvxDBNavigator &sender, KvxNavigateBtn button)>;
    ClickEvent BeforeAction;
    ClickEvent OnClick;

    // Performs a button's action on the data set (what a click and the space key do). Errors
    // pass on to the caller; the silent abort of a refused edit as well.
    void BtnClick(KvxNavigateBtn button);

    QToolButton *button(KvxNavigateBtn button) const;
    // The picture of a button (enabled and disabled), also for actions doing the same.
    static QIcon Glyph(KvxNavigateBtn button);
    // The button the keyboard acts on.
    KvxNavigateBtn focusedButton() const { return m_focused; }
    // Re-reads the state of the data set (after something the data set does not announce).
    void updateButtons();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class KvxNavButton;
    void layoutButtons();
    void applyHints();
    void buttonClicked(KvxNavigateBtn button);
    void setFocusedButton(KvxNavigateBtn button);
    bool hasFocusMark(const KvxNavButton *button) const;
    int visibleCount() const;
    void connectSource();

    std::array<KvxNavButton *, KvxNavigateBtnCount> m_buttons{};
    QPointer<vireo::db::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    KvxNavigateBtns m_visible = DefaultVisibleButtons;
    QStringList m_hints;
    bool m_flat = true;
    bool m_confirmDelete = true;
    bool m_tabStop = false;
    KvxNavigateBtn m_focused = nbInsert;
};

} // namespace kvx
