// The result grid over a UF's worth of rows: the scroll bar has the real length from the first
// paint, every row is reached by the keys and the scroll bar, the thumb never jumps back, and the
// number of rows found is counted. No database: the rows are made in memory.

#include "addressdb/rows/FilteredRows.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/FoundCount.h"
#include "support/MemoryRows.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QtTest>

using addressdb::FilteredRows;
using lookup::AddressGrid;
using lookup::AddressGridModel;

namespace {

// `count` rows in CEP order, as a fetch of one UF stores them; one street in three is a "RUA".
addressdb::RowStore generatedUf(int count)
{
    static const char* const kinds[] = {"RUA", "AVENIDA", "TRAVESSA"};
    static const char* const names[] = {"DAS FLORES", "SÃO JOÃO", "PAULISTA", "MARIA ANTÔNIA",
                                        "DA CONSOLAÇÃO"};
    addressdb::RowStore store(
        std::vector<std::string>(dbbuild::kColumnNames.begin(), dbbuild::kColumnNames.end()));
    store.reserveRows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        store.appendCell(0, std::to_string(10000000 + i));
        store.appendCell(1,
                         std::string(kinds[i % 3]) + " " + names[(i / 3) % 5] + " " + std::to_string(i / 15));
        store.appendCell(2, "BAIRRO " + std::to_string(i % 97));
        store.appendCell(3, i % 2 ? "SÃO PAULO" : "CAMPINAS");
        store.appendCell(4, "SP");
        store.endRow();
    }
    return store;
}

// A grid the size of the window's, showing `rows`, and the count of them.
struct Grid {
    explicit Grid(FilteredRows& rows) : model(rows)
    {
        view.setModel(&model);
        count.follow(&model);
        view.resize(785, 170);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QScrollBar* bar() const { return view.verticalScrollBar(); }
    // The last passing row is on screen, whole.
    bool lastRowShown() const
    {
        const QRect last = view.visualRect(model.index(model.rowCount() - 1, 0));
        return last.isValid() && view.viewport()->rect().contains(last);
    }

    AddressGridModel model;
    AddressGrid view;
    lookup::FoundCount count;
};

// The region painted on `widget` since it was last emptied.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

void street(FilteredRows& rows, const QString& typed)
{
    rows.setFilter(QStringLiteral("LOGRADOURO"), QStringLiteral("%") + typed + QStringLiteral("%"));
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_rows.setRows(generatedUf(kUfRows));
        m_rows.setFiltered(true);
    }

