#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace kvx::detail {

// The pointer while a data set's step runs, when there is a screen to show it on.
class WaitCursor
{
public:
    explicit WaitCursor(Qt::CursorShape shape)
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active;
};

} // namespace kvx::detail
