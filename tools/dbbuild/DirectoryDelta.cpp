/*
 * Applies a monthly update to a snapshot of the directory's tables and returns the result as a new
 * snapshot. The constructor opens the update and refuses one without known tables; applyTo then
 * reads all its lines into maps by row number before it touches a table. Each table is copied line
 * by line, with changed rows replaced or dropped on the way, and the rows not met during the copy
 * are appended after it. The record of changes already met links the two steps, so a table must be
 * copied before its additions are worked out. Street tables stay open to the end, because a street
 * can change its UF and so its table.
 */
#include "dbbuild/DirectoryDelta.h"

#include "dbbuild/Edition.h"
#include "dbbuild/RecordReader.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <algorithm>

namespace dbbuild {

namespace {

// The tables an update changes, by the name of their update's file and of the full edition's
// table, with the count of the full layout's fields (the operation comes after them).
struct Table {
    // Compared as a whole name, except for the streets, where it is only the start of the name and
    // filesOf tests the ending apart.
    std::string_view delta;
    std::string_view full; // a street's: LOG_LOGRADOURO_XX.TXT, one per UF
    std::string_view name; // as the report names it
    // Also the index of the operation in a split line, as indexes start at 0: with 5 fields the
    // operation is expected in row[5].
    std::size_t fields;
};
constexpr std::string_view kStreetPrefix = "LOG_LOGRADOURO_";
// The position in this array is shared knowledge: applyTo keeps its changes by the same index, and
// kStreets names one of them.
const Table kTables[] = {
    {"DELTA_LOG_LOCALIDADE.TXT", "LOG_LOCALIDADE.TXT", "LOG_LOCALIDADE", 9},
    {"DELTA_LOG_BAIRRO.TXT", "LOG_BAIRRO.TXT", "LOG_BAIRRO", 5},
    {"DELTA_LOG_LOGRADOURO", "", "LOG_LOGRADOURO", 11},
    {"DELTA_LOG_GRANDE_USUARIO.TXT", "LOG_GRANDE_USUARIO.TXT", "LOG_GRANDE_USUARIO", 9},
    {"DELTA_LOG_UNID_OPER.TXT", "LOG_UNID_OPER.TXT", "LOG_UNID_OPER", 10},
    {"DELTA_LOG_CPC.TXT", "LOG_CPC.TXT", "LOG_CPC", 6},
};
// Index of the LOG_LOGRADOURO entry above; it has to follow that entry if the array is reordered
// or extended before it.
constexpr std::size_t kStreets = 2;

// `folder` must be in upper case, since only the name is converted. It matches a whole path
// component at any depth: "X/Fixo/A.TXT" is in "FIXO", "PREFIXO/A.TXT" is not.
bool inFolder(const std::string& name, std::string_view folder)
{
    const std::string upper = upperAscii(name);
    return upper.rfind(std::string(folder) + "/", 0) == 0 ||
           upper.find("/" + std::string(folder) + "/") != std::string::npos;
}

// The update's files of `table`: its one file, or for the streets every DELTA_LOG_LOGRADOURO*.TXT;
// the delimited copy where the update carries a fixed-width one too.
std::vector<std::string> filesOf(const SourceFiles& files, const Table& table, bool streets)
{
    // Copies of one file in several folders share a key, so only one is read. The map also fixes
    // the reading order by name, which matters because a later line for the same row overrides an
    // earlier one.
    std::map<std::string, std::string> byBase;
    for (const std::string& name : files.names()) {
        const std::string base = upperAscii(baseName(name));
        const bool match = streets ? base.rfind(table.delta, 0) == 0 && base.size() > 4 &&
                                         base.compare(base.size() - 4, 4, ".TXT") == 0
                                   : base == table.delta;
        if (!match || inFolder(name, "FIXO")) continue;
        std::string& chosen = byBase[base];
        // The first copy found stays unless a later one lies under DELIMITADO and the chosen one
        // does not.
        if (chosen.empty() || (inFolder(name, "DELIMITADO") && !inFolder(chosen, "DELIMITADO")))
            chosen = name;
    }
    std::vector<std::string> out;
    for (const auto& [base, name] : byBase)
        out.push_back(name);
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A row's number as a key: "00123" and "123" are one row.
std::string keyOf(std::string_view field)
{
    field = trim(field);
    // The last digit is kept even when it is a zero, so "000" becomes "0". An empty result
    // therefore means that the field itself was blank, which readTable relies on.
    while (field.size() > 1 && field.front() == '0')
        field.remove_prefix(1);
    return std::string(field);
}

// Exact and case-sensitive, so the field has to be trimmed first, as readTable does.
bool isOperation(std::string_view field)
{
    return field == "INS" || field == "UPD" || field == "DEL";
}

// The street table's UF from its name, LOG_LOGRADOURO_XX.TXT; empty for another table.
std::string streetUf(const std::string& name)
{
    // The 6 is two letters of UF and the four characters of ".TXT": 15 + 6 = 21 characters, and
    // "LOG_LOGRADOURO_SP.TXT" gives "SP".
    if (name.size() != kStreetPrefix.size() + 6 || name.rfind(kStreetPrefix, 0) != 0) return {};
    return name.substr(kStreetPrefix.size(), 2);
}

} // namespace

DirectoryDelta::DirectoryDelta(const std::filesystem::path& input, ImportReport& report, Progress* progress)
    : m_files(SourceFiles::open(input)), m_report(report), m_progress(progress)
{
    std::vector<std::string> names{pathText(input.filename())};
    names.insert(names.end(), m_files->names().begin(), m_files->names().end());
    m_month = monthIn(names, kDeltaName);
    if (!recognizes(m_files.get()))
        throw InputError(
            QCoreApplication::translate("ceptarn-mkdb",
                                        "this is not a monthly update of the postal directory: it holds no "
                                        "DELTA_LOG_*.TXT tables (eDNE_Delta_Basico_YYMM.zip holds them)")
                .toStdString());
}

bool DirectoryDelta::recognizes(const SourceFiles* files)
{
    if (!files) return false;
    // One table is enough, as a month may change only some of them. Files under FIXO do not count,
    // since filesOf passes over them.
    for (std::size_t t = 0; t < std::size(kTables); ++t)
        if (!filesOf(*files, kTables[t], t == kStreets).empty()) return true;
    return false;
}

// Adds one file's lines to `changes` and `count`. The two lambdas work through `row` and
// `operation`: split fills them for a line and the handler then uses them for that same line.
void DirectoryDelta::readTable(const std::string& file, std::size_t fields, Count& count, Changes& changes)
{
    RecordReader records(m_report, m_progress);
    std::vector<std::string_view> row;
    std::size_t operation = 0;
    // Returns an empty text for a good line, otherwise the reason to refuse it. For a table of 5
    // fields, UPD at index 5 is found by the first test; in a line of 9 parts with UPD at index 7,
    // the third test finds it. The size checks keep `operation` at 1 or more, so row[0] is left to
    // be the row's number.
    const auto split = [&](std::string_view line, LineReader&) -> std::string_view {
        splitFields(line, '@', row);
        for (std::string_view& field : row)
            field = trim(field);
        // The operation follows the full layout's fields; where a table's layout differs, it is the
        // last field or the one before the CEP it had.
        if (row.size() > fields && isOperation(row[fields]))
            operation = fields;
        else if (row.size() >= 2 && isOperation(row.back()))
            operation = row.size() - 1;
        else if (row.size() >= 3 && isOperation(row[row.size() - 2]))
            operation = row.size() - 2;
        else
            return QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                     "an update's line without INS, UPD or DEL after its fields");
        if (keyOf(row[0]).empty())
            return QT_TRANSLATE_NOOP("ceptarn-mkdb", "an update's line without the row's number");
        return {};
    };
    records.read(*m_files, file, QT_TRANSLATE_NOOP("ceptarn-mkdb", "update lines"), split,
                 [&](const Place& place) {
                     Change change;
                     // One letter is enough, as INS, UPD and DEL begin differently.
                     change.operation = row[operation][0];
                     change.remove = change.operation == 'D';
                     // Joins the trimmed fields before the operation and drops the rest, so the
                     // line has the full edition's layout: "12@SP@UPD@X" with the operation at
                     // index 2 becomes "12@SP".
                     for (std::size_t i = 0; i < operation; ++i)
                         change.line += std::string(i ? "@" : "") + std::string(row[i]);
                     // Filled for other tables too, but read only for streets.
                     change.uf = operation > 1 ? std::string(row[1]) : std::string();
                     change.place = placeText(place);
                     // Runs on across files and tables, so changes from several street files can
                     // be put in one order. The counts below are of lines: a row named twice
                     // counts twice, though the map keeps only its last change.
                     change.order = m_lines++;
                     (change.operation == 'I'   ? count.inserted
                      : change.operation == 'U' ? count.updated
                                                : count.deleted)++;
                     // The last line of a row decides.
                     changes[keyOf(row[0])] = std::move(change);
                 });
}

DirectorySnapshot DirectoryDelta::applyTo(const DirectorySnapshot& tables)
{
    // Every table's changes first: a street may move from one UF's table to another's.
    std::vector<Changes> changes(std::size(kTables));
    // Without this a second call would append its counts to those of the first.
    m_counts.clear();
    for (std::size_t t = 0; t < std::size(kTables); ++t) {
        Count count{std::string(kTables[t].name)};
        for (const std::string& file : filesOf(*m_files, kTables[t], t == kStreets))
            readTable(file, kTables[t].fields, count, changes[t]);
        // Added even when the update has no file for the table, so counts() lists each table, in
        // the order of kTables.
        m_counts.push_back(count);
    }
    if (m_progress) m_progress->step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "applying the update"));

    DirectorySnapshot out;
    const auto input = tables.files(std::string());
    std::map<std::string, std::unique_ptr<DirectorySnapshot::Writer>> streetTables; // by UF
    // Keyed by the address of a change inside `changes`, which stays valid because those maps are
    // not altered once read. A change is entered when its row is met in an old table.
    std::map<const Change*, bool> seen;
    std::size_t lines = 0;
    // With a null `table` each line passes through as it is. `elsewhere` is given only for streets
    // and collects the rows that leave the table being copied.
    const auto copy = [&](const DirectorySnapshot::File& file, Changes* table,
                          DirectorySnapshot::Writer& writer, const std::string& uf,
                          std::vector<std::pair<std::string, const Change*>>* elsewhere) {
        const auto stream = input->openFile(file.name);
        LineReader reader(*stream);
        std::string_view line;
        while (reader.next(line)) {
            if (m_progress)
                m_progress->row(QT_TRANSLATE_NOOP("ceptarn-mkdb", "applying the update"), ++lines);
            const Change* change = nullptr;
            if (table) {
                // The key is the text before the first "@", or the whole line when there is none;
                // keyOf makes it comparable with the update's keys.
                const auto it = table->find(keyOf(line.substr(0, line.find('@'))));
                if (it != table->end()) change = &it->second;
            }
            if (!change) {
                writer.line(line);
                continue;
            }
            // A row given twice in the table is replaced, or removed, once.
            if (std::exchange(seen[change], true)) continue;
            // The change is already marked as seen here, so `added` does not report it as a
            // deletion of an unknown row.
            if (change->remove) continue;
            if (change->operation == 'I')
                m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                                "an insertion (INS) of a row the database holds already: "
                                                "it replaces the row"),
                              Place{change->place, 0, {}});
            // A street found in SP's table whose change says RJ is set aside for RJ's table. A
            // change without a UF leaves the street in the table where it was found.
            if (elsewhere && !change->uf.empty() && upperAscii(change->uf) != uf)
                elsewhere->emplace_back(upperAscii(change->uf), change);
            else
                writer.line(change->line);
        }
    };
    // The rows the update adds, at the end of their table in the update's order.
    const auto added = [&](const Changes& table) {
        // Takes each change not yet seen as a new row, so it must run after the copy: for streets,
        // after the copy of all UFs' tables.
        std::vector<const Change*> rows;
        for (const auto& [key, change] : table) {
            if (seen.count(&change)) continue;
            if (change.remove) {
                m_report.skipped(
                    QT_TRANSLATE_NOOP("ceptarn-mkdb", "a deletion (DEL) of a row the database does not hold"),
                    Place{change.place, 0, {}});
                continue;
            }
            if (change.operation == 'U')
                m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb",
                                                "an update (UPD) of a row the database does not hold: added"),
                              Place{change.place, 0, {}});
            rows.push_back(&change);
        }
        // The map is ordered by key as text, where "10" comes before "9"; the sort brings back the
        // update's order.
        std::sort(rows.begin(), rows.end(),
                  [](const Change* a, const Change* b) { return a->order < b->order; });
        return rows;
    };

    std::vector<std::pair<std::string, const Change*>> moved;
    for (const DirectorySnapshot::File& file : tables.files()) {
        const std::string uf = streetUf(file.name);
        if (!uf.empty()) {
            auto& writer = streetTables[uf];
            writer = std::make_unique<DirectorySnapshot::Writer>(out, file.name);
            // Each UF's table is checked against the same set of street changes, so a street is
            // found whichever table holds it, and one present in two tables is written once.
            copy(file, &changes[kStreets], *writer, uf, &moved);
            continue;
        }
        // Stays null for a table the update does not cover, which is then copied unchanged.
        Changes* table = nullptr;
        for (std::size_t t = 0; t < std::size(kTables); ++t)
            if (t != kStreets && file.name == kTables[t].full) table = &changes[t];
        DirectorySnapshot::Writer writer(out, file.name);
        copy(file, table, writer, std::string(), nullptr);
        if (table)
            for (const Change* change : added(*table))
                writer.line(change->line);
        writer.finish();
    }
    // Streets that moved to another UF, then those the update adds, each at the end of its UF's table.
    for (const auto& [uf, change] : moved) {
        // A UF without a table so far gets a null entry here, and a new table is begun for it.
        auto& writer = streetTables[uf];
        if (!writer)
            writer =
                std::make_unique<DirectorySnapshot::Writer>(out, std::string(kStreetPrefix) + uf + ".TXT");
        writer->line(change->line);
    }
    for (const Change* change : added(changes[kStreets])) {
        // The UF becomes part of a table's name, so it must be exactly two letters A to Z: "sp" is
        // accepted as "SP", an empty one is reported and left out.
        const std::string uf = upperAscii(change->uf);
        if (uf.size() != 2 ||
            !std::all_of(uf.begin(), uf.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
            m_report.skipped(QT_TRANSLATE_NOOP("ceptarn-mkdb", "a street the update adds without its UF"),
                             Place{change->place, 0, {}});
            continue;
        }
        auto& writer = streetTables[uf];
        if (!writer)
            writer =
                std::make_unique<DirectorySnapshot::Writer>(out, std::string(kStreetPrefix) + uf + ".TXT");
        writer->line(change->line);
    }
    // Only now can the street tables be finished, since the two loops above may write to any of
    // them.
    for (auto& [uf, writer] : streetTables)
        writer->finish();
    return out;
}

} // namespace dbbuild
