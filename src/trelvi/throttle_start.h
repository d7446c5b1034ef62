// Trelvi's start-up up to the drive window: the throttle index, the
// settings, the character tables, the names file and the port, with the
// warnings a user sees on the way.
#pragma once

#include "command_line.h"

#include <QString>

namespace tvx {

class Dialogs;
class ThrottleSession;

// False (after saying so) when the index names no throttle; the process
// then ends. Otherwise the session is ready for its drive window: a missing
// "Trelvo.ini" or a names file that cannot be created is reported, and a
// port that does not open shows at the first poll.
bool PrepareThrottle(
    ThrottleSession& session, Dialogs& dialogs, const ThrottleArguments& arguments, const QString& assetDir);

} // namespace tvx
