#pragma once

#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/DirectoryDelta.h"
#include "dbbuild/Edition.h"
#include "dbbuild/ImportReport.h"
#include "dbbuild/Progress.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbbuild {

// A build the way ceptarn-mkdb and the builder's window run it: every row of the input through the
// text rules into the spool, then the database from the spool; or a month's update applied to a
// database built from the directory, the result put in its place as a rebuild is.
struct BuildRequest {
    enum class Kind { Input, Demo, Update };
    Kind kind = Kind::Input;
    std::string form;             // "directory", "dump" or "tsv"; empty: told from the input
    std::filesystem::path input;  // what to build from; for an update, the month's zip or folder
    std::filesystem::path output; // the database made; for an update, the one it is applied to
    // For an update: where the updated database goes when not in the place of `output` (on a
    // server, where a database is replaced by pointing an alias at a new one).
    std::filesystem::path updatedInto;
    BuildOptions options;
    bool keepCase = false;
    double demoScale = 1.0; // the demo addresses' share of their full number
};

struct BuildResult {
    std::filesystem::path database;
    std::size_t rows = 0;
    double seconds = 0;
    ImportReport report;
    std::array<std::size_t, kColumnCount> widths{};
    Edition edition;
    std::vector<DirectoryDelta::Count> changes; // an update's lines, by table
};

// A request that cannot be carried out as asked, told with the usage (the input is a monthly update
// but no --update was given, its form cannot be told, ...).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs `request`, telling `progress`. Throws InputError, UsageError, Cancelled or
// std::runtime_error; a failed or cancelled build leaves the database that was there as it was.
BuildResult runBuild(const BuildRequest& request, Progress& progress);

// What the build did, as the command prints it: the rows written (a line starting "wrote"), an
// update's changes, what the database holds now, the rows by kind, those kept incomplete or skipped
// by reason, and the columns' widths.
std::string summaryText(const BuildResult& result);

} // namespace dbbuild
