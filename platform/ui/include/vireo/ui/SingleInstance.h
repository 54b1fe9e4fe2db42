#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vireo::ui {

// One running instance per user and desktop. The first instance listens; a later start finds
// it, asks it to come forward and should then exit without opening a window.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // key names the program (e.g. "VireoPref"); the user's name is added to it.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True for the first instance. For a later one it has already told the first to come
    // forward.
    bool isFirst() const { return m_first; }
    QString serverName() const { return m_name; }

signals:
    // In the first instance: another start asked for the window.
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
    bool m_first = false;
};

} // namespace vireo::ui
