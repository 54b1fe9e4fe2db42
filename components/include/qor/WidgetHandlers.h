#pragma once

namespace qor {

// Gives QorCore's components the windows of a program with a QApplication, once at its
// start: errors without an error event in an always-on-top box titled "Erro", the archive's
// volume questions in an always-on-top OK/Cancel box, and the event loop kept running after
// every archive block. Before the QApplication exists (or without one) the texts go to stderr
// as in a program without windows.
void installWidgetHandlers();

} // namespace qor
