#pragma once

#include <functional>

namespace vireo::db {

// What the program does when it is asked to end by a signal (SIGTERM or SIGINT: a desktop
// log-out, a system shutdown, Ctrl+C). The engine's client library catches those signals and
// would otherwise shut every connection down under the running program, which then can
// neither work nor close ("A comunicação com o servidor SQL foi perdida."). Setting a
// handler takes both signals from the engine: the engine keeps its connections and the
// handler is called instead, on a thread of the layer's: it should only post a request to
// end (a queued quit). Without one (never set, or cleared), the engine shuts down as it
// always did (vireo-cli then fails on its next call and exits).
void setTerminationRequestHandler(std::function<void()> handler);

} // namespace vireo::db
