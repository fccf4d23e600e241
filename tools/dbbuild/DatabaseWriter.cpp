#include "dbbuild/DatabaseWriter.h"

#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"
#include "dbbuild/BuildStop.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

// The client library the builder last used, ended by shutdownDatabaseEngine.
std::atomic<ClientLibrary*> s_used{nullptr};

ClientLibrary& builderClient(const QString& clientLibrary, const std::filesystem::path& database,
                             const std::filesystem::path& lockFolder = {})
{
    ClientLibrary& lib = clientFor(clientLibrary, database, lockFolder);
    s_used.store(&lib);
    return lib;
}

// Rows per EXECUTE BLOCK: past 32 the gain levels off.
constexpr std::size_t kRowsPerBlock = 32;

// The name as SQL spells it; None leaves the switch and shares the last return.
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

// Widths count characters. Firebird has no varchar(0), so a column without any text is still one
// character wide.
std::string columnType(Charset charset, std::size_t width)
{
    return "varchar(" + std::to_string(std::max<std::size_t>(width, 1)) + ") character set " +
           charsetName(charset);
}

// The bytes a row takes in a message or a record: the columns, their lengths and NULL flags.
std::size_t rowBytes(Charset charset, const Widths& widths)
{
    // UTF8 reserves four bytes a character, the other sets one; the 4 added to each column are two
    // bytes of length and two of NULL flag. Widths of 8, 60, 40, 40 and 2 take 170 bytes in
    // WIN1252 and 620 in UTF8.
    std::size_t bytes = 0;
    for (std::size_t width : widths)
        bytes += std::max<std::size_t>(width, 1) * (charset == Charset::Utf8 ? 4 : 1) + 4;
    return bytes;
}

// Each column as wide as its longest value.
std::string createTableSql(Charset charset, const Widths& widths)
{
    // Tested before any SQL is sent, so that the user reads about the longest values instead of an
    // engine error. The bound stays a little under 64 KB.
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
    // Goes through UTF-8 rather than the local code page, so that accents in the path reach the
    // test unchanged.
    const std::u8string u8 = path.u8string();
    return addressdb::isServerPath(
        QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size())));
}

// The create or the attach, on a thread of its own, waited for at most `bound`: an engine that does
// not answer (a lock folder that a process which stopped or died left locked, a server that stopped
// answering) ends the build with `silence` rather than hanging it for good. The thread left waiting
// keeps what it needs; the build cannot go on, and ends the process (see buildstop::endNow).
IAttachment* attachWithin(ClientLibrary& lib, std::chrono::seconds bound, bool create, std::string file,
                          std::vector<unsigned char> dpb, const std::string& silence)
{
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        bool ended = false;
        IAttachment* attachment = nullptr;
        std::exception_ptr error;
    };
    auto call = std::make_shared<Call>();
    std::thread([call, &lib, create, file = std::move(file), dpb = std::move(dpb)] {
        IAttachment* attachment = nullptr;
        std::exception_ptr error;
        try {
            FbStatus st(lib);
            const auto length = static_cast<unsigned>(dpb.size());
            attachment = create ? lib.provider()->createDatabase(&st, file.c_str(), length, dpb.data())
                                : lib.provider()->attachDatabase(&st, file.c_str(), length, dpb.data());
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(call->mutex);
        call->attachment = attachment;
        call->error = error;
        call->ended = true;
        call->done.notify_all();
    }).detach();
    const auto until = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(call->mutex);
    while (!call->ended) {
        if (std::chrono::steady_clock::now() >= until) throw EngineSilent(silence);
        call->done.wait_for(lock, std::chrono::milliseconds(100));
        buildstop::keepHandlersFirst(); // the engine, starting meanwhile, may have put its own first
    }
    if (call->error) std::rethrow_exception(call->error);
    return call->attachment;
}

