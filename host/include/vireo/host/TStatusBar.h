#pragma once

#include <QList>
#include <QStatusBar>
#include <QStringList>

class QLabel;

namespace vireo::host {

// A status bar of text panels of given widths, each widened when its text needs more. The panels' texts are the property "Panels",
// which the library's helpers read without knowing this class.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
    Q_PROPERTY(QStringList Panels READ panels)

public:
    TStatusBar(const QList<int> &widths, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);
    QStringList panels() const;

private:
    QList<int> m_widths;
    QList<QLabel *> m_panels;
};

} // namespace vireo::host
