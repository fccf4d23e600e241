#include "addressdb/rows/FilteredRows.h"

#include "addressdb/rows/AddressSql.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/ParallelScan.h"
#include "addressdb/rows/StreetIndex.h"
#include "addressdb/rows/StreetWords.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace addressdb {

namespace {
DatabaseError fieldNotFound(const std::string& column)
{
    return DatabaseError(QCoreApplication::translate("FilteredRows", "Field '%1' not found")
                             .arg(QString::fromStdString(column))
                             .toStdString());
}
} // namespace

FilteredRows::FilteredRows(QObject* parent) : QObject(parent) {}

FilteredRows::~FilteredRows() = default;

int FilteredRows::recordCount() const
{
    if (!m_open) return 0;
    if (m_tellingAhead) return static_cast<int>(m_ahead.size());
    return m_allPass ? m_store.rowCount() : static_cast<int>(m_passing.size() + m_unranked);
}

RowStore FilteredRows::setRows(LoadedRows rows)
{
    RowStore previous = std::move(close().rows);
    showRows(std::move(rows));
    refilter();
    Q_EMIT loaded();
    return previous;
}

LoadedRows FilteredRows::setRows(LoadedRows rows, const QString& column, const QString& pattern)
{
    LoadedRows previous = takeRows();
    showRows(std::move(rows));
    m_filtered = true;
    Filter filter{column.toStdString(), pattern.toStdString()};
    const bool known = m_store.columnIndex(filter.column) >= 0;
    if (known) m_filter = std::move(filter);
    refilter(); // every row when the column is unknown
    Q_EMIT loaded();
    if (!known) throw fieldNotFound(filter.column);
    return previous;
}

void FilteredRows::showRows(LoadedRows rows)
{
    m_store = std::move(rows.rows);
    m_uf = std::move(rows.uf);
    m_streetColumn = rows.streetColumn;
    m_streetIndex = std::move(rows.streetIndex);
    m_build = std::move(rows.build);
    m_keepIndex = std::move(rows.keepIndex);
    ++m_rowsSerial;
    if (m_forgiving) addFormsIfMissing(); // normally made already, off this thread
    m_open = true;
    m_lastPattern.reset();
}

LoadedRows FilteredRows::close()
{
    if (!m_open) return {};
    LoadedRows previous = takeRows();
    Q_EMIT rowsChanged();
    resetCurrentRow();
    return previous;
}

LoadedRows FilteredRows::takeRows()
{
    if (!m_open) return {};
    m_open = false;
    LoadedRows previous(std::move(m_store));
    previous.uf = m_uf;
    previous.streetColumn = std::exchange(m_streetColumn, -1);
    previous.streetIndex = std::move(m_streetIndex);
    previous.build = std::exchange(m_build, QByteArray());
    m_store = RowStore();
    m_streetIndex.reset();
    m_keepIndex = {};
    if (m_formsPending) {
        // Its forms are still being made from its buffers: freed once they are, not refilled.
        m_formsPending = false;
        m_builder->release(std::move(previous.rows));
        previous = LoadedRows();
        previous.uf = m_uf; // handed back all the same, for whoever kept account of them
    }
    m_uf.clear();
    m_search.clear();
    showAllRows();
    return previous;
}

void FilteredRows::setFilter(const QString& column, const QString& pattern)
{
    Filter filter{column.toStdString(), pattern.toStdString()};
    // Checked before the old filter is replaced, so a throw leaves that one in force.
    if (m_open && m_store.columnIndex(filter.column) < 0) throw fieldNotFound(filter.column);
    m_filter = std::move(filter);
    if (m_open && m_filtered) refilter();
}

QString FilteredRows::filter() const
{
    if (!m_filter) return {};
    return QString::fromStdString("(" + m_filter->column + " like " + quotedSql(m_filter->pattern) + ")");
}

void FilteredRows::setFiltered(bool on)
{
    if (on == m_filtered) return;
    m_filtered = on;
    if (!m_open) return;
    try {
        refilter();
    } catch (...) {
        // refilter has already gone back to showing every row, so the flag must say the same.
        m_filtered = false;
        throw;
    }
}

