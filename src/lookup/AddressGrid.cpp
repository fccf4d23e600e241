#include "AddressGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>

namespace lookup {

namespace {

// Draws a cell as usual in the grid's cell font, then the line on its right edge.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(AddressGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = m_grid->cellFont();
        option->fontMetrics = QFontMetrics(option->font);
    }

private:
    AddressGrid* m_grid;
};

} // namespace

AddressGrid::AddressGrid(QWidget* parent) : QTableView(parent), m_cellFont(font())
{
    // The classic look on every desktop; the style belongs to the grid.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        setStyle(classic);
        horizontalHeader()->setStyle(classic);
    }
    setItemDelegate(new CellDelegate(this));
    setShowGrid(false); // the delegate draws the vertical lines; rows have none between them
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);

    // No row indicator column; every row the same height, so the view never measures rows.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true); // pressed look only: nothing is connected
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    updateRowHeight();

    // The current row stays highlighted when another control has the focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

void AddressGrid::setCellFont(const QFont& font)
{
    m_cellFont = font;
    viewport()->update();
}

void AddressGrid::updateRowHeight()
{
    const int height = std::max(QFontMetrics(font()).height(), QFontMetrics(m_cellFont).height()) + 3;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

QModelIndex AddressGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and the last row, keeping the column.
    const QModelIndex current = currentIndex();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && rows > 0) {
        const int column = current.isValid() ? current.column() : 0;
        return model()->index(cursorAction == MoveHome ? 0 : rows - 1, column, rootIndex());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void AddressGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateRowHeight();
}

} // namespace lookup
