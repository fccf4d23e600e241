#include "lookup/AddressGridModel.h"

#include "addressdb/rows/FilteredRows.h"

#include <algorithm>
#include <utility>

namespace lookup {

// The window's own words, as its captions: the same in every language, not translated.
const std::array<const char*, AddressGridModel::kColumnCount> AddressGridModel::kColumns = {
    "CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"};

AddressGridModel::AddressGridModel(addressdb::FilteredRows& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    resolveColumns();
    m_shown = m_rows.recordCount();
    m_serial = m_rows.rowsSerial();
    connect(&m_rows, &addressdb::FilteredRows::rowsChanged, this, &AddressGridModel::rowsChanged);
    connect(&m_rows, &addressdb::FilteredRows::firstRowsFound, this, &AddressGridModel::firstRowsFound);
}

void AddressGridModel::firstRowsFound()
{
    const int count = m_rows.recordCount();
    if (m_rows.rowsSerial() != m_serial) {
        // The first rows of rows shown anew: the view starts again, told of every row they have
        // (the rest's count follows at once, and rows go at the end, which costs the view less
        // than rows that come).
        reset(std::max(count, m_rows.store().rowCount()));
    } else if (count > m_shown) {
        // The rows the view knows of stay (the rest's count follows at once): rows are only added,
        // so that the view has room for these, and the rows past them read as empty meanwhile.
        beginInsertRows({}, m_shown, count - 1);
        m_shown = count;
        endInsertRows();
    }
    if (count > 0) Q_EMIT dataChanged(index(0, 0), index(count - 1, kColumnCount - 1), {Qt::DisplayRole});
    // They are the first rows of the search's end: when it comes, only the rows past them change.
    m_aheadShown = count;
    Q_EMIT firstRowsShown();
}

void AddressGridModel::resolveColumns()
{
    for (int i = 0; i < kColumnCount; ++i)
        m_storeColumns[i] = m_rows.store().columnIndex(kColumns[i]);
}

void AddressGridModel::reset(int count)
{
    resolveColumns();
    m_serial = m_rows.rowsSerial();
    // A reset that lowers the row count makes the row header visit every old row (Qt 6's
    // QHeaderView rebuilds its hidden-section map); to none first, it clears at once.
    if (m_shown > 0) {
        beginResetModel();
        m_shown = 0;
        endResetModel();
    }
    beginResetModel();
    m_shown = count;
    endResetModel();
}

void AddressGridModel::rowsChanged()
{
    const int count = m_rows.recordCount();
    const std::array<int, kColumnCount> before = m_storeColumns;
    resolveColumns();
    // Rows closed or shown anew (the view starts again from their first row), or rows with other
    // columns: the cases that need a reset.
    const bool whole = !m_rows.isOpen() || m_rows.rowsSerial() != m_serial || m_storeColumns != before;
    const int ahead = std::exchange(m_aheadShown, 0);

    if (whole) {
        reset(count);
    } else {
        // The same rows: rows went or came at the end, and those before show other rows now.
        if (count < m_shown) {
            beginRemoveRows({}, count, m_shown - 1);
            m_shown = count;
            endRemoveRows();
        } else if (count > m_shown) {
            beginInsertRows({}, m_shown, count - 1);
            m_shown = count;
            endInsertRows();
        }
        // The first rows shown ahead are painted already (a change of rows on screen repaints them).
        const int from = std::min(ahead, count);
        if (from < count) Q_EMIT dataChanged(index(from, 0), index(count - 1, kColumnCount - 1), {Qt::DisplayRole});
    }
    Q_EMIT foundChanged(found());
}

int AddressGridModel::found() const
{
    return m_rows.isOpen() ? m_rows.recordCount() : -1;
}

int AddressGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int AddressGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant AddressGridModel::data(const QModelIndex& index, int role) const
{
    // Between the rows' change and the view being told of it, the view may ask for a row that
    // has gone. A street's whole text is its tooltip: a cell cuts a long one short, its stretch
    // with it.
    const bool tip = role == Qt::ToolTipRole && index.column() == 1;
    if ((role != Qt::DisplayRole && !tip) || !index.isValid() || index.row() >= m_rows.recordCount())
        return {};
    const int column = m_storeColumns[index.column()];
    if (column < 0) return {};
    const int row = m_rows.storeRow(index.row());
    const auto& store = m_rows.store();
    if (store.isNull(row, column)) return {};
    const std::string_view text = store.text(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant AddressGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromLatin1(kColumns[section]);
    return {};
}

Qt::ItemFlags AddressGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace lookup
