#pragma once

#include <QTableView>

class QLabel;

namespace lookup {

// The result grid: read-only, one whole row current and selected, vertical lines between the
// columns only, titles that look pressed when clicked but never sort, and the selection still
// shown when another control has the focus. Drawn in the classic style whatever the desktop's.
// Up/Down, Page Up/Down, Home/End and the mouse move the current row; Tab leaves the grid.
// The number of rows the search found shows in the bottom right corner of the rows.
class AddressGrid : public QTableView {
    Q_OBJECT
public:
    explicit AddressGrid(QWidget* parent = nullptr);

    // Shows the rows of `model`; an AddressGridModel also tells the grid how many rows it found.
    void setModel(QAbstractItemModel* model) override;

    // "300.850 endereços"; hidden for -1 (no rows to search).
    void showFound(int found);
    // The text showing the number of rows found.
    QLabel* foundLabel() const { return m_found; }

    // Cells use this font; the grid's own font sets the row height.
    void setCellFont(const QFont& font);
    const QFont& cellFont() const { return m_cellFont; }

    // Rows are as tall as the grid's own font needs, set once for every row.
    void updateRowHeight();

    // Typing in the grid does not jump to a matching row: the search boxes are for that.
    void keyboardSearch(const QString&) override {}

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void placeFound();

    QFont m_cellFont;
    QLabel* m_found = nullptr;
    QMetaObject::Connection m_foundConnection;
};

} // namespace lookup
