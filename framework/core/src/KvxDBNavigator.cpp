/*
 * Implements a row of tool buttons that drives the data set behind a data source: moving,
 * inserting, deleting, posting and cancelling. Mouse clicks arrive through buttonClicked and the
 * space key through keyPressEvent; both end in BtnClick, which acts on the data set and runs the
 * callbacks. In the other direction, signals from the source lead to updateButtons, which enables
 * or disables buttons from the data set's state. The buttons sit in an array indexed by their
 * KvxNavigateBtn value, and the constructor must fill it before layout, hints or state are
 * applied.
 */
#include "kvx/KvxDBNavigator.h"

#include "KvxNavButton.h"
#include "kvx/KvxGuard.h"
#include "kvx/Messages.h"
#include "kvx/Ntconsts.h"

#include "vireo/db/Abort.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace kvx {

using vireo::db::DataSetState;

namespace {

const QString kDeleteQuestion = u"Confirma a exclusão do registro ?"_s;

} // namespace

KvxDBNavigator::KvxDBNavigator(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    for (int i = 0; i < KvxNavigateBtnCount; ++i) {
        const auto kind = KvxNavigateBtn(i);
        auto *b = new KvxNavButton(this, kind);
        b->setAutoRaise(m_flat);
        b->installEventFilter(this);
        // The lambda keeps its own copy of kind, so each button reports its own value after the
        // loop has moved on.
        connect(b, &QToolButton::clicked, this, [this, kind] { buttonClicked(kind); });
        m_buttons[i] = b;
    }
    applyHints();
    SetTabStop(false);
    resize(60, 35);
    // Runs after resize because it sets the minimum size, which widens the frame again if 60 by 35
    // is too small for the visible buttons.
    layoutButtons();
    updateButtons();
}

KvxDBNavigator::~KvxDBNavigator()
{
    // Done here, while the members still exist; QObject's own cleanup comes after they are
    // destroyed, and a signal in between would reach updateButtons too late.
    for (const auto &c : m_connections)
        disconnect(c);
}

QToolButton *KvxDBNavigator::button(KvxNavigateBtn kind) const { return m_buttons[kind]; }

QIcon KvxDBNavigator::Glyph(KvxNavigateBtn kind) { return KvxNavButton::glyph(kind); }

void KvxDBNavigator::SetDataSource(vireo::db::DataSource *source)
{
    if (m_source == source)
        return;
    m_source = source;
    connectSource();
    updateButtons();
}

void KvxDBNavigator::connectSource()
{
    // The old source's connections go first, otherwise a replaced source would keep refreshing the
    // buttons. With no new source the list simply stays empty.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (!m_source)
        return;
    using Source = vireo::db::DataSource;
    auto update = [this] { updateButtons(); };
    m_connections << connect(m_source, &Source::activeChanged, this, update)
                  << connect(m_source, &Source::stateChanged, this, update)
                  << connect(m_source, &Source::dataSetChanged, this, update)
                  << connect(m_source, &Source::rowChanged, this, update)
                  << connect(m_source, &Source::rowsReset, this, update)
                  << connect(m_source, &Source::rowInserted, this, update)
                  << connect(m_source, &Source::rowRemoved, this, update)
                  << connect(m_source, &Source::rowsFetched, this, update)
                  << connect(m_source, &Source::dataChanged, this, update)
                  // The source going away: the QPointer forgets it, the buttons follow.
                  << connect(m_source, &QObject::destroyed, this, update);
}

void KvxDBNavigator::SetVisibleButtons(KvxNavigateBtns buttons)
{
    m_visible = buttons;
    layoutButtons();
    // Tells a surrounding layout that the size hint changed along with the number of visible
    // buttons.
    updateGeometry();
}

void KvxDBNavigator::SetFlat(bool flat)
{
    m_flat = flat;
    for (auto *b : m_buttons)
        b->setAutoRaise(flat);
}