// What did not answer in time: the engine, which keeps its locks in the folder named, or the server.
std::string silenceMessage(const std::filesystem::path& shown, bool create, std::chrono::seconds bound)
{
    const std::string seconds = std::to_string(bound.count());
    if (isServerPath(shown)) {
        const std::string path = shown.string();
        const std::string server = path.substr(0, path.find(':', 2));
        return fill(create ? QCoreApplication::translate("ceptarn-mkdb",
                                                         "the database server \"%1\" did not answer within %2 s "
                                                         "(creating \"%3\")")
                           : QCoreApplication::translate("ceptarn-mkdb",
                                                         "the database server \"%1\" did not answer within %2 s "
                                                         "(opening \"%3\")"),
                    {server, seconds, path});
    }
    return fill(create ? QCoreApplication::translate(
                             "ceptarn-mkdb", "the database engine did not answer within %1 s (creating \"%2\"). It "
                                             "keeps its locks in the folder \"%3\": a process that stopped or died "
                                             "holding one of them there holds up every other. End that process, "
                                             "or remove the files of that folder while no program of the engine "
                                             "runs.")
                       : QCoreApplication::translate(
                             "ceptarn-mkdb", "the database engine did not answer within %1 s (opening \"%2\"). It "
                                             "keeps its locks in the folder \"%3\": a process that stopped or died "
                                             "holding one of them there holds up every other. End that process, "
                                             "or remove the files of that folder while no program of the engine "
                                             "runs."),
                {seconds, shown.string(), engineLockFolder()});
}

// Attachment with the DPB both the builder and the fixtures use: file name in UTF-8, the user
// ISC_USER (default SYSDBA) and, for a server, the password ISC_PASSWORD, taken from the
// environment as Firebird's own tools take them rather than from the command line, where other
// users of the machine could read it. `shown`: the database as the user knows it (not the name of
// the file being built), for the message when the engine does not answer within `bound`.
FbRef<IAttachment> attach(ClientLibrary& lib, FbStatus& st, const std::filesystem::path& path, bool create,
                          bool markReadOnly = false, std::chrono::seconds bound = BuildOptions().attachTimeout,
                          const std::filesystem::path& shown = {})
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
    const unsigned char* bytes = dpb->getBuffer(&st);
    return FbRef<IAttachment>(attachWithin(lib, bound, create, std::string(u8.begin(), u8.end()),
                                           {bytes, bytes + dpb->getBufferLength(&st)},
                                           silenceMessage(shown.empty() ? path : shown, create, bound)));
}

