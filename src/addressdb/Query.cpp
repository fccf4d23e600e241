#include "Query.h"

#include "DatabaseError.h"
#include "RowFetch.h"

namespace addressdb {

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

void Query::openWith(RowStore rows)
{
    close();
    m_store = std::move(rows);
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
    m_store =
        fetchRows(m_connection, m_transaction, m_sql.join(QLatin1Char('\n')).toUtf8(), std::move(m_spare));
}

} // namespace addressdb