void FilteredRows::refilter()
{
    try {
        if (m_filtered && m_filter)
            applyFilter(*m_filter);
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

void FilteredRows::applyFilter(const Filter& filter)
{
    const int column = m_store.columnIndex(filter.column);
    if (column < 0) throw fieldNotFound(filter.column);
    LikePattern pattern(filter.pattern);
    const bool forgiving = m_forgiving && column == m_streetColumn && m_streetIndex &&
                           pattern.isSubstring() && !pattern.literal().empty();

    // A pattern that only narrows the last one need test only the rows that passed it (in the
    // forgiving search, those the exact search passed).
    const bool narrowing = !m_allPass && column == m_lastColumn && m_lastPattern &&
                           pattern.narrows(*m_lastPattern) && forgiving == m_lastForgiving;
    m_unranked = 0;
    const std::vector<uint32_t>* const candidates = narrowing ? &m_passing : nullptr;
    // The first rows are shown while the pass over the whole column goes on, on threads of its own.
    std::function<void()> tellAhead;
    if ((!candidates || candidates->size() * 8 > static_cast<std::size_t>(m_store.rowCount())) &&
        findRowsAhead(column, pattern, forgiving))
        tellAhead = [this, column, &pattern] {
            if (!m_aheadIfMany || passFindsMany(column, pattern)) tellRowsAhead();
        };
    if (!forgiving) {
        // The last result stays for the search to test; its memory is used again for the new one.
        std::swap(m_previous, m_passing);
        matchingRows(m_store, column, pattern, narrowing ? &m_previous : nullptr, m_passing, 0, tellAhead);
        m_pieces.clear();
        m_lastSplit = false;
    } else {
        // The exact search's rows first, in database order, those whose text starts a word; then
        // the others the words find, ranked, those the text hits inside words among them; then
        // any of those the words do not find. The last result's exact rows are the ones a
        // narrowing pattern tests.
        // The two large lists take turns, so that neither is made afresh (its pages cost more
        // than the search); the exact rows when told apart are few.
        std::swap(m_previous, m_passing);
        if (narrowing) {
            if (m_lastSplit)
                m_previous.assign(m_exactAll.begin(), m_exactAll.end());
            else
                m_previous.resize(m_exactCount);
        }
        // Exact but for accents: JOAO is as exact as JOÃO.
        const std::string literal = foldAccents(pattern.literal());
        findExactRows(column, pattern, literal, narrowing ? &m_previous : nullptr, tellAhead);
        m_pieces.clear();
        // A letter or two hit inside words too often to be told apart; so many rows that the first
        // screens are the same either way are not worth the time.
        const bool split = literal.size() >= kInsideFrom && m_passing.size() <= kSplitUpTo;
        if (split) {
            m_exactAll.assign(m_passing.begin(), m_passing.end());
            const std::size_t count = m_exactAll.size();
            m_startsAWord.resize(count);
            // Each row's text is asked for ahead (where it ends, then the text), so that the waits
            // for memory overlap.
            const uint32_t* const ends = m_store.columnEnds(column).data();
            const char* const bytes = m_store.columnBytes(column).data();
            const auto tell = [&](int, std::size_t first, std::size_t end) {
                constexpr std::size_t kEndsAhead = 16, kTextAhead = 8;
                for (std::size_t i = first; i < end; ++i) {
                    if (i + kEndsAhead < end) __builtin_prefetch(ends + m_exactAll[i + kEndsAhead]);
                    if (i + kTextAhead < end) __builtin_prefetch(bytes + ends[m_exactAll[i + kTextAhead]]);
                    m_startsAWord[i] = rowStartsAWord(m_exactAll[i], column, literal);
                }
            };
            const std::size_t wanted = m_forgivingThreads > 0 ? static_cast<std::size_t>(m_forgivingThreads)
                                                              : count / kSplitPerThread;
            runInParts(
                count,
                static_cast<int>(std::clamp<std::size_t>(wanted, 1, static_cast<std::size_t>(scanCores()))),
                tell);
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (m_startsAWord[i])
                    m_passing[kept++] = m_exactAll[i];
                else
                    m_pieces.push_back(m_exactAll[i]);
            }
            m_passing.resize(kept);
        }
        m_lastSplit = split;
        m_exactCount = m_passing.size();
        const std::size_t more = m_search.run(m_streetIndex, literal, m_passing);
        if (m_search.ranksExactRows()) {
            // A house number typed: the text is not what is stored, and the exact rows the words
            // find take their rank with the others; the rest come last. The next text narrows all
            // of them.
            if (!split) m_exactAll.assign(m_passing.begin(), m_passing.end());
            m_pieces.assign(m_exactAll.begin(), m_exactAll.end());
            m_passing.clear();
            m_exactCount = 0;
            m_lastSplit = true;
        }
        std::size_t last = 0;
        for (const uint32_t row : m_pieces)
            if (!m_search.found(row)) m_pieces[last++] = row;
        m_pieces.resize(last);
        m_passing.reserve(m_exactCount + more + last);
        m_unranked = more + last;
    }
    m_allPass = false;
    m_lastColumn = column;
    m_lastPattern = std::move(pattern);
    m_lastForgiving = forgiving;
}

bool FilteredRows::findRowsAhead(int column, const LikePattern& pattern, bool forgiving)
{
    m_aheadIfMany = false;
    // Looked for among the first rows only: where few rows pass, the pass over the whole column
    // is not much longer than this one would be. Fewer rows in all are searched in less time than
    // an early paint takes.
    if (m_rowsAhead <= 0 || m_store.rowCount() < m_aheadFrom) return false;
    const auto count = static_cast<std::size_t>(m_rowsAhead);
    if (!forgiving)
        return firstMatchingRows(m_store, column, pattern, count, m_store.rowCount() / 8, m_ahead);
    // The forgiving search's exact rows are those of the text without accents (findExactRows); a
    // house number read ranks them with the others, so that the first are not known yet.
    const std::string literal = foldAccents(pattern.literal());
    if (ForgivingSearch::mayReadHouseNumber(literal)) return false;
    const bool typedAccents = literal != pattern.literal();
    if (!firstMatchingRows(m_store, column, typedAccents ? LikePattern("%" + literal + "%") : pattern, count,
                           m_store.rowCount() / 8, m_ahead))
        return false;
    // A street written with accents that holds the text only without them, before the last of
    // these, is among the first rows of the end where the pass looks at the streets without
    // accents: always for a text typed with accents (it is taken in here), else only where the
    // pass finds fewer rows than kSplitUpTo (findExactRows). Then they are told only once the
    // rows found so far are as many (passFindsMany), while the pass goes on.
    if (!m_streetIndex->accentRows().empty() && m_streetIndex->mayFindWithoutAccents(literal)) {
        const uint32_t last = m_ahead.back();
        m_merged.clear();
        for (const uint32_t row : m_streetIndex->accentRows()) {
            if (row >= last) break;
            if (m_streetIndex->withoutAccents(row).find(literal) == std::string_view::npos ||
                std::binary_search(m_ahead.begin(), m_ahead.end(), row))
                continue;
            if (!typedAccents) {
                m_aheadIfMany = true;
                break;
            }
            m_merged.push_back(row);
        }
        if (!m_merged.empty()) {
            const std::size_t found = m_ahead.size();
            m_ahead.insert(m_ahead.end(), m_merged.begin(), m_merged.end());
            std::inplace_merge(m_ahead.begin(), m_ahead.begin() + static_cast<std::ptrdiff_t>(found), m_ahead.end());
            m_ahead.resize(count);
        }
    }
    // The forgiving search puts the rows whose text only holds the typed text inside a word last.
    return literal.size() < kInsideFrom || std::all_of(m_ahead.begin(), m_ahead.end(), [&](uint32_t row) {
               return rowStartsAWord(row, column, literal);
           });
}

bool FilteredRows::passFindsMany(int column, const LikePattern& pattern)
{
    // The rows that pass the text as written, from the first on, until there are as many: the pass
    // finds those and any others (a narrowing pattern's candidates hold all of them). Looked for
    // among the first quarter of the rows only (of many rows), at a quarter of the pass's cost on
    // one thread.
    const int within = std::max(m_store.rowCount() / 4, static_cast<int>(4 * kSplitUpTo));
    return firstMatchingRows(m_store, column, pattern, kSplitUpTo, within, m_countAhead);
}

bool FilteredRows::rowStartsAWord(uint32_t row, int column, std::string_view literal) const
{
    // A street written with accents is looked at without them too, where the text as written does
    // not tell (a word started as written is one without accents).
    if (startsAWord(m_store.text(static_cast<int>(row), column), literal)) return true;
    if (!m_streetIndex) return false;
    const std::string_view plain = m_streetIndex->withoutAccents(row);
    return !plain.empty() && startsAWord(plain, literal);
}

void FilteredRows::tellRowsAhead()
{
    // They are the rows that pass while the signal is told; the last result is kept meanwhile (a
    // narrowing filter tests it), and the pass fills the rows of its end.
    m_tellingAhead = true;
    try {
        Q_EMIT firstRowsFound();
    } catch (...) {
        m_tellingAhead = false;
        throw;
    }
    m_tellingAhead = false;
}

void FilteredRows::findExactRows(int column, const LikePattern& pattern, const std::string& literal,
                                 const std::vector<uint32_t>* candidates, const std::function<void()>& meanwhile)
{
    const bool typedAccents = literal != pattern.literal();
    matchingRows(m_store, column, typedAccents ? LikePattern("%" + literal + "%") : pattern, candidates, m_passing,
                 0, meanwhile);
    // The streets written with accents, without them: where the rows found are so many that the
    // first screens are theirs either way, not worth the time (but for a text typed with accents,
    // which their own spelling must find).
    const bool fold = m_streetIndex && !m_streetIndex->accentRows().empty() &&
                      (typedAccents || m_passing.size() < kSplitUpTo);
    // None of its windows is one around a letter that lost its accent: the rows found as typed are
    // all there are.
    if (fold && m_streetIndex->mayFindWithoutAccents(literal)) {
        // Those the last text found, when it looked there too, but the ones found already.
        const std::vector<uint32_t>* others = nullptr;
        if (candidates && m_lastFolded) {
            m_merged.clear();
            std::set_difference(candidates->begin(), candidates->end(), m_passing.begin(), m_passing.end(),
                                std::back_inserter(m_merged));
            others = &m_merged;
        }
        m_streetIndex->rowsWithoutAccentsContaining(literal, others, m_accented);
        if (!m_accented.empty()) {
            m_merged.clear();
            m_merged.reserve(m_passing.size() + m_accented.size());
            std::set_union(m_passing.begin(), m_passing.end(), m_accented.begin(), m_accented.end(),
                           std::back_inserter(m_merged));
            // Copied back: the list keeps its memory, which the next filters reuse.
            m_passing.assign(m_merged.begin(), m_merged.end());
        }
    }
    m_lastFolded = fold;
}

void FilteredRows::setForgiving(bool on)
{
    if (on == m_forgiving) return;
    m_forgiving = on;
    // Its thread is started now, not while the first rows wait to be shown.
    if (on) startBuilder();
    if (on && m_open) addFormsIfMissing();
    m_lastPattern.reset();
    if (m_open && m_filtered) refilter();
}

void FilteredRows::addFormsIfMissing()
{
    const int street = m_store.columnIndex("LOGRADOURO");
    if (street < 0 || m_streetIndex || m_formsPending) return;
    if (m_store.rowCount() < m_formsOnThreadFrom) {
        // A few milliseconds.
        m_streetIndex = std::make_shared<const StreetIndex>(StreetIndex::addressColumnsOf(m_store, street));
        m_streetColumn = street;
        return;
    }
    startBuilder();
    m_formsPending = true;
    m_formsSource = street;
    StreetIndexBuilder::Then then;
    if (m_keepIndex)
        then = [keep = std::move(m_keepIndex), columns = m_store.columnViews(), rows = m_store.rowCount(),
                street](const StreetIndex& index) { keep(columns, rows, street, index); };
    m_builder->build(++m_formsTicket, StreetIndex::addressColumnsOf(m_store, street), std::move(then));
}

void FilteredRows::startBuilder()
{
    if (m_builder) return;
    m_builder = std::make_unique<StreetIndexBuilder>();
    connect(m_builder.get(), &StreetIndexBuilder::built, this, &FilteredRows::formsBuilt);
}

void FilteredRows::formsBuilt(quint64 ticket, std::shared_ptr<const StreetIndex> index)
{
    if (!m_formsPending || ticket != m_formsTicket) return; // of rows no longer shown
    m_formsPending = false;
    if (!index) return; // no memory for them: the exact search goes on alone
    m_streetColumn = m_formsSource;
    m_streetIndex = std::move(index);
    if (m_forgiving && m_filtered && m_filter) {
        // The exact rows stay first, in their places: the current row stays where it is.
        try {
            m_lastPattern.reset();
            applyFilter(*m_filter);
        } catch (...) {
            // No memory to search with them: the exact search goes on alone.
            m_streetIndex.reset();
            m_lastPattern.reset();
            try {
                applyFilter(*m_filter);
            } catch (...) {
                showAllRows();
            }
        }
        Q_EMIT rowsChanged();
        if (m_current < 0 || m_current >= recordCount()) resetCurrentRow();
    }
    Q_EMIT searchReady();
}

void FilteredRows::showAllRows()
{
    m_allPass = true;
    m_passing.clear(); // its memory is kept for the next filter
    m_unranked = 0;
    m_pieces.clear();
    m_lastSplit = false;
    m_lastPattern.reset();
}

void FilteredRows::rankTheRest() const
{
    if (m_unranked == 0) return;
    m_unranked = 0;
    m_search.rankInto(m_passing);
    m_passing.insert(m_passing.end(), m_pieces.begin(), m_pieces.end()); // room made
}

bool FilteredRows::startsAWord(std::string_view text, std::string_view literal)
{
    // Any byte of a multi-byte UTF-8 letter counts as a letter.
    const auto inWord = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80 || u == '\'';
    };
    if (literal.empty() || !inWord(literal.front()) || text.starts_with(literal)) return true; // the most
    if (text.size() <= literal.size()) return false;
    const char* const end = text.data() + text.size();
    for (const char* hit = findSubstring(text.data() + 1, end, literal); hit; hit = findSubstring(hit + 1, end, literal)) {
        const auto at = static_cast<std::size_t>(hit - text.data());
        if (inWord(text[at - 1])) continue;
        // In the name: not in its stretch or side, nor in a note in brackets after it.
        const std::string_view before = text.substr(0, at);
        return before.find(" - ") == std::string_view::npos && before.find(" (") == std::string_view::npos;
    }
    return false;
}

void FilteredRows::resetCurrentRow()
{
    m_current = recordCount() > 0 ? 0 : -1; // told by rowsChanged, emitted before
}

void FilteredRows::setCurrentRow(int passingRow)
{
    if (passingRow < 0 || passingRow >= recordCount() || passingRow == m_current) return;
    m_current = passingRow;
    Q_EMIT currentRowChanged(m_current);
}

std::optional<QString> FilteredRows::fieldValue(const QString& column) const
{
    if (!m_open) throw DatabaseError("There are no rows to read");
    const int index = m_store.columnIndex(column.toStdString());
    // An unknown column throws even when no row passes.
    if (index < 0) throw fieldNotFound(column.toStdString());
    if (m_current < 0) return std::nullopt;
    const int row = storeRow(m_current);
    if (m_store.isNull(row, index)) return std::nullopt;
    const std::string_view text = m_store.text(row, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::size_t FilteredRows::memoryBytes() const
{
    return m_store.memoryBytes() + (m_streetIndex ? m_streetIndex->memoryBytes() : 0);
}

} // namespace addressdb
