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
// view asks for them; a new filter is one model reset.
//
// The view is given the passing rows as it scrolls to them (Qt's fetch-more): the first few hundred
// at a reset, more as it nears the last one given, all of them for End. A table view does some work
// for every row it is told of (its row header keeps an entry per row), which with every passing
// row of a UF was most of a keystroke.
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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Gives the view every passing row up to `row` (all of them for -1).
    void fetchUpTo(int row);

    static constexpr int kFirstRows = 256;

private:
    void resolveColumns();

    addressdb::FilteredRows& m_rows;
    std::array<int, kColumnCount> m_storeColumns{}; // -1 where the rows lack the column
    bool m_empty = false;                           // between the two resets of a new row set
    int m_given = 0;                                // the passing rows the view has been told of
};

} // namespace lookup
