/*
 * Holds the rows of one statement and presents a view of them, either all rows or a list of
 * passing row numbers. Rows arrive through open or openWith, and both end in refilter, which
 * rebuilds the view between rowsAboutToChange and rowsChanged and then moves the current row to
 * the first. Each filter leaves its result and patterns behind so that a narrower one can start
 * from them; that memory is valid only for the same store, so new rows must drop it.
 */
#include "Query.h"

#include "DatabaseError.h"
#include "RowFetch.h"
#include "StreetWords.h"

#include <algorithm>

namespace addressdb {

Query::Query(Connection& connection, Transaction& transaction, QObject* parent)
    : QObject(parent), m_connection(connection), m_transaction(transaction)
{
}

Query::~Query() = default;

// `out` is sized for the worst case, then cut to what was written: {1,4} and {4,7} take four
// places and leave 1, 4, 7. It must not be one of the inputs, since it is resized before they are
// read.
void unionOfRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::vector<uint32_t>& out)
{
    out.resize(a.size() + b.size());
    out.erase(std::set_union(a.begin(), a.end(), b.begin(), b.end(), out.begin()), out.end());
}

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
    // Comes before m_open is set, so a fetch that throws leaves the query closed.
    fetch();
    m_open = true;
    m_lastPattern.reset();
    refilter();
    Q_EMIT loaded();
}

void Query::openWith(RowStore rows)
{
    // Lets listeners see the old rows go before the store is replaced, and keeps the old buffers
    // as the spare.
    close();
    m_store = std::move(rows);
    if (m_forgiving) addFormsIfMissing(); // normally made already, off this thread
    m_open = true;
    m_lastPattern.reset();
    refilter();
    Q_EMIT loaded();
}

void Query::close()
{
    if (!m_open) return;
    // Sent while the old rows are still in place. Once m_open is false recordCount gives 0, so
    // resetCurrentRow below ends at -1.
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
    // Parsing and the column check work on a local, so a throw leaves the old filter untouched.
    // While closed there are no columns to check against; applyFilter does it after opening.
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
        // refilter has already fallen back to all rows, so the flag is turned off to agree with
        // what is shown.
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
        // Even on failure the change is completed: rowsChanged must follow rowsAboutToChange, or
        // listeners would be left waiting in the middle of a change.
        showAllRows();
        Q_EMIT rowsChanged();
        resetCurrentRow();
        throw;
    }
    Q_EMIT rowsChanged();
    resetCurrentRow();
}

// Finds the passing rows in up to two ways, by the pattern as typed on the column itself and, in
// the forgiving search, by each variant on the search forms, and merges them into one ascending
// list.
void Query::applyFilter(const FilterExpression& expression)
{
    const int column = m_store.columnIndex(expression.column);
    if (column < 0) throw DatabaseError("Field '" + expression.column + "' not found");
    LikePattern pattern(expression.pattern);
    const RowStore::SearchForms& forms = m_store.searchForms();
    const std::string& p = pattern.pattern();
    std::vector<LikePattern> variants;
    // The size test keeps "%%" out, as it has no text to look for. For "%rua%" the text handed to
    // searchTexts is "rua", and each text that comes back is wrapped in "%" again.
    if (m_forgiving && column == forms.source && forms.column >= 0 && p.size() > 2 && p.front() == '%' &&
        p.back() == '%') {
        for (const std::string& text : searchTexts(std::string_view(p).substr(1, p.size() - 2)))
            variants.emplace_back("%" + text + "%");
    }

    // A pattern that only narrows the last one need test only the rows that passed it; in the
    // forgiving search, so must every text it looks for in the search forms.
    bool narrowing = !m_allPass && column == m_lastColumn && m_lastPattern &&
                     pattern.narrows(*m_lastPattern) && variants.empty() == m_lastVariants.empty();
    // Each new text must narrow some old one; a text that narrows none could match rows the last
    // result lacks.
    for (const LikePattern& v : variants)
        narrowing = narrowing && std::any_of(m_lastVariants.begin(), m_lastVariants.end(),
                                             [&](const LikePattern& old) { return v.narrows(old); });
    // The last result stays for the search to test; its memory, and the scratch lists', are used
    // again for the new one.
    std::swap(m_previous, m_passing);
    // After the swap m_previous holds the last result. Null means that all rows are tested.
    const std::vector<uint32_t>* within = narrowing ? &m_previous : nullptr;

    if (variants.empty()) {
        matchingRows(m_store, column, pattern, within, m_passing);
    } else {
        // What the search forms hold, and what the text as typed finds in the values: it can
        // differ only where a form writes out an abbreviation (or where "_" stands for a ".").
        const bool anyPlace = p.find('_') != std::string::npos;
        matchingRows(m_store, column, pattern, anyPlace ? within : &forms.rewritten, m_passing);
        // A row found by several texts is kept once. The union goes to m_merged and is swapped
        // back, because it can't be written over its own input.
        for (const LikePattern& v : variants) {
            matchingRows(m_store, forms.column, v, within, m_found);
            unionOfRows(m_passing, m_found, m_merged);
            std::swap(m_passing, m_merged);
        }
    }
    // Set only now, because the narrowing test above still needed the state of the last filter.
    m_allPass = false;
    m_lastColumn = column;
    m_lastPattern = std::move(pattern);
    m_lastVariants = std::move(variants);
}

void Query::setForgiving(bool on)
{
    if (on == m_forgiving) return;
    m_forgiving = on;
    if (on && m_open) addFormsIfMissing();
    // The last result was made under the other mode, so the next filter must start from all rows.
    m_lastPattern.reset();
    if (m_open && m_filtered) refilter();
}

void Query::addFormsIfMissing()
{
    const int street = m_store.columnIndex("LOGRADOURO");
    if (street >= 0 && m_store.searchForms().column < 0) addStreetSearchForms(m_store, street);
}

void Query::showAllRows()
{
    m_allPass = true;
    m_passing.clear(); // its memory is kept for the next filter
    // The list is now empty, so a later filter must not take it for a result to narrow.
    m_lastPattern.reset();
    m_lastVariants.clear();
}

// Signals even when the number stays 0, since row 0 may now be another record; setCurrentRow, in
// contrast, is silent when nothing changes.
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
    // m_current counts passing rows, not stored ones: with rows 3 and 8 passing, current row 1
    // reads stored row 8. NULL gives nullopt, an empty cell an empty string.
    const int row = storeRow(m_current);
    if (m_store.isNull(row, index)) return std::nullopt;
    const std::string_view text = m_store.text(row, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void Query::fetch()
{
    // The line breaks keep the last word of one line apart from the first of the next, and end a
    // "--" comment with its line.
    m_store =
        fetchRows(m_connection, m_transaction, m_sql.join(QLatin1Char('\n')).toUtf8(), std::move(m_spare));
    if (m_forgiving) addFormsIfMissing();
}

} // namespace addressdb
