#pragma once

namespace vireo::host {

// The pointer that tells a value is being carried to another window through the clipboard:
// the drag pointer, until the next mouse click anywhere in the application.
class TransportPointer
{
public:
    static void show();
    static bool isShown();
};

} // namespace vireo::host
