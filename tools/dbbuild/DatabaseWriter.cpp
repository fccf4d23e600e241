#include "DatabaseWriter.h"

#include "ClientLibrary.h"
#include "DatabaseError.h"
#include "FbStatus.h"
#include "TextCodec.h"

#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define CEPTARN_GETPID _getpid
#else
#include <unistd.h>
#define CEPTARN_GETPID getpid
#endif

namespace dbbuild {

using addressdb::ClientLibrary;
using addressdb::FbStatus;
using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IXpbBuilder;

namespace {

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

std::string createTableSql(Charset charset)
{
    std::string sql = "create table CEPTARN (";
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (i) sql += ", ";
        sql += std::string(kColumnNames[i]) + " varchar(" + std::to_string(kColumnLengths[i]) +
               ") character set " + charsetName(charset);
    }
    return sql + ")";
}

// Attachment with the DPB both the builder and the fixtures use: SYSDBA, file name in UTF-8.
IAttachment* attach(ClientLibrary& lib, FbStatus& st, const std::filesystem::path& path, bool create)
{
    IXpbBuilder* dpb = lib.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    try {
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        if (create) {
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            dpb->insertInt(&st, isc_dpb_page_size, 8192);
            dpb->insertInt(&st, isc_dpb_force_write, 0);
        }
        const std::u8string u8 = path.u8string();
        const std::string file(u8.begin(), u8.end());
        IAttachment* att = create
                               ? lib.provider()->createDatabase(&st, file.c_str(), dpb->getBufferLength(&st),
                                                                dpb->getBuffer(&st))
                               : lib.provider()->attachDatabase(&st, file.c_str(), dpb->getBufferLength(&st),
                                                                dpb->getBuffer(&st));
        dpb->dispose();
        return att;
    } catch (...) {
        dpb->dispose();
        throw;
    }
}

void executeDdl(FbStatus& st, IAttachment* att, const std::string& sql)
{
    Firebird::ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    try {
        att->execute(&st, tra, static_cast<unsigned>(sql.size()), sql.c_str(), SQL_DIALECT_V6, nullptr,
                     nullptr, nullptr, nullptr);
        tra->commit(&st);
    } catch (...) {
        tra->release();
        throw;
    }
}

// Puts one row into the INSERT's input message.
class InsertMessage {
public:
    InsertMessage(FbStatus& st, Firebird::IMessageMetadata* meta, Charset charset)
        : m_charset(charset), m_buffer(meta->getMessageLength(&st))
    {
        for (unsigned i = 0; i < kColumnCount; ++i) {
            m_offsets[i] = meta->getOffset(&st, i);
            m_nullOffsets[i] = meta->getNullOffset(&st, i);
            m_capacity[i] = meta->getLength(&st, i);
        }
    }

    void set(const AddressRow& row)
    {
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            const int16_t isNull = row.fields[i] ? 0 : -1;
            std::memcpy(m_buffer.data() + m_nullOffsets[i], &isNull, sizeof isNull);
            if (!row.fields[i]) continue;
            const std::string* bytes = &*row.fields[i];
            if (m_charset != Charset::Utf8) {
                m_scratch.clear();
                if (!addressdb::utf8ToWindows1252(*bytes, m_scratch))
                    throw InputError(std::string(kColumnNames[i]) +
                                     " has a character that Windows-1252 cannot hold");
                bytes = &m_scratch;
            }
            if (bytes->size() > m_capacity[i])
                throw InputError(std::string(kColumnNames[i]) + " is longer than " +
                                 std::to_string(kColumnLengths[i]) + " characters");
            const auto length = static_cast<uint16_t>(bytes->size());
            std::memcpy(m_buffer.data() + m_offsets[i], &length, sizeof length);
            std::memcpy(m_buffer.data() + m_offsets[i] + 2, bytes->data(), bytes->size());
        }
    }

    unsigned char* data() { return m_buffer.data(); }

private:
    Charset m_charset;
    std::vector<unsigned char> m_buffer;
    std::string m_scratch;
    unsigned m_offsets[kColumnCount];
    unsigned m_nullOffsets[kColumnCount];
    unsigned m_capacity[kColumnCount];
};

} // namespace

std::size_t buildDatabase(const std::filesystem::path& output, const BuildOptions& options,
                          const RowSource& source)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(output, ec) && !options.replaceExisting)
        throw std::runtime_error("\"" + output.string() + "\" already exists; use --force to replace it");
    const fs::path target = fs::absolute(output);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".building-" +
                                                  std::to_string(CEPTARN_GETPID()));
    fs::remove(temp, ec);

    ClientLibrary& lib = ClientLibrary::load(options.clientLibrary);
    FbStatus st(lib);
    IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
    Firebird::IStatement* stmt = nullptr;
    Firebird::IMessageMetadata* meta = nullptr;
    std::size_t rows = 0;
    auto abandon = [&] {
        FbStatus quiet(lib);
        if (meta) meta->release();
        if (stmt) stmt->release();
        if (tra) {
            try {
                tra->rollback(&quiet);
            } catch (const FbException&) {
                tra->release();
            }
        }
        if (att) {
            try {
                att->dropDatabase(&quiet);
            } catch (const FbException&) {
                att->release();
            }
        }
        std::error_code ignored;
        fs::remove(temp, ignored);
    };

    try {
        att = attach(lib, st, temp, true);
        executeDdl(st, att, createTableSql(options.charset));

        tra = att->startTransaction(&st, 0, nullptr);
        const std::string insert =
            "insert into CEPTARN (CEP, LOGRADOURO, BAIRRO, CIDADE, UF) values (?, ?, ?, ?, ?)";
        stmt = att->prepare(&st, tra, static_cast<unsigned>(insert.size()), insert.c_str(), SQL_DIALECT_V6,
                            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        meta = stmt->getInputMetadata(&st);
        InsertMessage message(st, meta, options.charset);
        AddressRow row;
        while (source(row)) {
            try {
                message.set(row);
            } catch (const InputError& e) {
                throw InputError("row " + std::to_string(rows + 1) + ": " + e.what());
            }
            stmt->execute(&st, tra, meta, message.data(), nullptr, nullptr);
            ++rows;
        }
        stmt->free(&st);
        stmt = nullptr;
        meta->release();
        meta = nullptr;
        tra->commit(&st);
        tra = nullptr;
        executeDdl(st, att, "create index CEPTARN_UF on CEPTARN (UF)");
        att->detach(&st);
        att = nullptr;
    } catch (const FbException& e) {
        const std::string message = lib.errorText(e.getStatus());
        abandon();
        throw std::runtime_error(message);
    } catch (...) {
        abandon();
        throw;
    }

    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("Cannot write \"" + output.string() + "\": " + ec.message());
    }
    return rows;
}

void executeStatements(const std::filesystem::path& database, const std::vector<std::string>& statements,
                       const QString& clientLibrary)
{
    ClientLibrary& lib = ClientLibrary::load(clientLibrary);
    FbStatus st(lib);
    IAttachment* att = nullptr;
    try {
        att = attach(lib, st, database, false);
        for (const std::string& sql : statements)
            executeDdl(st, att, sql);
        att->detach(&st);
    } catch (const FbException& e) {
        const std::string message = lib.errorText(e.getStatus());
        if (att) att->release();
        throw std::runtime_error(message);
    }
}

} // namespace dbbuild
