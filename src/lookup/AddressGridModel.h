#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <array>

namespace addressdb {
class FilteredRows;
}

namespace lookup {

// The grid's data source: the rows that pass the search, shown as the five address
// columns whatever else was fetched. Cells are read from the row store when the
// view asks for them.
//
// The view is told of every passing row at once, so its scroll bar has the real length. A new
// filter is not a model reset: a table view's row header rebuilds an entry for every row at a
// reset (about 1 ms for a UF's 300,000 rows). It is told instead that rows went or came at the
// end and that the rows before changed, which costs the header only the difference.
class AddressGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 5;
    static const std::array<const char*, kColumnCount> kColumns; // CEP, LOGRADOURO, BAIRRO, CIDADE, UF

    explicit AddressGridModel(addressdb::FilteredRows& rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The rows the search found; -1 while there are no rows to search (no UF loaded).
    int found() const;

Q_SIGNALS:
    void foundChanged(int found);
    // The first rows of a search are shown ahead of the rest (FilteredRows::firstRowsFound); the
    // count follows with foundChanged.
    void firstRowsShown();

private:
    void rowsChanged();
    void firstRowsFound();
    void resolveColumns();
    void reset(int count); // the view told of `count` rows anew

    addressdb::FilteredRows& m_rows;
    std::array<int, kColumnCount> m_storeColumns{}; // -1 where the rows lack the column
    int m_shown = 0;                                // the rows the view has been told of
    quint64 m_serial = 0;                           // of the rows the view was last reset to
    int m_aheadShown = 0;                           // the first rows shown ahead of this search's end
};

} // namespace lookup
