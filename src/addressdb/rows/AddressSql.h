#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace addressdb {

// The SQL text of the address database, written in this one place for the program that reads it
// and the builder that makes it: the quoting of a value, the statement that loads a UF, the
// statements of its parts, and the table of the load plan. Every value goes in quoted, so whatever
// it holds, it is only ever compared with a column.

// `text` as an SQL string literal: wrapped in single quotes, inner single quotes doubled.
std::string quotedSql(std::string_view text);

// The statement that loads a UF: two lines joined by a line break, the UF a literal.
QString ufStatement(const QString& uf);

// The statement of one part of a UF's load: the UF's own statement, its CEPs from `from` (none:
// the first part) up to `to`, excluded (none: the last).
QString ufPartStatement(const QString& uf, const QByteArray& from, const QByteArray& to);

// The load plan of a read-only build, one row per run of a UF's rows from one part, in the order
// the UF's own statement returns them (SEQ): the part (PART), the first CEP of that part (CEP_FROM,
// NULL for the first) and the run's rows (ROWS_IN). A UF loaded whole has one run of part 0, which
// gives its rows. Written by the builder (loadPlanInsert), read by the loader (loadPlanQuery).
namespace loadplan {

inline constexpr const char* kTable = "CEPTARN_PARTS";

// The table, its UF and CEP_FROM columns of the types the address table's UF and CEP have.
std::string createTable(const std::string& ufType, const std::string& cepType);
// One run: `from` empty for part 0.
std::string insertRun(const std::string& uf, std::size_t seq, std::size_t part, const std::string& from,
                      std::size_t rows);
// The runs of `uf` in order, as (PART, CEP_FROM, ROWS_IN), none unless the database is read-only:
// one that can change may have rows its plan does not know of.
QByteArray query(const QString& uf);

} // namespace loadplan

} // namespace addressdb
