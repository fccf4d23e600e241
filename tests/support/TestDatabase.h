#pragma once

#include "addressdb/database/Settings.h"
#include "dbbuild/AddressRows.h"
#include "dbbuild/DatabaseWriter.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A row for fixtures: five texts, each nullopt for NULL.
using Row = std::array<std::optional<std::string>, dbbuild::kColumnCount>;

// A throw-away folder holding address databases built with the project's builder, and the
// installation files that point the program at them. Removed with the object.
class TestDatabase {
public:
    TestDatabase();

    // Builds `name` (a file in the folder) from `rows`; returns its path.
    QString build(const std::vector<Row>& rows, dbbuild::Charset charset = dbbuild::Charset::Win1252,
                  const QString& name = QStringLiteral("CEPTARN.FDB"));
    // Runs SQL statements on a database built here.
    void execute(const QString& database, const std::vector<std::string>& statements);
    // Writes CepTarnCon.ini with the given [Database] entries; returns its path.
    QString writeIni(const QString& database, const QString& extraLines = {});

    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Builds the database `file` from `rows` with the builder's `options`; returns its path.
QString buildDatabaseAt(const QString& file, const std::vector<Row>& rows,
                        const dbbuild::BuildOptions& options);

// Writes `bytes` to the file at `path`, replacing it; false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

// Connection parameters for an embedded database file, as SYSDBA through the system's client library.
addressdb::ConnectionParams embeddedParams(const QString& database);

// A few addresses of SP and RJ, with NULLs, accents and an apostrophe.
std::vector<Row> sampleRows();

} // namespace testsupport
