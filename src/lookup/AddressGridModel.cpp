#include "AddressGridModel.h"

#include "FilteredRows.h"

#include <algorithm>

namespace lookup {

const std::array<const char*, AddressGridModel::kColumnCount> AddressGridModel::kColumns = {
    "CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"};

AddressGridModel::AddressGridModel(addressdb::FilteredRows& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
    resolveColumns();
    // A new set of rows is two resets: to no rows, then to the new ones. A table view's row header
    // handles a reset that lowers the row count by visiting every old row (Qt 6's QHeaderView
    // rebuilds its hidden-section map), some 3 ms for a UF of 300,000 rows per keystroke; dropping
    // to none clears it at once, and growing from none only fills its section list.
    connect(&m_rows, &addressdb::FilteredRows::rowsAboutToChange, this, [this] { beginResetModel(); });
    connect(&m_rows, &addressdb::FilteredRows::rowsChanged, this, [this] {
        m_empty = true;
        endResetModel();
        beginResetModel();
        m_empty = false;
        m_given = std::min(m_rows.recordCount(), kFirstRows);
        resolveColumns();
        endResetModel();
    });
}

void AddressGridModel::resolveColumns()
{
    for (int i = 0; i < kColumnCount; ++i)
        m_storeColumns[i] = m_rows.store().columnIndex(kColumns[i]);
}

int AddressGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_empty ? 0 : std::min(m_given, m_rows.recordCount());
}

bool AddressGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_empty && m_given < m_rows.recordCount();
}

void AddressGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    // Twice as many each time: End on a UF's rows is a dozen steps, not a thousand.
    fetchUpTo(m_given + std::max(kFirstRows, m_given) - 1);
}

void AddressGridModel::fetchUpTo(int row)
{
    const int total = m_rows.recordCount();
    const int wanted = row < 0 ? total : std::min(total, row + 1);
    if (m_empty || wanted <= m_given) return;
    beginInsertRows({}, m_given, wanted - 1);
    m_given = wanted;
    endInsertRows();
}

int AddressGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant AddressGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || m_empty || index.row() >= m_rows.recordCount())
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
