#pragma once

namespace lookup {

// Makes SIGINT and SIGTERM end the program as its user would: every box that is open closes, the
// window closes (a load it runs is cancelled, and the database let go of) and every event loop
// ends, whichever runs. Call it after the first connection: the embedded database engine installs
// handlers of its own for both signals when it starts, and those leave the program running. Calling
// it again puts the program's handlers back if something has replaced them.
void quitOnTerminationSignals();

// The exit status that says which signal ended the program: 128 + its number (130 for SIGINT, 143
// for SIGTERM); 0 when none came since the last call.
int takeTerminationStatus();

} // namespace lookup
