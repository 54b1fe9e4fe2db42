#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vireo::ui {

// One running instance per user and desktop session. The first instance listens on a socket
// in the user's private runtime directory ($XDG_RUNTIME_DIR, or a directory of ours that only
// the user can enter); a later start of the same user on the same desktop finds it, asks it
// to come forward and should then exit without opening a window. Other users and other
// desktops never reach it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // key names the program (e.g. "VireoPref"); the user id and the desktop session are
    // added to it.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this start should go on: the first instance, and also any start when no
    // private place for the socket can be had (then without the guard, never a silent exit).
    // For a later start it has already told the first to come forward.
    bool isFirst() const { return m_first; }
    // The socket's full path (on Windows, the pipe's name); empty without the guard.
    QString serverName() const { return m_name; }

signals:
    // In the first instance: another start asked for the window.
    void activationRequested();

private:
    bool askRunning();
    void serve();

    QString m_name;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};

} // namespace vireo::ui
