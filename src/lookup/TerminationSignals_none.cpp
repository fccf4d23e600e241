#include "lookup/TerminationSignals.h"

namespace lookup {

// Windows ends a windowed program through its window messages, which Qt already handles.
void quitOnTerminationSignals() {}

int takeTerminationStatus()
{
    return 0;
}

} // namespace lookup
