#include "dbbuild/DatabaseWriter.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>

namespace dbbuild {

using addressdb::ClientLibrary;
using addressdb::FbRef;
using addressdb::FbStatus;
using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::ITransaction;
using Firebird::IXpbBuilder;

namespace {

using Widths = std::array<std::size_t, kColumnCount>;

// Rows per EXECUTE BLOCK: past 32 the gain levels off.
constexpr std::size_t kRowsPerBlock = 32;

const char* charsetName(Charset charset)
{
    switch (charset) {
    case Charset::Win1252:
        return "WIN1252";
    case Charset::Utf8:
        return "UTF8";
    case Charset::None:
        break;
    }
    return "NONE";
}

std::string columnType(Charset charset, std::size_t width)
{
    return "varchar(" + std::to_string(std::max<std::size_t>(width, 1)) + ") character set " +
           charsetName(charset);
}

// The bytes a row takes in a message or a record: the columns, their lengths and NULL flags.
std::size_t rowBytes(Charset charset, const Widths& widths)
{
    std::size_t bytes = 0;
    for (std::size_t width : widths)
        bytes += std::max<std::size_t>(width, 1) * (charset == Charset::Utf8 ? 4 : 1) + 4;
    return bytes;
}

// Each column as wide as its longest value.
std::string createTableSql(Charset charset, const Widths& widths)
{
    if (rowBytes(charset, widths) > 65000)
        throw std::runtime_error(
            fill(QCoreApplication::translate(
                     "ceptarn-mkdb", "The longest values of the columns together (%1 bytes) do not fit in a "
                                     "Firebird row of 64 KB"),
                 {std::to_string(rowBytes(charset, widths))}));
    std::string sql = "create table CEPTARN (";
    for (std::size_t i = 0; i < kColumnCount; ++i)
        sql += std::string(i ? ", " : "") + kColumnNames[i] + " " + columnType(charset, widths[i]);
    return sql + ")";
}

bool isServerPath(const std::filesystem::path& path)
{
    const std::u8string u8 = path.u8string();
    return addressdb::isServerPath(
        QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size())));
}

