#include "Query.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "FbStatus.h"
#include "TextCodec.h"

#include <cstring>

namespace addressdb {

using Firebird::FbException;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;

Query::Query(Connection& connection, Transaction& transaction, QObject* parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction)
{
}

Query::~Query() = default;

void Query::clearSql()
{
    m_sql.clear();
}

void Query::addSql(const QString& line)
{
    m_sql.append(line);
}

int Query::recordCount() const
{
    if (!m_open) return 0;
    return m_allPass ? m_store.rowCount() : static_cast<int>(m_passing.size());
}

void Query::open()
{
    if (m_open) return;
    fetch();
    m_open = true;
    m_lastPattern.reset();
    refilter();
    Q_EMIT loaded();
}

void Query::close()
{
    if (!m_open) return;
    Q_EMIT rowsAboutToChange();
    m_open = false;
    m_spare = std::move(m_store); // the next fetch fills its memory
    m_store = RowStore();
    showAllRows();
    Q_EMIT rowsChanged();
    resetCurrentRow();
}

void Query::setFilter(const QString& expression)
{
    std::optional<FilterExpression> parsed;
    if (!expression.trimmed().isEmpty()) {
        parsed = parseFilterExpression(expression.toUtf8().toStdString());
        if (m_open && m_store.columnIndex(parsed->column) < 0)
            throw DatabaseError("Field '" + parsed->column + "' not found");
    }
    m_filter = expression;
    m_parsedFilter = std::move(parsed);
    if (m_open && m_filtered) refilter();
}

void Query::setFiltered(bool on)
{
    if (on == m_filtered) return;
    m_filtered = on;
    if (!m_open) return;
    try {
        refilter();
    } catch (...) {
        m_filtered = false;
        throw;
    }
}

void Query::refilter()
{
    Q_EMIT rowsAboutToChange();
    try {
        if (m_filtered && m_parsedFilter)
            applyFilter(*m_parsedFilter);
        else
            showAllRows();
    } catch (...) {
        showAllRows();
        Q_EMIT rowsChanged();
        resetCurrentRow();
        throw;
    }
    Q_EMIT rowsChanged();
    resetCurrentRow();
}

void Query::applyFilter(const FilterExpression& expression)
{
    const int column = m_store.columnIndex(expression.column);
    if (column < 0) throw DatabaseError("Field '" + expression.column + "' not found");
    LikePattern pattern(expression.pattern);
    // A pattern that only narrows the last one need test only the rows that passed it.
    std::vector<uint32_t> candidates;
    const bool narrowing =
        !m_allPass && column == m_lastColumn && m_lastPattern && pattern.narrows(*m_lastPattern);
    if (narrowing) candidates.swap(m_passing);
    m_passing = matchingRows(m_store, column, pattern, narrowing ? &candidates : nullptr);
    m_allPass = false;
    m_lastColumn = column;
    m_lastPattern = std::move(pattern);
}

void Query::showAllRows()
{
    m_allPass = true;
    m_passing = {};
    m_lastPattern.reset();
}

void Query::resetCurrentRow()
{
    m_current = recordCount() > 0 ? 0 : -1;
    Q_EMIT currentRowChanged(m_current);
}

void Query::setCurrentRow(int passingRow)
{
    if (passingRow < 0 || passingRow >= recordCount() || passingRow == m_current) return;
    m_current = passingRow;
    Q_EMIT currentRowChanged(m_current);
}

std::optional<QString> Query::fieldValue(const QString& column) const
{
    if (!m_open) throw DatabaseError("The query is not open");
    const int index = m_store.columnIndex(column.toStdString());
    if (index < 0) throw DatabaseError("Field '" + column.toStdString() + "' not found");
    if (m_current < 0) return std::nullopt;
    const int row = storeRow(m_current);
    if (m_store.isNull(row, index)) return std::nullopt;
    const std::string_view text = m_store.text(row, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void Query::fetch()
{
    ClientLibrary& lib = m_connection.client();
    const QByteArray statement = m_sql.join(QLatin1Char('\n')).toUtf8();
    FbStatus st(lib);
    IStatement* stmt = nullptr;
    IResultSet* cursor = nullptr;
    IMessageMetadata* described = nullptr;
    IMetadataBuilder* builder = nullptr;
    IMessageMetadata* meta = nullptr;
    auto release = [&] {
        if (cursor) cursor->release();
        if (stmt) stmt->release();
        if (meta) meta->release();
        if (builder) builder->release();
        if (described) described->release();
        cursor = nullptr;
        stmt = nullptr;
        meta = nullptr;
        builder = nullptr;
        described = nullptr;
    };

    try {
        auto* tra = m_transaction.start();
        stmt = m_connection.attachment()->prepare(&st, tra, static_cast<unsigned>(statement.size()),
                                                  statement.constData(), SQL_DIALECT_V6,
                                                  IStatement::PREPARE_PREFETCH_METADATA);
        described = stmt->getOutputMetadata(&st);
        const unsigned count = described->getCount(&st);
        builder = described->getBuilder(&st);

        // Text columns arrive as they are stored; other columns are asked for as text, except
        // blobs and arrays, which the lookup has no use for and which stay NULL here.
        std::vector<std::string> names;
        std::vector<bool> skipped(count, false);
        for (unsigned i = 0; i < count; ++i) {
            names.push_back(toUtf8(described->getAlias(&st, i)));
            const unsigned type = described->getType(&st, i);
            if (type == SQL_TEXT || type == SQL_VARYING) continue;
            if (type == SQL_BLOB || type == SQL_ARRAY) {
                skipped[i] = true;
                continue;
            }
            builder->setType(&st, i, SQL_VARYING);
            builder->setSubType(&st, i, 0);
            builder->setScale(&st, i, 0);
            builder->setCharSet(&st, i, 0);
            builder->setLength(&st, i, 64);
        }
        meta = builder->getMetadata(&st);

        std::vector<unsigned> types(count), offsets(count), nullOffsets(count), lengths(count);
        for (unsigned i = 0; i < count; ++i) {
            types[i] = meta->getType(&st, i);
            offsets[i] = meta->getOffset(&st, i);
            nullOffsets[i] = meta->getNullOffset(&st, i);
            lengths[i] = meta->getLength(&st, i);
        }
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        const unsigned char* msg = buffer.data();

        cursor = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        RowStore store(std::move(names), std::move(m_spare));
        const int columns = static_cast<int>(count);
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            for (int c = 0; c < columns; ++c) {
                int16_t isNull;
                std::memcpy(&isNull, msg + nullOffsets[c], sizeof isNull);
                if (isNull || skipped[c]) {
                    store.appendNull(c);
                    continue;
                }
                std::string_view bytes;
                if (types[c] == SQL_VARYING) {
                    uint16_t length;
                    std::memcpy(&length, msg + offsets[c], sizeof length);
                    bytes = std::string_view(reinterpret_cast<const char*>(msg + offsets[c] + 2), length);
                } else {
                    // Fixed-length text comes padded with blanks; the value is without them.
                    bytes = std::string_view(reinterpret_cast<const char*>(msg + offsets[c]), lengths[c]);
                    while (!bytes.empty() && bytes.back() == ' ')
                        bytes.remove_suffix(1);
                }
                char* out = store.beginCell(c, bytes.size() * 3);
                store.endCell(c, decodeToUtf8(bytes, out));
            }
            store.endRow();
        }
        cursor->close(&st);
        cursor = nullptr;
        stmt->free(&st);
        stmt = nullptr;
        release();
        m_transaction.commit();
        store.shrinkToFit();
        m_store = std::move(store);
    } catch (const FbException& e) {
        std::string message = lib.errorText(e.getStatus());
        release();
        m_transaction.rollback();
        throw DatabaseError(message);
    } catch (...) {
        release();
        m_transaction.rollback();
        throw;
    }
}

} // namespace addressdb
