#pragma once

#include "dbbuild/AddressRows.h"
#include "dbbuild/DirectorySnapshot.h"
#include "dbbuild/Edition.h"
#include "dbbuild/Progress.h"
#include "dbbuild/RowSpool.h"

#include <QString>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace dbbuild {

// The client library the builder loads unless told otherwise: the system's on Linux; on Windows
// Dados\fbclient.dll beside the program, where the installer puts it.
QString defaultClientLibrary();

struct BuildOptions {
    Charset charset = Charset::Win1252;
    bool replaceExisting = false;
    QString clientLibrary = defaultClientLibrary();
    Progress* progress = nullptr;
    // Columns at least this wide, for rows added later by other means; else as wide as the data.
    std::array<std::size_t, kColumnCount> minimumWidths{};
    // Marked read-only once complete: the engine then never writes the file, so it can be read from
    // read-only media, by a desk user outside the engine's group, and its loaded rows kept.
    bool readOnly = false;
    // Users given read access to CEPTARN (grant select) before the database is marked read-only,
    // after which nothing can be granted; PUBLIC is every user. Each a name checked with
    // checkUserName.
    std::vector<std::string> readers;
    // How long an attach or a create may wait for the engine or the server to answer; past it the
    // build fails with EngineSilent, naming what did not answer (and, for a file, the lock folder).
    std::chrono::seconds attachTimeout{20};
    // A lock folder for the engine of the build's own (FIREBIRD_LOCK), set before the engine starts;
    // empty: the environment's. Nobody else opens a file that is being built, so its locks need
    // share nothing with other processes, and a folder another process left locked cannot hang it.
    std::filesystem::path lockFolder;
    // Recorded in CEPTARN_EDITION (granted to the readers too); with `snapshot`, for a build from
    // the directory, its tables kept in CEPTARN_DIRECTORY for the monthly updates.
    const Edition* edition = nullptr;
    const DirectorySnapshot* snapshot = nullptr;
};

// The user name `name` as a grant names it: an SQL identifier in double quotes, upper case as the
// server takes a login name, or PUBLIC. Throws InputError for a name that is not a plain
// identifier (letters, digits, _ and $, a letter first, at most 31 characters).
std::string checkUserName(const std::string& name);

// Creates the address database `output` with the table CEPTARN (and an index on UF) holding the
// rows of `spool`, inserted through one prepared statement in one transaction. Each column is as
// wide as its longest value. A file is built under a temporary name beside `output` and renamed
// only when complete; a database on a Firebird server (`host[/port]:path`, as the user ISC_USER,
// default SYSDBA, with the password ISC_PASSWORD) is created in place and dropped again if the
// build fails. Either way a failure leaves nothing behind. The `readers` are granted select on the
// table (and on the load plan); with `readOnly` the database gets the load plan (see
// addressdb::loadplan): each large UF's load in parts that a desk reads side by side (see
// loadPlan), each other UF's rows whole, with an index on (UF, CEP) that reads each part, and is
// then marked read-only and its file made readable by all
// who may read its folder (it holds public addresses), while a writable file stays its owner's and
// group's. Every attach and create waits at most `attachTimeout`; a stop asked for (see BuildStop.h)
// ends the build at its next rows, what it built dropped. Returns the number of rows.
// Throws InputError, EngineSilent or std::runtime_error.
std::size_t writeDatabase(const std::filesystem::path& output, const BuildOptions& options, RowSpool& spool);

// The same for the rows of `source`.
std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source);

// Refuses (std::runtime_error) an `output` that is a folder or a device, and a file that exists
// unless it may be replaced (a server refuses to create over an existing database itself).
void checkOutput(const std::filesystem::path& output, const BuildOptions& options);

// How a desk may load a UF in parts, from its CEPs in the order the engine returns its rows: the
// first CEP of each part past the first (CEP ranges of about even rows), and the UF's rows as runs
// of (part, rows) in that order, so that the parts' rows joined run by run are the UF's in its
// order. Empty (the UF loaded whole) for a UF too small for parts or whose parts take turns too
// often.
struct LoadPlan {
    std::vector<std::string> cuts;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
};
inline constexpr std::size_t kLoadPlanParts = 24;      // at most: 2, 3, 4, 6, 8 or 12 taken together evenly
inline constexpr std::size_t kLoadPlanPartRows = 4000; // at least, about
inline constexpr std::size_t kLoadPlanRunRows = 64;    // at least, on average
LoadPlan loadPlan(const std::vector<std::string>& ceps);

// What an existing database records of itself, for an update that keeps it as it was built.
struct ExistingDatabase {
    Edition edition; // its source empty where the database records none (an earlier build)
    bool readOnly = false;
    std::vector<std::string> readers; // the users granted select on CEPTARN, PUBLIC among them
    DirectorySnapshot snapshot;       // with `withSnapshot`, for a build from the directory
};
// Throws InputError when there is no database there, std::runtime_error when it cannot be read
// (another program holding it in a way that shuts the builder out is said to be so).
ExistingDatabase readExisting(const std::filesystem::path& database, const QString& clientLibrary,
                              bool withSnapshot);

// Ends the database engine the builder used, its threads let go of in order, before the process
// ends: the engine's own clean-up as the process ends, once other threads are gone, can wait for
// good on Windows. Call once, as the process ends, when no build runs any more.
void shutdownDatabaseEngine();

// Runs statements one after another on an existing database, each in its own transaction.
void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary = QStringLiteral("libfbclient.so.2"));

} // namespace dbbuild
