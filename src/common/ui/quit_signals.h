// A request to end the process from outside (the session ending, kill
// with its default signal) closes the drive window as its close box does,
// so the train is stopped before the port is let go.
#pragma once

#include <functional>

namespace tvx {

// Calls onQuit from the event loop when SIGTERM, SIGINT or SIGHUP arrives.
// Does nothing where there are no such signals.
void CallOnQuitSignals(std::function<void()> onQuit);

} // namespace tvx
