#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

namespace qor {

enum TEnterAsTabKeyValue { kyTab, kyEnter };

// Makes the Enter key move the focus on, as Tab does, throughout the application, except
// in the controls named in ExcludeComponents. Enter still reaches the control; the move
// follows it.
//
// ExcludeComponents holds class names: the desktop names of the original forms ("TButton",
// "TMemo", ...) match their Qt counterparts and anything derived from them; any other name
// matches a widget whose class, or a base class, has that name (ignoring case and any
// namespace).
class TEnterAsTab : public QObject
{
    Q_OBJECT

public:
    explicit TEnterAsTab(QObject *owner = nullptr);

    TEnterAsTabKeyValue KeyboardEnterType() const { return m_keyboard; }
    void setKeyboardEnterType(TEnterAsTabKeyValue v) { m_keyboard = v; }
    TEnterAsTabKeyValue KeypadEnterType() const { return m_keypad; }
    void setKeypadEnterType(TEnterAsTabKeyValue v) { m_keypad = v; }
    QStringList ExcludeComponents() const { return m_exclude; }
    void setExcludeComponents(const QStringList &names) { m_exclude = names; }

    // Installs the key handling application-wide / takes it away again.
    void Enable();
    void Disable();
    bool isEnabled() const { return m_enabled; }

    // Whether Enter in this widget is left to the widget.
    bool isExcluded(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEnterAsTabKeyValue m_keyboard = kyTab;
    TEnterAsTabKeyValue m_keypad = kyTab;
    QStringList m_exclude;
    bool m_enabled = false;
};

} // namespace qor
