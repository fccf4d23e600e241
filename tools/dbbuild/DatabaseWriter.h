#pragma once

#include "AddressRows.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace dbbuild {

struct BuildOptions {
    Charset charset = Charset::Win1252;
    bool replaceExisting = false;
    QString clientLibrary = QStringLiteral("libfbclient.so.2");
};

// Creates the address database `output` with the table CEPTARN (and an index on UF) holding the
// rows of `source`, inserted through one prepared statement in one transaction. The database is
// built under a temporary name beside `output` and renamed only when complete, so a failure leaves
// nothing behind. Returns the number of rows. Throws InputError (from the source) or
// std::runtime_error.
std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source);

// Runs statements one after another on an existing database, each in its own transaction.
void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary = QStringLiteral("libfbclient.so.2"));

} // namespace dbbuild
