#pragma once

#include <QtGlobal>

namespace vireo {

// Whether the process still runs, so that the temporaries a killed run left behind can be told
// from those of a run still at work. Where there is no cheap check, every process counts as
// alive: nobody's file is ever taken away.
bool processAlive(qint64 pid);

} // namespace vireo
