#pragma once

namespace vireo::ui {
class SingleInstance;
}

namespace vireo::host {

class TfrmMain;

// Prepares the process before the application object exists: the HTML view's needs (shared
// OpenGL contexts; its sandbox switched off when running as root, where it refuses to start
// otherwise).
void prepareProcess();

// The program: the status window, the start-up picture, the application title, the main
// window and its event loop. A second start on the same desktop brings the first one forward
// and ends at once. Returns the exit code.
int runProgram(int argc, char **argv);

// What a second start does to the running program: its main window comes forward in the state
// it was shown in.
void bringForwardOnSecondStart(ui::SingleInstance &instance, TfrmMain &main);

} // namespace vireo::host
