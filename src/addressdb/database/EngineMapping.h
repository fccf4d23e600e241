#pragma once

namespace addressdb {

// At the process's end the client library unloads the embedded engine and its character-set
// library while exit handlers that call into them are still to run: under load the program
// crashed on its way out, in the character-set library's code after it was unmapped. Run as the
// application ends (a Qt post routine), this keeps both mapped until the process is gone, where
// the platform unmaps them so; elsewhere it does nothing.
void keepEngineMapped();

} // namespace addressdb
