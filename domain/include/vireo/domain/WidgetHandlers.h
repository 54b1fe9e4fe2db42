#pragma once

namespace vireo::domain {

// Gives the widget-free libraries the windows of a program with a QApplication, once at its
// start: the wait cursor while ExecutaEAguarda waits, and QorLib's boxes and event pump
// (qor::installWidgetHandlers).
void installWidgetHandlers();

} // namespace vireo::domain
