#pragma once

#include <Qt>

class QWidget;

namespace vireo::host {

// Brings a window to the front as the user left it: a minimised window comes back in the
// state it was shown in before (a maximised one stays maximised), and it is raised and
// activated.
void bringForward(QWidget *window, Qt::WindowStates shownState);
// The same for a window whose state still says how it was shown.
void bringForward(QWidget *window);

} // namespace vireo::host