QStringList KvxDBNavigator::DefaultHints()
{
    // The order must follow the KvxNavigateBtn values, since applyHints picks a text by button
    // index.
    return {SSetQBE, SExecQBE, SFirstRecord, SPriorRecord, SNextRecord,
            SLastRecord, SInsertRecord, SDeleteRecord, SPostEdit, SCancelEdit};
}

void KvxDBNavigator::SetHints(const QStringList &hints)
{
    // A list equal to the defaults is stored as empty, which applyHints treats as no custom hints
    // at all.
    m_hints = hints == DefaultHints() ? QStringList() : hints;
    applyHints();
}

void KvxDBNavigator::applyHints()
{
    const QStringList defaults = DefaultHints();
    for (int i = 0; i < KvxNavigateBtnCount; ++i) {
        // A short list or an empty entry falls back to the default for that button. With the hints
        // "A", "", "C", buttons 0 and 2 get custom texts, while button 1 and those from 3 on keep
        // theirs.
        const bool custom = i < m_hints.size() && !m_hints.at(i).isEmpty();
        m_buttons[i]->setToolTip(custom ? m_hints.at(i) : defaults.at(i));
    }
}

void KvxDBNavigator::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}

int KvxDBNavigator::visibleCount() const
{
    int n = 0;
    for (int i = 0; i < KvxNavigateBtnCount; ++i)
        n += m_visible.contains(KvxNavigateBtn(i)) ? 1 : 0;
    return n;
}

QSize KvxDBNavigator::minimumSizeHint() const
{
    // Room for at least one button is kept even when none is visible, so the frame never shrinks
    // to its margins.
    return {std::max(visibleCount(), 1) * ButtonSize + 2 * Margin, ButtonSize + 2 * Margin};
}

QSize KvxDBNavigator::sizeHint() const { return minimumSizeHint(); }

void KvxDBNavigator::layoutButtons()
{
    // Never smaller than the visible buttons need.
    setMinimumSize(minimumSizeHint());
    int x = Margin;
    for (auto *b : m_buttons) {
        if (m_visible.contains(b->kind())) {
            b->setGeometry(x, Margin, ButtonSize, ButtonSize);
            b->show();
            x += ButtonSize;
        } else {
            b->hide();
            b->move(-2 * ButtonSize, Margin);
        }
    }
    // The focus mark may not stay on a hidden button, so it moves to the first visible one. With
    // none visible it stays where it was, which is why keyPressEvent checks visibility again.
    if (!m_visible.contains(m_focused)) {
        for (auto *b : m_buttons)
            if (m_visible.contains(b->kind())) {
                m_focused = b->kind();
                break;
            }
    }
    for (auto *b : m_buttons)
        b->update();
}

void KvxDBNavigator::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutButtons();
}

void KvxDBNavigator::updateButtons()
{
    vireo::db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    // A disabled navigator counts as inactive, so all its buttons go off, as they do without a
    // source or data set.
    const bool active = isEnabled() && ds && m_source->isActive();
    if (!active) {
        for (auto *b : m_buttons)
            b->setEnabled(false);
        return;
    }
    const bool up = !ds->bof();
    const bool down = !ds->eof();
    const bool canModify = ds->canModify();
    // SetKey counts as editing, so Post and Cancel can also end that state, provided the data set
    // can be modified.
    const bool editing = ds->isEditing() || ds->state() == DataSetState::SetKey;
    m_buttons[nbSetQBE]->setEnabled(true);
    m_buttons[nbExecQBE]->setEnabled(true);
    m_buttons[nbFirst]->setEnabled(up);
    m_buttons[nbPrior]->setEnabled(up);
    m_buttons[nbNext]->setEnabled(down);
    m_buttons[nbLast]->setEnabled(down);
    m_buttons[nbInsert]->setEnabled(canModify);
    m_buttons[nbDelete]->setEnabled(canModify && !ds->isEmpty());
    m_buttons[nbPost]->setEnabled(canModify && editing);
    m_buttons[nbCancel]->setEnabled(canModify && editing);
}