// Attachment with the DPB both the builder and the fixtures use: file name in UTF-8, the user
// ISC_USER (default SYSDBA) and, for a server, the password ISC_PASSWORD, taken from the
// environment as Firebird's own tools take them rather than from the command line, where other
// users of the machine could read it.
FbRef<IAttachment> attach(ClientLibrary& lib, FbStatus& st, const std::filesystem::path& path, bool create,
                          bool markReadOnly = false)
{
    FbRef<IXpbBuilder> dpb(lib.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    const std::string user = environmentUtf8("ISC_USER");
    dpb->insertString(&st, isc_dpb_user_name, user.empty() ? "SYSDBA" : user.c_str());
    const std::string password = environmentUtf8("ISC_PASSWORD");
    if (!password.empty()) dpb->insertString(&st, isc_dpb_password, password.c_str());
    if (create) {
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertInt(&st, isc_dpb_force_write, 0);
    }
    if (markReadOnly) dpb->insertInt(&st, isc_dpb_set_db_readonly, 1);
    const std::u8string u8 = path.u8string();
    const std::string file(u8.begin(), u8.end());
    return FbRef<IAttachment>(
        create ? lib.provider()->createDatabase(&st, file.c_str(), dpb->getBufferLength(&st),
                                                dpb->getBuffer(&st))
               : lib.provider()->attachDatabase(&st, file.c_str(), dpb->getBufferLength(&st),
                                                dpb->getBuffer(&st)));
}

// The database a server holds at `path`, dropped; none there is no error.
void dropExisting(ClientLibrary& lib, const std::filesystem::path& path)
{
    FbStatus st(lib);
    FbRef<IAttachment> att;
    try {
        att = attach(lib, st, path, false);
    } catch (const FbException&) {
        return; // nothing to replace (or a server that refuses: the create says why)
    }
    att->dropDatabase(&st);
    att.forget();
}

void executeDdl(FbStatus& st, IAttachment* att, const std::string& sql)
{
    FbRef<ITransaction> tra(att->startTransaction(&st, 0, nullptr));
    att->execute(&st, tra.get(), static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6, nullptr,
                 nullptr, nullptr, nullptr);
    tra->commit(&st);
    tra.forget();
}

// What a failed build holds, ended where the engine still can (`end`: a rollback, a drop) and let
// go of either way.
template <typename T, typename End> void endQuietly(ClientLibrary& lib, FbRef<T>& held, End end)
{
    if (!held) return;
    FbStatus quiet(lib);
    try {
        end(*held.get(), quiet);
        held.forget();
    } catch (const FbException&) {
        held.reset();
    }
}

// A prepared statement that inserts `rows` rows at a time, with its input message: a plain INSERT
// for one row, an EXECUTE BLOCK of INSERTs for more, which spares the engine its per-statement
// work for all but one of them.
class PreparedInsert {
public:
    PreparedInsert(FbStatus& st, IAttachment* att, ITransaction* tra, Charset charset, const Widths& widths,
                   std::size_t rows)
        : m_charset(charset)
    {
        const std::string insert = "insert into CEPTARN (CEP, LOGRADOURO, BAIRRO, CIDADE, UF) values ";
        std::string sql;
        if (rows == 1) {
            sql = insert + "(?, ?, ?, ?, ?)";
        } else {
            std::string parameters, body;
            for (std::size_t r = 0; r < rows; ++r) {
                body += insert + "(";
                for (std::size_t c = 0; c < kColumnCount; ++c) {
                    const std::string name = "P" + std::to_string(r) + "_" + std::to_string(c);
                    parameters += (parameters.empty() ? "" : ", ") + name + " " +
                                  columnType(charset, widths[c]) + " = ?";
                    body += (c ? ", :" : ":") + name;
                }
                body += "); ";
            }
            sql = "execute block (" + parameters + ") as begin " + body + "end";
        }
        m_statement.reset(att->prepare(&st, tra, static_cast<unsigned>(sql.size()), sql.c_str(),
                                       SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        m_meta.reset(m_statement->getInputMetadata(&st));
        m_buffer.resize(m_meta->getMessageLength(&st));
        for (unsigned i = 0; i < kColumnCount * rows; ++i) {
            m_offsets.push_back(m_meta->getOffset(&st, i));
            m_nullOffsets.push_back(m_meta->getNullOffset(&st, i));
            m_capacity.push_back(m_meta->getLength(&st, i));
        }
    }
    // Puts `row` into the message as its `slot`-th row.
    void set(std::size_t slot, const AddressRow& row)
    {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            const std::size_t i = slot * kColumnCount + c;
            const int16_t isNull = row.fields[c] ? 0 : -1;
            std::memcpy(m_buffer.data() + m_nullOffsets[i], &isNull, sizeof isNull);
            if (!row.fields[c]) continue;
            const std::string* bytes = &*row.fields[c];
            if (m_charset != Charset::Utf8) {
                m_scratch.clear();
                if (!addressdb::utf8ToWindows1252(*bytes, m_scratch))
                    throw InputError(
                        fill(QCoreApplication::translate("ceptarn-mkdb",
                                                         "%1 has a character that Windows-1252 cannot hold"),
                             {kColumnNames[c]}));
                bytes = &m_scratch;
            }
            if (bytes->size() > m_capacity[i])
                throw InputError(
                    fill(QCoreApplication::translate("ceptarn-mkdb", "%1 is longer than its column"),
                         {kColumnNames[c]}));
            const auto length = static_cast<uint16_t>(bytes->size());
            std::memcpy(m_buffer.data() + m_offsets[i], &length, sizeof length);
            std::memcpy(m_buffer.data() + m_offsets[i] + 2, bytes->data(), bytes->size());
        }
    }

    void execute(FbStatus& st, ITransaction* tra)
    {
        m_statement->execute(&st, tra, m_meta.get(), m_buffer.data(), nullptr, nullptr);
    }

private:
    Charset m_charset;
    // The metadata is let go of before its statement.
    FbRef<Firebird::IStatement> m_statement;
    FbRef<Firebird::IMessageMetadata> m_meta;
    std::vector<unsigned char> m_buffer;
    std::string m_scratch;
    std::vector<unsigned> m_offsets;
    std::vector<unsigned> m_nullOffsets;
    std::vector<unsigned> m_capacity;
};

// Where the rows of each UF may be cut into parts that desks load side by side, and how the parts'
// rows interleave in the order the engine returns the UF's rows (see loadPlan); a UF loaded whole
// is one run of all its rows, so that a desk knows how many to expect.
class LoadParts {
public:
    // Called for each row in the order it is inserted, which is the order the engine returns it.
    void add(const AddressRow& row)
    {
        Ceps& ceps = m_ufs[row.fields[kUf].value_or(std::string())];
        ++ceps.rows;
        const std::optional<std::string>& cep = row.fields[kCep];
        // A range never holds a NULL, and only plain ASCII compares as bytes in every character set
        // and collation the builder makes: any other CEP leaves its UF whole.
        if (!row.fields[kUf] || !cep || cep->empty() ||
            std::any_of(cep->begin(), cep->end(), [](char c) { return c <= ' ' || c > '~'; }))
            ceps.whole = true;
        if (!row.fields[kUf]) ceps.noUf = true;
        if (!ceps.whole) ceps.values.push_back(*cep);
    }

    // One INSERT per run of a UF's rows from one part.
    std::vector<std::string> inserts() const
    {
        std::vector<std::string> sql;
        for (const auto& [uf, ceps] : m_ufs) {
            // Rows with no UF (or an empty one) are no UF's: nothing loads them.
            if (ceps.noUf || uf.empty()) continue;
            const LoadPlan plan = ceps.whole ? LoadPlan() : loadPlan(ceps.values);
            if (plan.runs.empty()) {
                sql.push_back(addressdb::loadplan::insertRun(uf, 0, 0, {}, ceps.rows));
                continue;
            }
            for (std::size_t i = 0; i < plan.runs.size(); ++i) {
                const auto [part, rows] = plan.runs[i];
                sql.push_back(addressdb::loadplan::insertRun(
                    uf, i, part, part == 0 ? std::string() : plan.cuts[part - 1], rows));
            }
        }
        return sql;
    }

private:
    struct Ceps {
        std::size_t rows = 0;
        bool whole = false;
        bool noUf = false;
        std::vector<std::string> values;
    };
    std::map<std::string, Ceps> m_ufs;
};

} // namespace

std::string checkUserName(const std::string& name)
{
    std::string upper;
    bool plain = !name.empty() && name.size() <= 31 && std::isalpha(static_cast<unsigned char>(name[0]));
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        plain = plain && c < 0x80 && (std::isalnum(c) || c == '_' || c == '$');
        upper += static_cast<char>(std::toupper(c));
    }
    if (!plain)
        throw InputError(fill(QCoreApplication::translate(
                                  "ceptarn-mkdb", "\"%1\" is not a user name: use letters, digits, _ and $, "
                                                  "a letter first, at most 31 characters"),
                              {name}));
    // Quoted, so that the name is only ever a name; the check above keeps quotes out of it.
    return upper == "PUBLIC" ? upper : "\"" + upper + "\"";
}