    // From the first paint the scroll bar is sized for every passing row; End, the scroll bar's
    // maximum and a drag of the thumb to the bottom all reach the last of them.
    void everyRowIsReached_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("typed");
        for (const char* way : {"End", "Ctrl+End", "scroll bar maximum", "thumb dragged down"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, every row").arg(way))) << way << "";
            QTest::newRow(qPrintable(QStringLiteral("%1, a third of them").arg(way))) << way << "RUA";
        }
    }
    void everyRowIsReached()
    {
        QFETCH(QString, way);
        QFETCH(QString, typed);
        Grid grid(m_rows);
        street(m_rows, typed);
        const int total = m_rows.recordCount();
        QVERIFY(total >= kUfRows / 3);
        grid.view.grab(); // the first paint
        QCOMPARE(grid.model.rowCount(), total);
        const int rowsOnScreen = grid.bar()->pageStep();
        QVERIFY(rowsOnScreen > 3);
        QCOMPARE(grid.bar()->maximum(), total - rowsOnScreen);

        grid.view.setFocus();
        if (way == QLatin1String("End")) {
            QTest::keyClick(&grid.view, Qt::Key_End);
            QCOMPARE(grid.view.currentIndex().row(), total - 1);
        } else if (way == QLatin1String("Ctrl+End")) {
            QTest::keyClick(&grid.view, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(grid.view.currentIndex().row(), total - 1);
        } else if (way == QLatin1String("scroll bar maximum")) {
            grid.bar()->setValue(grid.bar()->maximum());
        } else {
            QScrollBar* bar = grid.bar();
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            const QStyle::SubControl thumb = QStyle::SC_ScrollBarSlider;
            const QPoint from =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, thumb, bar).center();
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            QTest::mouseMove(bar, QPoint(from.x(), bar->height() + 10));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(from.x(), bar->height() + 10));
            QCOMPARE(bar->value(), bar->maximum());
        }
        QVERIFY(grid.lastRowShown());
        QCOMPARE(grid.view.indexAt(grid.view.visualRect(grid.model.index(total - 1, 1)).center()).row(),
                 total - 1);
        QCOMPARE(grid.model.rowCount(), total);
        QCOMPARE(grid.bar()->maximum(), total - rowsOnScreen);
    }

    // Page Down from the first row to the last: every press moves on, the thumb only goes forward
    // and the scroll bar's length never changes.
    void pageDownReachesTheLastRowMovingForward()
    {
        Grid grid(m_rows);
        street(m_rows, QString());
        const int total = m_rows.recordCount();
        QCOMPARE(total, kUfRows);
        grid.view.grab();
        grid.view.setFocus();
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        const int maximum = grid.bar()->maximum();
        int value = grid.bar()->value();
        int row = 0;
        int presses = 0;
        while (row < total - 1 && presses <= total) {
            QTest::keyClick(&grid.view, Qt::Key_PageDown);
            ++presses;
            const int now = grid.view.currentIndex().row();
            if (now <= row || grid.bar()->value() < value || grid.bar()->maximum() != maximum)
                QFAIL(
                    qPrintable(QStringLiteral("Page Down %1: row %2 -> %3, thumb %4 -> %5, maximum %6 -> %7")
                                   .arg(presses)
                                   .arg(row)
                                   .arg(now)
                                   .arg(value)
                                   .arg(grid.bar()->value())
                                   .arg(maximum)
                                   .arg(grid.bar()->maximum())));
            row = now;
            value = grid.bar()->value();
        }
        QCOMPARE(row, total - 1);
        QCOMPARE(value, maximum);
        QVERIFY(grid.lastRowShown());
        QVERIFY(presses < total / 2); // a page at a time, not a row
    }

    // Typing narrows, widens and empties the rows: the grid is told of each change whole (the
    // model tester checks every signal), shows the new rows from the top, and says how many.
    void theGridFollowsTheSearch_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("narrowing") << QStringList{"", "R", "RUA", "RUA DA", "RUA DAS FLORES 1"};
        QTest::newRow("widening") << QStringList{"RUA DAS FLORES 12", "RUA DAS", "A", ""};
        QTest::newRow("to none and back") << QStringList{"RUA", "RUA XYZ", "RUA", "XYZ", ""};
        QTest::newRow("one row") << QStringList{"RUA DAS FLORES 0", "AVENIDA SÃO JOÃO 13", "13"};
    }
    void theGridFollowsTheSearch()
    {
        QFETCH(QStringList, typed);
        FilteredRows rows;
        rows.setRows(generatedUf(3000));
        rows.setFiltered(true);
        Grid grid(rows);
        QAbstractItemModelTester tester(&grid.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        for (const QString& text : typed) {
            grid.view.scrollToBottom();
            street(rows, text);
            grid.view.grab();
            const int total = rows.recordCount();
            QCOMPARE(grid.model.rowCount(), total);
            QCOMPARE(grid.model.found(), total);
            QCOMPARE(grid.bar()->maximum(), std::max(0, total - grid.bar()->pageStep()));
            QCOMPARE(grid.bar()->value(), 0);
            const QString found = total == 0   ? QStringLiteral("nenhum endereço")
                                  : total == 1 ? QStringLiteral("1 endereço")
                                               : brazil.toString(total) + QStringLiteral(" endereços");
            QCOMPARE(grid.count.text(), found);
            QVERIFY(!grid.count.isHidden());
            for (int row : {0, total / 2, total - 1}) {
                if (row < 0 || row >= total) continue;
                const std::string_view street = rows.store().text(rows.storeRow(row), 1);
                QCOMPARE(grid.model.index(row, 1).data().toString(),
                         QString::fromUtf8(street.data(), static_cast<qsizetype>(street.size())));
            }
            // The rows' places follow the count: the last row is reached and shown at the bottom.
            QCOMPARE(grid.view.verticalHeader()->count(), total);
            if (total == 0) continue;
            grid.view.setFocus();
            grid.view.setCurrentIndex(grid.model.index(0, 0));
            QTest::keyClick(&grid.view, Qt::Key_End);
            grid.view.grab();
            QCOMPARE(grid.view.currentIndex().row(), total - 1);
            QVERIFY(grid.lastRowShown());
            QCOMPARE(grid.view.rowAt(grid.view.visualRect(grid.model.index(total - 1, 0)).center().y()), total - 1);
        }
    }

    // A search's first rows are painted ahead of the rest; when the rest and their count come, the
    // rows on screen are not painted again (they are the same rows), only what changed: the rows
    // past the first ones where they are on screen. The cells and the count are the search's.
    void theCountDoesNotPaintTheFirstRowsAgain_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("ahead");
        QTest::newRow("rows shown anew, a screen ahead") << QStringList{"RUA"} << 40;
        QTest::newRow("narrowing, a screen ahead") << QStringList{"", "A"} << 40;
        QTest::newRow("widening, fewer ahead than a screen") << QStringList{"RUA DAS", "R"} << 3;
    }
    void theCountDoesNotPaintTheFirstRowsAgain()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, ahead);
        FilteredRows rows;
        rows.setRowsAhead(ahead, 1000);
        rows.setRows(generatedUf(30000));
        rows.setFiltered(true);
        Grid grid(rows);
        PaintedRegion painted(grid.view.viewport());
        QRegion aheadArea;
        connect(&rows, &FilteredRows::firstRowsFound, this, [&] {
            QCoreApplication::sendPostedEvents(&grid.view, QEvent::UpdateRequest);
            aheadArea = {};
            for (int row = 0; row < rows.recordCount(); ++row)
                aheadArea += grid.view.visualRect(grid.model.index(row, 0)).adjusted(0, 0, grid.view.viewport()->width(), 0);
            aheadArea &= grid.view.viewport()->rect();
            painted.region = {};
        });
        for (const QString& text : typed) {
            aheadArea = {};
            street(rows, text);
            QCoreApplication::processEvents(); // a layout the view put off, with its repaint
            QCoreApplication::sendPostedEvents(&grid.view, QEvent::UpdateRequest);
        }
        QVERIFY(!aheadArea.isEmpty());
        QVERIFY2(!painted.region.intersects(aheadArea), "the first rows were painted again");
        const int total = rows.recordCount();
        QCOMPARE(grid.model.rowCount(), total);
        QCOMPARE(grid.bar()->maximum(), std::max(0, total - grid.bar()->pageStep()));
        QCOMPARE(grid.count.text(), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total) + QStringLiteral(" endereços"));
        for (int row = 0; row < std::min(total, 10); ++row) {
            const std::string_view street = rows.store().text(rows.storeRow(row), 1);
            QCOMPARE(grid.model.index(row, 1).data().toString(),
                     QString::fromUtf8(street.data(), static_cast<qsizetype>(street.size())));
        }
        // What the grid shows is what a whole repaint shows.
        const QImage shown = grid.view.viewport()->grab().toImage();
        grid.view.viewport()->update();
        QCoreApplication::sendPostedEvents(&grid.view, QEvent::UpdateRequest);
        QCOMPARE(grid.view.viewport()->grab().toImage(), shown);
    }

    // The count is there while there are rows to search; a UF that is not one of the 27 and has no
    // rows says so, one that has rows is counted.
    void theCountSaysWhatWasFound()
    {
        FilteredRows rows;
        Grid grid(rows);
        QVERIFY(grid.count.isHidden());
        rows.setRows(generatedUf(kUfRows));
        rows.setFiltered(true);
        QCOMPARE(grid.count.text(), QStringLiteral("300.000 endereços"));
        QVERIFY(!grid.count.isHidden());
        grid.count.setUfListed(false);
        QCOMPARE(grid.count.text(), QStringLiteral("300.000 endereços"));
        rows.close();
        QVERIFY(grid.count.isHidden());
        rows.setRows(generatedUf(0));
        QCOMPARE(grid.count.text(), QStringLiteral("UF inválida"));
        grid.count.setUfListed(true);
        QCOMPARE(grid.count.text(), QStringLiteral("nenhum endereço"));
        QVERIFY(!grid.count.isHidden());
    }

    // The rows current in the grid follow the user's moves, not the moves the view makes itself
    // when a search takes away the row it was on or gives new rows.
    void onlyTheUsersMovesArePicked()
    {
        FilteredRows rows;
        rows.setRows(generatedUf(3000));
        rows.setFiltered(true);
        Grid grid(rows);
        QSignalSpy picked(&grid.view, &AddressGrid::rowPicked);
        grid.view.setFocus();
        grid.view.setCurrentIndex(grid.model.index(0, 0));
        QTest::keyClick(&grid.view, Qt::Key_End);
        QTest::keyClick(&grid.view, Qt::Key_Up);
        QCOMPARE(grid.view.currentIndex().row(), 2998);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.last().at(0).toInt(), 2998);
        picked.clear();
        street(rows, QStringLiteral("TRAVESSA")); // one row in three is left: the grid's row goes
        street(rows, {});
        QTest::keyClick(&grid.view, Qt::Key_End);
        street(rows, QStringLiteral("TRAVESSA XYZ")); // none left
        rows.setRows(generatedUf(10));                // rows of another UF
        street(rows, {});
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.last().at(0).toInt(), 2999);
        grid.view.setCurrentIndex(grid.model.index(9, 1)); // a caller's move
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.last().at(0).toInt(), 9);
        grid.view.followRow(4); // as the window shows a search's row: the grid follows the rows
        QCOMPARE(grid.view.currentIndex(), grid.model.index(4, 1));
        QCOMPARE(picked.size(), 2);
    }

    // A text too long for its column is drawn cut, and drawn again as the column's width and the
    // cells' font are now, however it was drawn before.
    void aCellIsCutToItsColumnAsItIsNow()
    {
        FilteredRows rows;
        rows.setRows(generatedUf(3));
        Grid grid(rows);
        const auto cell = [&] {
            grid.view.viewport()->repaint();
            return grid.view.viewport()->grab(grid.view.visualRect(grid.model.index(0, 1))).toImage();
        };
        grid.view.setColumnWidth(1, 60);
        const QImage narrow = cell();
        grid.view.setColumnWidth(1, 400);
        const QImage wide = cell();
        const QRect text(0, 0, narrow.width() - 1, narrow.height()); // the line on its right edge aside
        QVERIFY(wide.copy(text) != narrow.copy(text));
        grid.view.setColumnWidth(1, 60);
        QCOMPARE(cell(), narrow);
        QFont larger = grid.view.cellFont();
        larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() + 4 : 18);
        grid.view.setCellFont(larger);
        QVERIFY(cell().copy(text) != narrow.copy(text));
    }

private:
    static constexpr int kUfRows = 300000; // SP has about 300,000
    FilteredRows m_rows;
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
