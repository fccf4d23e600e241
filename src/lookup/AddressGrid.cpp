#include "lookup/AddressGrid.h"

#include "lookup/AddressGridModel.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include <optional>

namespace lookup {

namespace {

// Draws a cell: the selection's colour on the current row, the text in the grid's cell font cut
// with "..." where it does not fit, and the line on the cell's right edge. Drawn directly rather
// than through the style's item drawing, which lays out every cell's text afresh and took most of
// a keystroke's repaint. The texts as cut are kept for the next paints (a keystroke paints the
// rows it shows once or twice, and the next shows many of them again): cutting a text lays it out.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(AddressGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const QFont& font = m_grid->cellFont();
            const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
            if (painter->font() != font) painter->setFont(font);
            painter->setPen(
                option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              fitted(text, font, area.width()));
        }
        // The line on the right edge, one pixel wide: a fill costs less than a line's stroke.
        painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()),
                          option.palette.color(QPalette::Mid));
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = m_grid->cellFont();
        option->fontMetrics = QFontMetrics(option->font);
    }

private:
    // `text` as drawn in `width` pixels: whole, or cut with "...".
    const QString& fitted(const QString& text, const QFont& font, int width) const
    {
        if (!m_metrics || font != m_metricsFont) {
            m_metricsFont = font;
            m_metrics.emplace(font);
            m_fitted.clear();
        }
        if (m_fitted.size() > kFittedKept) m_fitted.clear();
        auto found = m_fitted.find(Fitting{width, text});
        if (found == m_fitted.end())
            found = m_fitted.insert(Fitting{width, text}, m_metrics->elidedText(text, Qt::ElideRight, width));
        return found.value();
    }

    static constexpr int kPadding = 3;
    static constexpr qsizetype kFittedKept = 4096; // a few screens of cells
    struct Fitting {
        int width;
        QString text;
        bool operator==(const Fitting& other) const { return width == other.width && text == other.text; }
    };
    friend size_t qHash(const Fitting& key, size_t seed) { return qHashMulti(seed, key.width, key.text); }

    AddressGrid* m_grid;
    mutable QFont m_metricsFont;
    mutable std::optional<QFontMetrics> m_metrics;
    mutable QHash<Fitting, QString> m_fitted;
};

// The grid's column titles. Qt's header measures every title again each time the grid lays itself
// out (every keystroke that changes the rows); its size is kept here until what it depends on
// changes: the titles, their font or style, the columns.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_size.reset(); });
    }

    QSize sizeHint() const override
    {
        if (!m_size) m_size = QHeaderView::sizeHint();
        return *m_size;
    }

    void setModel(QAbstractItemModel* model) override
    {
        disconnect(m_titles);
        m_size.reset();
        QHeaderView::setModel(model);
        if (model) m_titles = connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { m_size.reset(); });
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
        case QEvent::ContentsRectChange:
            m_size.reset();
            break;
        default:
            break;
        }
        return QHeaderView::event(event);
    }

private:
    mutable std::optional<QSize> m_size;
    QMetaObject::Connection m_titles;
};

// The grid's row header, hidden: where each row is and how tall. Qt's own, told that rows went
// or came, visits every row that stays to carry its hidden rows' sizes over (in Qt 6.4; this grid
// hides none): the most of a keystroke's time in a UF of 300,000 rows, each time the count of rows
// found changes. This one takes the model's count as it is instead, which costs only the rows that
// went or came. Nothing else differs: the grid's rows are never hidden, moved or sized one by one.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

    void setModel(QAbstractItemModel* model) override
    {
        for (const QMetaObject::Connection& c : m_counting)
            disconnect(c);
        m_counting.clear();
        QHeaderView::setModel(model);
        if (!model) return;
        disconnect(model, &QAbstractItemModel::rowsInserted, this, nullptr);
        disconnect(model, &QAbstractItemModel::rowsRemoved, this, nullptr);
        m_counting = {connect(model, &QAbstractItemModel::rowsInserted, this, &RowHeader::followCount),
                      connect(model, &QAbstractItemModel::rowsRemoved, this, &RowHeader::followCount)};
    }

private:
    void followCount(const QModelIndex& parent)
    {
        if (parent.isValid()) return;
        const int rows = model()->rowCount();
        const int had = count();
        if (rows == had) return;
        if (rows <= 0)
            initializeSections(); // none: cleared at once
        else if (rows > had)
            initializeSections(had, rows - 1);
        else
            initializeSections(0, rows - 1); // the rows past the last go
    }

    std::vector<QMetaObject::Connection> m_counting;
};

} // namespace

AddressGrid::AddressGrid(QWidget* parent) : QTableView(parent), m_cellFont(font())
{
    setVerticalHeader(new RowHeader(this));
    // The view's own answer to a new count of rows lays the grid out again and repaints the whole
    // rows area; only the scroll bar and the rows that came or went on screen change.
    disconnect(verticalHeader(), &QHeaderView::sectionCountChanged, this, nullptr);
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &AddressGrid::rowsCounted);
    setHorizontalHeader(new TitleHeader(this));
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

void AddressGrid::setModel(QAbstractItemModel* model)
{
    disconnect(m_foundConnection);
    disconnect(m_firstRowsConnection);
    for (const QMetaObject::Connection& c : m_changeConnections)
        disconnect(c);
    m_changeConnections.clear();
    m_modelChanging = false;
    // Connected before the view's and its selection's own handlers, which move the current row
    // off rows that go.
    if (model) {
        const auto starts = [this] { m_modelChanging = true; };
        const auto ends = [this] { m_modelChanging = false; };
        m_changeConnections = {
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, starts),
            connect(model, &QAbstractItemModel::rowsRemoved, this, ends),
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, starts),
            connect(model, &QAbstractItemModel::modelReset, this, ends),
        };
    }
    QTableView::setModel(model);
    // New search results show from their first row, wherever the last ones were scrolled to.
    if (auto* rows = qobject_cast<AddressGridModel*>(model)) {
        m_foundConnection = connect(rows, &AddressGridModel::foundChanged, this, [this] { scrollToTop(); });
        m_firstRowsConnection = connect(rows, &AddressGridModel::firstRowsShown, this, [this] { scrollToTop(); });
    }
}

void AddressGrid::rowsCounted(int before, int now)
{
    updateGeometries();
    // From the top of the first row that came or went to the viewport's end.
    const int first = std::min(before, now);
    int top = 0;
    if (first < now)
        top = rowViewportPosition(first);
    else if (now > 0)
        top = rowViewportPosition(now - 1) + rowHeight(now - 1);
    const QRect area = viewport()->rect();
    if (top < area.bottom()) viewport()->update(area.adjusted(0, std::max(0, top), 0, 0));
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

void AddressGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_modelChanging && !m_following && current.isValid() && current.row() != previous.row())
        Q_EMIT rowPicked(current.row());
}

void AddressGrid::followRow(int row)
{
    const QModelIndex current = currentIndex();
    if (!model() || current.row() == row) return;
    m_following = true;
    setCurrentIndex(model()->index(row, current.isValid() ? current.column() : 0, rootIndex()));
    m_following = false;
}

QModelIndex AddressGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Home and End go to the first and the last row, keeping the column.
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
