#pragma once

#include <exception>
#include <functional>

namespace kvx {

// Shows an error that reached a command of the user, in its ErrorText; nothing for the silent abort.
void ShowException(const std::exception &error);

// Runs an operation on the user's behalf (a button, an action, a key): the silent abort ends
// it quietly, any other error is shown with ShowException. True when it ran to the end.
bool RunGuarded(const std::function<void()> &operation);

} // namespace kvx
