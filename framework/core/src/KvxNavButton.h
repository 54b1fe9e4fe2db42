#pragma once

#include "kvx/KvxDBNavigator.h"

#include <QToolButton>

namespace kvx {

// One button of the navigator: a flat speed button that draws the navigator's keyboard mark and
// can stop repeating when its click failed.
class KvxNavButton : public QToolButton
{
    Q_OBJECT

public:
    KvxNavButton(KvxDBNavigator *navigator, KvxNavigateBtn kind);

    KvxNavigateBtn kind() const { return m_kind; }
    // Whether holding the button repeats its click (prior and next).
    bool repeats() const { return m_repeats; }
    // Ends the repetition until the mouse is released.
    void stopRepeat();

    // The picture of a button, with its enabled and disabled states.
    static QIcon glyph(KvxNavigateBtn kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    KvxDBNavigator *m_navigator;
    KvxNavigateBtn m_kind;
    bool m_repeats;
};

} // namespace kvx
