/*
 * Lists the loaded objects, picks the engine and its character-set library by path, and pins each
 * in memory until the process ends.
 */
#include "addressdb/database/EngineMapping.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace addressdb {

void keepEngineMapped()
{
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/plugins/libEngine") != std::string_view::npos ||
                name.find("/intl/libfbintl") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(data)->emplace_back(name);
            return 0;
        },
        &loaded);
    // RTLD_NOLOAD loads nothing new; RTLD_NODELETE marks the library already there so that a later
    // unload leaves it mapped.
    for (const std::string& path : loaded)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // never closed
}

} // namespace addressdb
