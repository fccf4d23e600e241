#pragma once

namespace basewindow {

// The builder's window's last step, once its window has closed and no build runs (the engine shut
// down, every file closed): on Windows the process ends at once with `status`, without the
// libraries' clean-up at exit, where the database engine's could wait for good under Wine (seen
// there in about two closes out of three, holding the engine's locks for every later program);
// elsewhere `status` is returned for main to return.
int endOfProcess(int status);

} // namespace basewindow
