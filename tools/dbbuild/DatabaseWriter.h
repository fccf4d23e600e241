#pragma once

#include "AddressRows.h"
#include "Progress.h"
#include "RowSpool.h"

#include <QString>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace dbbuild {

struct BuildOptions {
    Charset charset = Charset::Win1252;
    bool replaceExisting = false;
    QString clientLibrary = QStringLiteral("libfbclient.so.2");
    Progress* progress = nullptr;
    // Columns at least this wide, for rows added later by other means; else as wide as the data.
    std::array<std::size_t, kColumnCount> minimumWidths{};
};

// Creates the address database `output` with the table CEPTARN (and an index on UF) holding the
// rows of `spool`, inserted through one prepared statement in one transaction. Each column is as
// wide as its longest value. The database is built under a temporary name beside `output` and
// renamed only when complete, so a failure leaves nothing behind. Returns the number of rows.
// Throws InputError or std::runtime_error.
std::size_t writeDatabase(const std::filesystem::path& output, const BuildOptions& options, RowSpool& spool);

// The same for the rows of `source`.
std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source);

// Refuses (std::runtime_error) an `output` that exists unless it may be replaced.
void checkOutput(const std::filesystem::path& output, const BuildOptions& options);

// Runs statements one after another on an existing database, each in its own transaction.
void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary = QStringLiteral("libfbclient.so.2"));

} // namespace dbbuild
