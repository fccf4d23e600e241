#include "basewindow/ProcessEnd.h"

namespace basewindow {

// The ordinary way out: the engine's clean-up ends here.
int endOfProcess(int status)
{
    return status;
}

} // namespace basewindow
