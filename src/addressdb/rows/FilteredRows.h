#pragma once

#include "addressdb/rows/ForgivingSearch.h"
#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/LoadedRows.h"
#include "addressdb/rows/RowStore.h"
#include "addressdb/rows/StreetIndexBuilder.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace addressdb {

// The rows of one UF as the lookup shows them: the fetched rows, narrowed in memory by a LIKE
// filter on one column. The rows that pass keep the database's order (the forgiving search ranks
// the rows it adds); one of them is current.
// Knows nothing of where the rows came from.
class FilteredRows : public QObject {
    Q_OBJECT
public:
    explicit FilteredRows(QObject* parent = nullptr);
    ~FilteredRows() override;

    // Shows `rows` (the first passing row becomes current) and gives back the rows shown before,
    // whose buffers may serve another fetch.
    RowStore setRows(LoadedRows rows);
    // Shows `rows` filtered at once on `column` matching `pattern` (filtering on, see setFilter):
    // one pass and one rowsChanged, whatever filter the rows before had. Gives back the rows shown
    // before, whole (their UF, build and street index with them). Throws DatabaseError for a column
    // the rows lack, once they are shown with the filter there was (the rows before let go of).
    LoadedRows setRows(LoadedRows rows, const QString& column, const QString& pattern);
    // No rows; gives back the rows shown before, with their street index if it was made.
    LoadedRows close();
    bool isOpen() const { return m_open; }

    // Keeps the rows whose `column` matches `pattern` by the LIKE rules (LikePattern), applied at
    // once while filtering is on; the column is named as in SQL, in any case. Throws DatabaseError
    // for a column the rows lack, and then keeps the filter it had.
    void setFilter(const QString& column, const QString& pattern);
    // The filter as SQL writes it, "(CEP like '%0131%')"; empty without one.
    QString filter() const;
    void setFiltered(bool on);

    // The forgiving street search: a filter on LOGRADOURO of the form "%text%" (no other wildcard)
    // passes the exact search's rows first, in database order, then the rows whose street words
    // match the typed words (ForgivingSearch.h: accents, abbreviations, numbers, spellings and word
    // order aside; a word may name the district or city instead), best first. Needs the rows'
    // search forms, made here when missing: for many rows on a thread of their own, the exact
    // search working meanwhile (searchReady() tells when they are in).
    void setForgiving(bool on);
    bool isSearchReady() const { return m_streetIndex != nullptr; }
    // The rows' memory and their street index's, once made.
    std::size_t memoryBytes() const;
    // For tests: the fewest rows whose forms are made on a thread.
    void setFormsOnThreadFrom(int rows) { m_formsOnThreadFrom = rows; }
    // For tests and measurements: on how many threads the forgiving search ranks
    // (ForgivingSearch::setThreads).
    void setForgivingThreads(int threads)
    {
        m_forgivingThreads = threads;
        m_search.setThreads(threads);
    }

    // A filter that passes over the whole column of many rows finds the first `rows` that pass
    // before the rest, and tells them (firstRowsFound) so that they can be shown at once; then it
    // goes on as before and ends with rowsChanged. Only where they are the first rows of its end.
    // 0: none ahead. `fromRows`: the fewest rows in all worth it (for tests).
    void setRowsAhead(int rows, int fromRows = kAheadFrom)
    {
        m_rowsAhead = rows;
        m_aheadFrom = fromRows;
    }

    // The rows that pass, numbered 0..recordCount()-1 (ascending, but in the forgiving search).
    int recordCount() const;
    int storeRow(int passingRow) const
    {
        if (m_tellingAhead) return static_cast<int>(m_ahead[static_cast<std::size_t>(passingRow)]);
        if (m_allPass) return passingRow;
        if (static_cast<std::size_t>(passingRow) >= m_passing.size()) rankTheRest();
        return static_cast<int>(m_passing[static_cast<std::size_t>(passingRow)]);
    }
    const RowStore& store() const { return m_store; }
    // Which rows are shown: another number each time setRows shows rows.
    quint64 rowsSerial() const { return m_rowsSerial; }

    // -1 when no row passes. New rows, or rows that change with the filter, make the first passing
    // row current; whoever changed them reads it after (rowsChanged tells the others).
    int currentRow() const { return m_current; }
    // Moves within the rows that pass; currentRowChanged says so.
    void setCurrentRow(int passingRow);

    // The named column of the current row; nullopt for NULL or when no row passes. Throws
    // DatabaseError when there are no rows or no such column.
    std::optional<QString> fieldValue(const QString& column) const;

Q_SIGNALS:
    void rowsChanged();
    // Inside setFilter, the first rows ahead of the rest: until it returns, recordCount() and
    // storeRow() are those rows'; rowsChanged follows.
    void firstRowsFound();
    void currentRowChanged(int passingRow); // by setCurrentRow only
    void loaded(); // after every setRows
    // The forgiving search's forms of the rows shown are in, and its rows joined the filter's.
    void searchReady();

private:
    struct Filter {
        std::string column;
        std::string pattern;
    };