// The database a server holds at `path`, dropped; none there is no error.
void dropExisting(ClientLibrary& lib, const std::filesystem::path& path, std::chrono::seconds bound)
{
    FbStatus st(lib);
    FbRef<IAttachment> att;
    try {
        att = attach(lib, st, path, false, false, bound);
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

// The record of what the database holds, and for a build from the directory the copy of its
// tables that a monthly update is applied to, each file's deflated bytes in a blob of its own.
void writeEdition(FbStatus& st, IAttachment* att, const Edition& edition, const DirectorySnapshot* snapshot)
{
    executeDdl(st, att,
               "create table CEPTARN_EDITION (SOURCE varchar(16), EDITION varchar(4), DELTA varchar(4), "
               "CHARSET varchar(8), KEEP_CASE smallint)");
    const auto orNull = [](const std::string& text) {
        return text.empty() ? std::string("NULL") : addressdb::quotedSql(text);
    };
    FbRef<ITransaction> tra(att->startTransaction(&st, 0, nullptr));
    const std::string insert = "insert into CEPTARN_EDITION values (" + addressdb::quotedSql(edition.source) +
                               ", " + orNull(edition.month) + ", " + orNull(edition.delta) + ", " +
                               addressdb::quotedSql(charsetName(edition.charset)) + ", " +
                               (edition.keepCase ? "1" : "0") + ")";
    att->execute(&st, tra.get(), static_cast<unsigned>(insert.size()), insert.c_str(), SQL_DIALECT_V6,
                 nullptr, nullptr, nullptr, nullptr);
    tra->commit(&st);
    tra.forget();
    if (!snapshot) return;

    executeDdl(
        st, att,
        "create table CEPTARN_DIRECTORY (FILE_NAME varchar(64), BYTES bigint, CONTENT blob sub_type binary)");
    tra.reset(att->startTransaction(&st, 0, nullptr));
    for (const DirectorySnapshot::File& file : snapshot->files()) {
        ISC_QUAD id{};
        {
            FbRef<Firebird::IBlob> blob(att->createBlob(&st, tra.get(), &id, 0, nullptr));
            for (std::size_t at = 0; at < file.deflated.size(); at += 32768) {
                const auto piece =
                    static_cast<unsigned>(std::min<std::size_t>(32768, file.deflated.size() - at));
                blob->putSegment(&st, piece, file.deflated.data() + at);
            }
            blob->close(&st);
            blob.forget();
        }
        const std::string sql = "insert into CEPTARN_DIRECTORY (FILE_NAME, BYTES, CONTENT) values (" +
                                addressdb::quotedSql(file.name) + ", " + std::to_string(file.bytes) + ", ?)";
        FbRef<Firebird::IStatement> statement(
            att->prepare(&st, tra.get(), static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6, 0));
        FbRef<Firebird::IMessageMetadata> meta(statement->getInputMetadata(&st));
        std::vector<unsigned char> message(meta->getMessageLength(&st));
        std::memcpy(message.data() + meta->getOffset(&st, 0), &id, sizeof id);
        const int16_t notNull = 0;
        std::memcpy(message.data() + meta->getNullOffset(&st, 0), &notNull, sizeof notNull);
        statement->execute(&st, tra.get(), meta.get(), message.data(), nullptr, nullptr);
        meta.reset();
        statement->free(&st);
        statement.forget();
    }
    tra->commit(&st);
    tra.forget();
}

// The rows of a query whose columns are all text, each NULL as nullopt.
using TextRows = std::vector<std::vector<std::optional<std::string>>>;
TextRows textRows(FbStatus& st, IAttachment* att, ITransaction* tra, const std::string& sql)
{
    FbRef<Firebird::IStatement> statement(att->prepare(&st, tra, static_cast<unsigned>(sql.size()),
                                                       sql.c_str(), SQL_DIALECT_V6,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    FbRef<Firebird::IMessageMetadata> meta(statement->getOutputMetadata(&st));
    FbRef<Firebird::IResultSet> cursor(statement->openCursor(&st, tra, nullptr, nullptr, meta.get(), 0));
    std::vector<unsigned char> buffer(meta->getMessageLength(&st));
    const unsigned columns = meta->getCount(&st);
    TextRows rows;
    while (cursor->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        auto& row = rows.emplace_back();
        for (unsigned c = 0; c < columns; ++c) {
            int16_t isNull = 0;
            std::memcpy(&isNull, buffer.data() + meta->getNullOffset(&st, c), sizeof isNull);
            if (isNull) {
                row.emplace_back();
                continue;
            }
            const unsigned char* at = buffer.data() + meta->getOffset(&st, c);
            if ((meta->getType(&st, c) & ~1u) == SQL_VARYING) {
                uint16_t length = 0;
                std::memcpy(&length, at, sizeof length);
                row.emplace_back(std::string(reinterpret_cast<const char*>(at) + 2, length));
            } else {
                std::string text(reinterpret_cast<const char*>(at), meta->getLength(&st, c));
                text.erase(text.find_last_not_of(' ') + 1);
                row.emplace_back(std::move(text));
            }
        }
    }
    cursor->close(&st);
    cursor.forget();
    meta.reset();
    statement->free(&st);
    statement.forget();
    return rows;
}

// The deflated copies of the directory's tables, read back from their blobs.
DirectorySnapshot readSnapshot(FbStatus& st, IAttachment* att, ITransaction* tra)
{
    const std::string sql = "select FILE_NAME, BYTES, CONTENT from CEPTARN_DIRECTORY order by FILE_NAME";
    FbRef<Firebird::IStatement> statement(att->prepare(&st, tra, static_cast<unsigned>(sql.size()),
                                                       sql.c_str(), SQL_DIALECT_V6,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    FbRef<Firebird::IMessageMetadata> meta(statement->getOutputMetadata(&st));
    FbRef<Firebird::IResultSet> cursor(statement->openCursor(&st, tra, nullptr, nullptr, meta.get(), 0));
    std::vector<unsigned char> buffer(meta->getMessageLength(&st));
    DirectorySnapshot snapshot;
    std::vector<char> segment(65535);
    while (cursor->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        DirectorySnapshot::File file;
        uint16_t length = 0;
        std::memcpy(&length, buffer.data() + meta->getOffset(&st, 0), sizeof length);
        file.name.assign(reinterpret_cast<const char*>(buffer.data() + meta->getOffset(&st, 0)) + 2, length);
        int64_t bytes = 0;
        std::memcpy(&bytes, buffer.data() + meta->getOffset(&st, 1), sizeof bytes);
        file.bytes = static_cast<std::uint64_t>(bytes);
        ISC_QUAD id{};
        std::memcpy(&id, buffer.data() + meta->getOffset(&st, 2), sizeof id);
        FbRef<Firebird::IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
        for (;;) {
            unsigned got = 0;
            const int status =
                blob->getSegment(&st, static_cast<unsigned>(segment.size()), segment.data(), &got);
            if (status == Firebird::IStatus::RESULT_NO_DATA) break;
            file.deflated.append(segment.data(), got);
        }
        blob->close(&st);
        blob.forget();
        snapshot.add(std::move(file));
    }
    cursor->close(&st);
    cursor.forget();
    meta.reset();
    statement->free(&st);
    statement.forget();
    return snapshot;
}

bool hasError(Firebird::IStatus* status, intptr_t code)
{
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end; v += 2)
        if (v[0] == isc_arg_gds && v[1] == code) return true;
    return false;
}

// What a database file that another program holds means to the user: which file, that it is left
// as it was, and what to do.
std::string inUseMessage(const std::filesystem::path& database)
{
    return fill(QCoreApplication::translate(
                    "ceptarn-mkdb",
                    "\"%1\" is in use by another program (a copy of Consulta CEP loading its addresses, or a "
                    "database tool), so it cannot be replaced now; it is as it was. Close the programs that "
                    "use it, or wait until they have loaded, and build again."),
                {pathText(database)});
}

// How long the build waits for the programs holding the file it replaces to let go of it: a desk
// holds the database only while it loads a UF, a few seconds at most.
constexpr auto kInUseWait = std::chrono::seconds(10);

// The finished build in place of `target`, the way a rename replaces a file: readers of the old one
// read on from it. Waits a while for programs that hold `target` open (on Windows such a file
// cannot be replaced); fails with the rename's own reason, the temporary file removed.
void placeBuild(const std::filesystem::path& temp, const std::filesystem::path& target, Progress* progress)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const std::error_code renamed = replaceFile(temp, target);
        if (!renamed) return;
        const bool inUse = fileInUse(target);
        if (inUse && std::chrono::steady_clock::now() - start < kInUseWait) {
            try {
                if (progress)
                    progress->step(QT_TRANSLATE_NOOP(
                        "ceptarn-mkdb", "waiting for the programs that read the database to let go of it"));
            } catch (...) {
                std::error_code ignored;
                std::filesystem::remove(temp, ignored);
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        if (inUse) throw std::runtime_error(inUseMessage(target));
        throw std::runtime_error(fill(QCoreApplication::translate("ceptarn-mkdb", "Cannot write \"%1\": %2"),
                                      {pathText(target), systemErrorText(renamed)}));
    }
}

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
    const auto status = std::filesystem::status(output, ec);
    if (std::filesystem::is_directory(status))
        throw std::runtime_error(fill(QCoreApplication::translate(
                                          "ceptarn-mkdb", "\"%1\" is a folder: name the database file to make in "
                                                          "it, for example \"%2\""),
                                      {pathText(output), pathText(output / "CEPTARN.FDB")}));
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error(fill(QCoreApplication::translate(
                                          "ceptarn-mkdb", "\"%1\" is a device or another special file, not a "
                                                          "database file"),
                                      {pathText(output)}));
    if (std::filesystem::exists(status) && !options.replaceExisting)
        throw std::runtime_error(fill(
            QCoreApplication::translate("ceptarn-mkdb", "\"%1\" already exists; use --force to replace it"),
            {pathText(output)}));
}

std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source)
{
    // Checked before the source is drained into the spool, so that a refused output costs no
    // reading.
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
        fs::path name = ".";
        name += target.filename();
        name += ".building-" + std::to_string(processId());
        temp = target.parent_path() / name;
        fs::remove(temp, ec);
        // Tried here, so that a folder that takes no file is told by the target's name, not by the
        // engine's words about the hidden file being built.
        if (!std::ofstream(temp, std::ios::binary)) {
            const int error = errno;
            throw std::runtime_error(fill(QCoreApplication::translate(
                                              "ceptarn-mkdb", "Cannot write \"%1\": the folder \"%2\" takes no "
                                                              "new file (%3)"),
                                          {pathText(output), pathText(target.parent_path()),
                                           systemErrorText({error, std::generic_category()})}));
        }
        fs::remove(temp, ec);
    }

    Widths widths = spool.widths();
    for (std::size_t c = 0; c < kColumnCount; ++c)
        widths[c] = std::max(widths[c], options.minimumWidths[c]);

    ClientLibrary& lib = builderClient(options.clientLibrary, output, options.lockFolder);
    FbStatus st(lib);
    // Held outside the try block, so that a failed build rolls back and drops what they hold.
    FbRef<IAttachment> att;
    FbRef<ITransaction> tra;
    std::size_t rows = 0;
    // The attachment a stop from outside cancels the engine's work on.
    const auto held = [&] { buildstop::setAttachment(att ? &lib : nullptr, att.get()); };
    const auto stopIfAsked = [] {
        if (buildstop::requested())
            throw std::runtime_error(QCoreApplication::translate("ceptarn-mkdb", "stopped").toStdString());
    };
    auto abandon = [&] {
        buildstop::setAttachment(nullptr, nullptr);
        endQuietly(lib, tra, [](ITransaction& t, FbStatus& quiet) { t.rollback(&quiet); });
        endQuietly(lib, att, [](IAttachment& a, FbStatus& quiet) { a.dropDatabase(&quiet); });
        std::error_code ignored;
        if (!onServer) fs::remove(temp, ignored);
        buildstop::setUnfinishedFile({});
    };

    try {
        if (onServer && options.replaceExisting) dropExisting(lib, target, options.attachTimeout);
        if (!onServer) buildstop::setUnfinishedFile(temp);
        att = attach(lib, st, temp, true, false, options.attachTimeout, output);
        held();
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
                stopIfAsked();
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
        stopIfAsked();
        blockInsert.reset();
        singleInsert.reset();
        tra->commit(&st);
        tra.forget();
        if (options.progress)
            options.progress->step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "creating the indexes"));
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
        if (options.edition) {
            if (options.progress && options.snapshot)
                options.progress->step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "keeping the directory's tables"));
            writeEdition(st, att.get(), *options.edition, options.snapshot);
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
            if (options.edition) executeDdl(st, att.get(), "grant select on CEPTARN_EDITION to " + to);
        }
        stopIfAsked();
        buildstop::setAttachment(nullptr, nullptr);
        att->detach(&st);
        att.forget();
        if (options.readOnly) {
            if (options.progress)
                options.progress->step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "marking the database read-only"));
            // The mode changes on an attachment of its own, the only one to the finished file.
            att = attach(lib, st, temp, false, true, options.attachTimeout, output);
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
    placeBuild(temp, target, options.progress);
    buildstop::setUnfinishedFile({});
    return rows;
}