// BeforeAction runs only with an active data set, but OnClick runs even without one. An exception
// from BeforeAction or from the data set skips the remaining steps, OnClick included, and passes
// to the caller.
void KvxDBNavigator::BtnClick(KvxNavigateBtn button)
{
    // Whatever happens, the buttons show the data set's state afterwards: a move at the
    // beginning or the end changes it without a notice.
    struct Refresh
    {
        KvxDBNavigator *nav;
        ~Refresh() { nav->updateButtons(); }
    } refresh{this};

    if (m_source && m_source->dataSet() && m_source->isActive()) {
        if (BeforeAction)
            BeforeAction(*this, button);
        vireo::db::DataSet &ds = *m_source->dataSet();
        switch (button) {
        case nbFirst: ds.first(); break;
        case nbPrior: ds.prior(); break;
        case nbNext: ds.next(); break;
        case nbLast: ds.last(); break;
        case nbInsert: ds.insert(); break;
        case nbDelete:
            // Answering anything but yes leaves the record alone, yet OnClick still follows.
            if (!m_confirmDelete || ShowConfirmation(kDeleteQuestion) == mrYes)
                ds.deleteRecord();
            break;
        case nbPost: ds.post(); break;
        case nbCancel: ds.cancel(); break;
        // These two do nothing to the data set here; only the callbacks can give them an effect.
        case nbSetQBE:
        case nbExecQBE: break;
        }
    }
    if (OnClick)
        OnClick(*this, button);
}

void KvxDBNavigator::buttonClicked(KvxNavigateBtn kind)
{
    try {
        BtnClick(kind);
    } catch (const vireo::db::Abort &) {
        // An Abort ends the action silently: the auto-repeat stops and no message appears.
        m_buttons[kind]->stopRepeat();
    } catch (const std::exception &e) {
        // Stopped before the message: the repeat timer would go on under a modal window.
        m_buttons[kind]->stopRepeat();
        ShowException(e);
    }
}

void KvxDBNavigator::setFocusedButton(KvxNavigateBtn kind)
{
    if (m_focused == kind)
        return;
    const KvxNavigateBtn old = m_focused;
    m_focused = kind;
    m_buttons[old]->update();
    m_buttons[kind]->update();
}

// The mark shows only while the navigator itself has the focus. m_focused survives losing it, so
// the mark returns to the same button.
bool KvxDBNavigator::hasFocusMark(const KvxNavButton *b) const { return hasFocus() && b->kind() == m_focused; }

void KvxDBNavigator::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0) {
        // Steps over hidden buttons and does not wrap. From button 4 with 3 and 2 hidden, Left
        // lands on 1; if no visible button remains that way, the mark stays put.
        for (int i = int(m_focused) + step; i >= 0 && i < KvxNavigateBtnCount; i += step)
            if (m_visible.contains(KvxNavigateBtn(i))) {
                setFocusedButton(KvxNavigateBtn(i));
                break;
            }
        // Accepted even when the mark did not move, so an arrow key at either end does not travel
        // on to the parent widget.
        event->accept();
        return;
    }
    // A held space key acts once, as its auto-repeat events go to the base class instead.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_buttons[m_focused]->isEnabled() && m_visible.contains(m_focused))
            RunGuarded([&] { BtnClick(m_focused); });
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void KvxDBNavigator::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    m_buttons[m_focused]->update();
}

void KvxDBNavigator::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    m_buttons[m_focused]->update();
}

void KvxDBNavigator::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

bool KvxDBNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *b = qobject_cast<KvxNavButton *>(watched); b && b->parent() == this) {
            // The mark follows the mouse even without a tab stop; only taking the keyboard focus
            // depends on m_tabStop.
            setFocusedButton(b->kind());
            if (m_tabStop && !hasFocus())
                setFocus(Qt::MouseFocusReason);
        }
    }
    // The press is only observed, not consumed, so the button still receives it and can emit
    // clicked.
    return QFrame::eventFilter(watched, event);
}

} // namespace kvx
