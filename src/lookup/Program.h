#pragma once

#include <QString>

namespace lookup {

// The program: reads the installation file `iniPath`, creates the lookup window (which connects
// to the address database) and runs the event loop until the window closes. When the window
// cannot be created, shows the "Application Error" box and returns 1.
int runCepTarnCon(const QString& iniPath);

} // namespace lookup