ExistingDatabase readExisting(const std::filesystem::path& database, const QString& clientLibrary,
                              bool withSnapshot)
{
    std::error_code ec;
    if (!isServerPath(database) && !std::filesystem::exists(database, ec)) {
        const std::filesystem::path whole = std::filesystem::absolute(database, ec);
        throw InputError(fill(
            QCoreApplication::translate("ceptarn-mkdb", "there is no database \"%1\" in the folder \"%2\""),
            {pathText(whole.filename()), pathText(whole.parent_path())}));
    }
    ClientLibrary& lib = builderClient(clientLibrary, database);
    FbStatus st(lib);
    ExistingDatabase existing;
    try {
        FbRef<IAttachment> att(attach(lib, st, database, false));
        FbRef<ITransaction> tra(att->startTransaction(&st, 0, nullptr));
        const auto has = [&](const char* table) {
            return !textRows(st, att.get(), tra.get(),
                             std::string(
                                 "select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = '") +
                                 table + "'")
                        .empty();
        };
        if (has("CEPTARN_EDITION")) {
            const TextRows rows =
                textRows(st, att.get(), tra.get(),
                         "select SOURCE, EDITION, DELTA, CHARSET, cast(KEEP_CASE as varchar(1)) "
                         "from CEPTARN_EDITION");
            if (!rows.empty()) {
                const auto& r = rows.front();
                Edition& e = existing.edition;
                e.source = r[0].value_or(std::string());
                e.month = r[1].value_or(std::string());
                e.delta = r[2].value_or(std::string());
                const std::string charset = r[3].value_or(std::string());
                e.charset = charset == "UTF8"   ? Charset::Utf8
                            : charset == "NONE" ? Charset::None
                                                : Charset::Win1252;
                e.keepCase = r[4].value_or(std::string()) == "1";
            }
        }
        existing.readOnly =
            textRows(st, att.get(), tra.get(), "select cast(MON$READ_ONLY as varchar(1)) from MON$DATABASE")
                .front()[0]
                .value_or(std::string()) == "1";
        for (const auto& row : textRows(st, att.get(), tra.get(),
                                        "select distinct trim(p.RDB$USER) from RDB$USER_PRIVILEGES p "
                                        "join RDB$RELATIONS r on r.RDB$RELATION_NAME = p.RDB$RELATION_NAME "
                                        "where p.RDB$RELATION_NAME = 'CEPTARN' and p.RDB$PRIVILEGE = 'S' "
                                        "and p.RDB$USER_TYPE = 8 and p.RDB$USER <> r.RDB$OWNER_NAME"))
            if (row[0]) existing.readers.push_back(*row[0]);
        if (withSnapshot && existing.edition.source == "directory" && has("CEPTARN_DIRECTORY"))
            existing.snapshot = readSnapshot(st, att.get(), tra.get());
        tra->commit(&st);
        tra.forget();
        att->detach(&st);
        att.forget();
    } catch (const FbException& e) {
        if (hasError(e.getStatus(), isc_already_opened)) throw std::runtime_error(inUseMessage(database));
        throw std::runtime_error(lib.errorText(e.getStatus()));
    }
    return existing;
}

void shutdownDatabaseEngine()
{
    ClientLibrary* lib = s_used.exchange(nullptr);
    if (!lib) return;
    FbStatus st(*lib);
    try {
        lib->provider()->shutdown(&st, 10000, fb_shutrsn_app_stopped);
    } catch (const FbException&) {
        // Ended as it can: the process ends next.
    }
}

void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary)
{
    ClientLibrary& lib = builderClient(clientLibrary, database);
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