LoadPlan loadPlan(const std::vector<std::string>& ceps)
{
    const std::size_t n = ceps.size();
    const std::size_t parts = std::min(kLoadPlanParts, n / kLoadPlanPartRows);
    if (parts < 2) return {};
    std::vector<std::string> sorted = ceps;
    std::sort(sorted.begin(), sorted.end());
    LoadPlan plan;
    for (std::size_t part = 1; part < parts; ++part) {
        const std::string& from = sorted[part * n / parts];
        if (from > sorted.front() && (plan.cuts.empty() || from > plan.cuts.back()))
            plan.cuts.push_back(from);
    }
    if (plan.cuts.empty()) return {};
    for (const std::string& cep : ceps) {
        const std::size_t part = static_cast<std::size_t>(
            std::upper_bound(plan.cuts.begin(), plan.cuts.end(), cep) - plan.cuts.begin());
        if (!plan.runs.empty() && plan.runs.back().first == part)
            ++plan.runs.back().second;
        else
            plan.runs.emplace_back(part, 1);
    }
    // Rows that take turns between the parts all along would be joined at a cost the load does not
    // gain back.
    if (plan.runs.size() > n / kLoadPlanRunRows) return {};
    return plan;
}

void checkOutput(const std::filesystem::path& output, const BuildOptions& options)
{
    if (isServerPath(output)) return;
    std::error_code ec;
    if (std::filesystem::exists(output, ec) && !options.replaceExisting)
        throw std::runtime_error(fill(
            QCoreApplication::translate("ceptarn-mkdb", "\"%1\" already exists; use --force to replace it"),
            {output.string()}));
}

