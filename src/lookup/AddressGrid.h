#pragma once

#include <QTableView>

#include <vector>

namespace lookup {

// The result grid: read-only, one whole row current and selected, vertical lines between the
// columns only, titles that look pressed when clicked but never sort, and the selection still
// shown when another control has the focus. Drawn in the classic style whatever the desktop's.
// Up/Down, Page Up/Down, Home/End and the mouse move the current row; Tab leaves the grid.
// New search results show from their first row (the number found is FoundCount's to show).
// `rowPicked` tells the moves of the current row that someone made (keys, mouse, a caller), not
// the ones the view makes by itself while the model removes or resets rows under it, nor those
// of followRow.
class AddressGrid : public QTableView {
    Q_OBJECT
public:
    explicit AddressGrid(QWidget* parent = nullptr);

    // Shows the rows of `model`; an AddressGridModel also tells the grid when it found new rows.
    void setModel(QAbstractItemModel* model) override;

    // Cells use this font; the grid's own font sets the row height.
    void setCellFont(const QFont& font);
    const QFont& cellFont() const { return m_cellFont; }

    // Rows are as tall as the grid's own font needs, set once for every row.
    void updateRowHeight();

    // Makes `row` current, in the current column, as the rows it shows say it is: the grid follows
    // them, and tells nobody.
    void followRow(int row);

    // Typing in the grid does not jump to a matching row: the search boxes are for that.
    void keyboardSearch(const QString&) override {}

Q_SIGNALS:
    void rowPicked(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;

private:
    void rowsCounted(int before, int now); // the grid's rows went from `before` to `now`

    QFont m_cellFont;
    QMetaObject::Connection m_foundConnection, m_firstRowsConnection;
    std::vector<QMetaObject::Connection> m_changeConnections;
    bool m_modelChanging = false; // the model removes or resets rows
    bool m_following = false;     // in followRow
};

} // namespace lookup
