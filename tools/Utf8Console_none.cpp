#include "Utf8Console.h"

namespace dbbuild {

void useUtf8Console() {}

} // namespace dbbuild