std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source)
{
    checkOutput(output, options);
    RowSpool spool;
    AddressRow row;
    while (source(row))
        spool.add(row);
    return writeDatabase(output, options, spool);
}

std::size_t writeDatabase(const std::filesystem::path& output, const BuildOptions& options, RowSpool& spool)
{
    namespace fs = std::filesystem;
    checkOutput(output, options);
    for (const std::string& reader : options.readers)
        checkUserName(reader); // refused before the rows are written
    const bool onServer = isServerPath(output);
    fs::path target = output, temp = output;
    std::error_code ec;
    if (!onServer) {
        target = fs::absolute(output);
        if (target.has_parent_path()) fs::create_directories(target.parent_path());
        temp = target.parent_path() /
               ("." + target.filename().string() + ".building-" + std::to_string(processId()));
        fs::remove(temp, ec);
    }

    Widths widths = spool.widths();
    for (std::size_t c = 0; c < kColumnCount; ++c)
        widths[c] = std::max(widths[c], options.minimumWidths[c]);

    ClientLibrary& lib = clientFor(options.clientLibrary, output);
    FbStatus st(lib);
    // Held outside the try block, so that a failed build rolls back and drops what they hold.
    FbRef<IAttachment> att;
    FbRef<ITransaction> tra;
    std::size_t rows = 0;
    auto abandon = [&] {
        endQuietly(lib, tra, [](ITransaction& t, FbStatus& quiet) { t.rollback(&quiet); });
        endQuietly(lib, att, [](IAttachment& a, FbStatus& quiet) { a.dropDatabase(&quiet); });
        std::error_code ignored;
        if (!onServer) fs::remove(temp, ignored);
    };

    try {
        if (onServer && options.replaceExisting) dropExisting(lib, target);
        att = attach(lib, st, temp, true);
        executeDdl(st, att.get(), createTableSql(options.charset, widths));

        tra.reset(att->startTransaction(&st, 0, nullptr));
        // Blocks of rows while their message stays well inside the engine's 64 KB.
        const std::size_t perBlock =
            std::clamp<std::size_t>(32000 / rowBytes(options.charset, widths), 1, kRowsPerBlock);
        // Let go of before the transaction ends, by a failure's unwinding as well.
        auto blockInsert =
            std::make_unique<PreparedInsert>(st, att.get(), tra.get(), options.charset, widths, perBlock);
        auto singleInsert =
            std::make_unique<PreparedInsert>(st, att.get(), tra.get(), options.charset, widths, 1);
        std::vector<AddressRow> block(perBlock);
        std::size_t pending = 0;
        LoadParts parts;
        spool.rewind();
        while (spool.next(block[pending])) {
            if (options.readOnly) parts.add(block[pending]);
            try {
                blockInsert->set(pending, block[pending]);
            } catch (const InputError& e) {
                throw InputError(fill(QCoreApplication::translate("ceptarn-mkdb", "row %1: %2"),
                                      {std::to_string(rows + pending + 1), e.what()}));
            }
            if (++pending == perBlock) {
                blockInsert->execute(st, tra.get());
                rows += pending;
                pending = 0;
                if (options.progress)
                    options.progress->row(QT_TRANSLATE_NOOP("ceptarn-mkdb", "writing"), rows,
                                          spool.rowCount());
            }
        }
        // The rows short of a whole block, one at a time.
        for (std::size_t i = 0; i < pending; ++i) {
            singleInsert->set(0, block[i]);
            singleInsert->execute(st, tra.get());
            ++rows;
        }
        blockInsert.reset();
        singleInsert.reset();
        tra->commit(&st);
        tra.forget();
        executeDdl(st, att.get(), "create index CEPTARN_UF on CEPTARN (UF)");
        if (options.readOnly) {
            // A read-only build never changes, so where its UFs may be cut holds for good; a desk
            // reads each part through the index on UF and CEP.
            executeDdl(st, att.get(),
                       addressdb::loadplan::createTable(columnType(options.charset, widths[kUf]),
                                                        columnType(options.charset, widths[kCep])));
            tra.reset(att->startTransaction(&st, 0, nullptr));
            for (const std::string& sql : parts.inserts())
                att->execute(&st, tra.get(), static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6,
                             nullptr, nullptr, nullptr, nullptr);
            tra->commit(&st);
            tra.forget();
            executeDdl(st, att.get(), "create index CEPTARN_UF_CEP on CEPTARN (UF, CEP)");
        }
        // Granted now: a database marked read-only takes no grant. The load plan is read with the
        // rows: a reader without it would quietly load in one piece.
        for (const std::string& reader : options.readers) {
            const std::string grantee = checkUserName(reader);
            const std::string to = grantee == "PUBLIC" ? grantee : "user " + grantee;
            executeDdl(st, att.get(), "grant select on CEPTARN to " + to);
            if (options.readOnly)
                executeDdl(st, att.get(),
                           std::string("grant select on ") + addressdb::loadplan::kTable + " to " + to);
        }
        att->detach(&st);
        att.forget();
        if (options.readOnly) {
            // The mode changes on an attachment of its own, the only one to the finished file.
            att = attach(lib, st, temp, false, true);
            att->detach(&st);
            att.forget();
        }
    } catch (const FbException& e) {
        const std::string message = lib.errorText(e.getStatus());
        abandon();
        throw std::runtime_error(message);
    } catch (...) {
        abandon();
        throw;
    }

    if (onServer) return rows;
    // A read-only build holds public addresses and nothing writes it: anyone who may read its folder
    // may read it. A writable one stays its owner's and group's (the engine's group on a server).
    if (options.readOnly)
        fs::permissions(temp,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        fs::perm_options::replace, ec);
    else
        fs::permissions(temp, fs::perms::others_all, fs::perm_options::remove, ec);
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error(fill(QCoreApplication::translate("ceptarn-mkdb", "Cannot write \"%1\": %2"),
                                      {output.string(), ec.message()}));
    }
    return rows;
}

void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary)
{
    ClientLibrary& lib = clientFor(clientLibrary, database);
    FbStatus st(lib);
    try {
        FbRef<IAttachment> att = attach(lib, st, database, false);
        for (const std::string& sql : statements)
            executeDdl(st, att.get(), sql);
        att->detach(&st);
        att.forget();
    } catch (const FbException& e) {
        throw std::runtime_error(lib.errorText(e.getStatus()));
    }
}

} // namespace dbbuild