    // The rows shown, given back whole; none shown from now on, though nobody is told yet.
    LoadedRows takeRows();
    void showRows(LoadedRows rows); // ... and `rows` shown instead, not filtered yet
    void refilter(); // applies the filter, or shows every row when filtering is off
    // Finds the first rows ahead (setRowsAhead) of a pass over the whole column, where they are the
    // first rows of its end, into m_ahead; `forgiving`: of the forgiving search's. True when they
    // are to be told (tellRowsAhead), which the pass does meanwhile.
    bool findRowsAhead(int column, const LikePattern& pattern, bool forgiving);
    void tellRowsAhead();
    // Whether the exact pass of the forgiving search is sure to find kSplitUpTo rows or more, so
    // that it does not look at the streets without accents (found from the first rows on, into
    // m_countAhead). m_aheadIfMany: the rows ahead are told only where it is.
    bool passFindsMany(int column, const LikePattern& pattern);
    void applyFilter(const Filter& filter);
    // The exact search's rows of `literal` (the pattern's, accents removed) into m_passing: where
    // the street holds it as typed or without its accents.
    void findExactRows(int column, const LikePattern& pattern, const std::string& literal,
                       const std::vector<uint32_t>* candidates, const std::function<void()>& meanwhile);
    void addFormsIfMissing();
    void startBuilder();
    void formsBuilt(quint64 ticket, std::shared_ptr<const StreetIndex> index);
    void showAllRows();
    void resetCurrentRow();
    // The rows the forgiving search added after the exact ones, put in their order the first time
    // one of them is asked for.
    void rankTheRest() const;

    std::optional<Filter> m_filter;
    bool m_filtered = false;
    bool m_open = false;

    RowStore m_store;
    // The forgiving search's index of m_store's column m_streetColumn, once made.
    int m_streetColumn = -1;
    std::shared_ptr<const StreetIndex> m_streetIndex;
    quint64 m_rowsSerial = 0;
    QString m_uf;       // whose rows m_store holds, and
    QByteArray m_build; // the build m_store came from, handed back with it for its keeping
    LoadedRows::IndexKeeper m_keepIndex; // where the index goes with the rows once made, if anywhere
    bool m_allPass = true;
    // The rows that pass, but for the last m_unranked, which the forgiving search has found and
    // ranks when first asked for (with room for them made).
    mutable std::vector<uint32_t> m_passing;
    mutable std::size_t m_unranked = 0;
    int m_current = -1;
    int m_rowsAhead = 0;
    static constexpr int kAheadFrom = 150000; // rows: fewer are all found within a frame or so
    int m_aheadFrom = kAheadFrom;
    std::vector<uint32_t> m_ahead;
    // While firstRowsFound is told: the rows that pass are m_ahead, and m_passing is the pass's
    // (being filled on its threads).
    bool m_tellingAhead = false;

    // The last applied filter, so that a filter that only narrows it tests just its rows.
    int m_lastColumn = -1;
    std::optional<LikePattern> m_lastPattern;
    bool m_lastForgiving = false;
    std::vector<uint32_t> m_previous; // the last result, while a narrowing filter tests it

    bool m_forgiving = false;
    std::size_t m_exactCount = 0; // the forgiving search's exact rows, first in m_passing
    // Whether the text typed hits a word at its start in `text`, or only inside words.
    static bool startsAWord(std::string_view text, std::string_view literal);
    // The same of a row's street, as written or without its accents.
    bool rowStartsAWord(uint32_t row, int column, std::string_view literal) const;
    static constexpr std::size_t kInsideFrom = 3; // letters typed from which the two are told apart
    static constexpr std::size_t kSplitUpTo = 5000; // ... and up to as many exact rows
    // The exact search's rows when told apart (m_lastSplit), and those it hits only inside words
    // that the forgiving search does not find, shown last.
    std::vector<uint32_t> m_exactAll;
    std::vector<uint8_t> m_startsAWord; // per row of m_exactAll while it is told apart
    // Rows told apart on a thread each, where there are at least as many per thread: their texts
    // are far apart, and each waits for memory.
    static constexpr std::size_t kSplitPerThread = 1024;
    int m_forgivingThreads = 0; // setForgivingThreads; 0: as many as they are worth
    bool m_aheadIfMany = false;
    std::vector<uint32_t> m_countAhead;
    mutable std::vector<uint32_t> m_pieces;
    bool m_lastSplit = false;
    // Whether the last exact rows counted those without accents; the lists that finds them in.
    bool m_lastFolded = false;
    std::vector<uint32_t> m_accented, m_merged;
    mutable ForgivingSearch m_search; // ranks when asked for

    // The forms of m_store being made on the builder's thread (0: none), from its buffers.
    int m_formsOnThreadFrom = 20000;
    quint64 m_formsTicket = 0;
    bool m_formsPending = false;
    int m_formsSource = -1;
    std::unique_ptr<StreetIndexBuilder> m_builder; // after m_store: waits for a build reading it
};

} // namespace addressdb
