#pragma once

#include "addressdb/rows/RowStore.h"
#include "dbbuild/AddressRows.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Address rows as a fetch from CEPTARN would store them, made in memory: no database involved.
inline addressdb::RowStore
storeOf(const std::vector<std::array<std::optional<std::string>, dbbuild::kColumnCount>>& rows)
{
    addressdb::RowStore store(
        std::vector<std::string>(dbbuild::kColumnNames.begin(), dbbuild::kColumnNames.end()));
    for (const auto& row : rows) {
        for (int column = 0; column < static_cast<int>(dbbuild::kColumnCount); ++column) {
            if (row[static_cast<std::size_t>(column)])
                store.appendCell(column, *row[static_cast<std::size_t>(column)]);
            else
                store.appendNull(column);
        }
        store.endRow();
    }
    return store;
}

} // namespace testsupport
