#pragma once

#include "LikeFilter.h"
#include "RowStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace addressdb {

class Connection;
class Transaction;

// A read query: SQL text made of lines, opened once to fetch every row of the result into a
// RowStore, then narrowed in memory by a LIKE filter. The rows that pass keep the database's
// order; one of them is the current row.
class Query : public QObject {
    Q_OBJECT
public:
    Query(Connection& connection, Transaction& transaction, QObject* parent = nullptr);
    ~Query() override;

    const QStringList& sql() const { return m_sql; }
    void clearSql();
    void addSql(const QString& line); // the lines are sent as one statement, joined by line breaks

    // Executes the statement and fetches its rows; the first passing row becomes current. Does
    // nothing when already open. On failure throws DatabaseError and stays closed.
    void open();
    // Opens with rows fetched elsewhere (by a loader on another thread) for the SQL text.
    void openWith(RowStore rows);
    void close();
    bool isOpen() const { return m_open; }
    // The buffers of the last close, for a fetch elsewhere to fill.
    RowStore takeSpare() { return std::move(m_spare); }

    // "(COLUMN like 'pattern')"; applied at once while filtering is on. An empty filter passes
    // every row. Throws DatabaseError for a malformed expression or an unknown column, and then
    // keeps the filter it had.
    void setFilter(const QString& expression);
    const QString& filter() const { return m_filter; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // The forgiving street search: a filter on LOGRADOURO of the form "%text%" also keeps the rows
    // whose street matches once both are written alike (StreetWords.h): accents, case, dots, blanks
    // and abbreviations aside. It only adds rows, in database order. Needs the rows' search forms,
    // which a loader makes with the rows; made here when missing.
    void setForgiving(bool on);
    bool isForgiving() const { return m_forgiving; }

    // The rows that pass, numbered 0..recordCount()-1.
    int recordCount() const;
    int storeRow(int passingRow) const
    {
        return m_allPass ? passingRow : static_cast<int>(m_passing[passingRow]);
    }
    const RowStore& store() const { return m_store; }

    int currentRow() const { return m_current; } // -1 when no row passes
    void setCurrentRow(int passingRow);

    // The named column of the current row; nullopt for NULL or when no row passes. Throws
    // DatabaseError when the query is closed or has no such column.
    std::optional<QString> fieldValue(const QString& column) const;

Q_SIGNALS:
    void rowsAboutToChange();
    void rowsChanged();
    void currentRowChanged(int passingRow);
    void loaded(); // after every successful fetch from the database

private:
    void fetch();
    void refilter(); // applies the filter, or shows every row when filtering is off
    void applyFilter(const FilterExpression& expression);
    void addFormsIfMissing();
    void showAllRows();
    void resetCurrentRow();

    Connection& m_connection;
    Transaction& m_transaction;
    QStringList m_sql;
    QString m_filter;
    std::optional<FilterExpression> m_parsedFilter;
    bool m_filtered = false;
    bool m_open = false;

    RowStore m_store;
    RowStore m_spare; // the rows of the last close, emptied by the next fetch
    bool m_allPass = true;
    std::vector<uint32_t> m_passing;
    int m_current = -1;

    // The last applied filter, so that a filter that only narrows it tests just its rows.
    int m_lastColumn = -1;
    std::optional<LikePattern> m_lastPattern;
    std::vector<LikePattern> m_lastVariants; // the texts the last forgiving search looked for
    std::vector<uint32_t> m_previous;        // the last result, while a narrowing filter tests it
    std::vector<uint32_t> m_found, m_merged; // the forgiving search's lists on the way

    bool m_forgiving = false;
};

// The rows of two ascending lists into `out`, ascending, each once.
void unionOfRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::vector<uint32_t>& out);

} // namespace addressdb
