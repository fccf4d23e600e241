/*
 * Satisfies the call with an empty body, so nothing is pinned.
 */
#include "addressdb/database/EngineMapping.h"

namespace addressdb {

void keepEngineMapped() {}

} // namespace addressdb
