#pragma once

namespace lookup {

// Makes SIGINT and SIGTERM end the event loop, so that the window closes and the database is
// detached. Call it after the first connection: the embedded database engine installs handlers of
// its own for both signals when it starts, and those leave the program running.
void quitOnTerminationSignals();

} // namespace lookup
