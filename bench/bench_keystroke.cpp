// One keystroke in the search boxes of the window, on the loaded rows of one UF (SP by default):
//   BM_StreetFilter    the filter alone, one more letter of a word typed in the street box
//   BM_ColumnScan      the pass over the whole street column that the filter makes for a text,
//                      on 1 to 4 threads (arguments: word, typed length, threads)
//   BM_StreetKeystroke the same + the grid told of the new rows (every one, for the scroll bar's
//                      real length) + its layout + the grid painting its visible rows
//   BM_ForgivingKeystroke the same with the forgiving search on ([Search] Forgiving=yes)
//   BM_StreetClear     emptying the street box after six letters, with the grid painting
//   BM_CepKeystroke    one more digit in the CEP box, with the grid painting
//   BM_WildcardKeystroke the last character of a pattern of many "_" or "%" typed into the street
//                      box, with the grid painting (BM_WildcardFilter: the filter alone)
//   BM_WindowKeystroke, BM_WindowCepKeystroke the same letters and digits in the boxes of the
//                      window itself (TCepTarnFor, offscreen), each until its repaint is done: the
//                      search, the grid, the count and the copy boxes as the window does them
//                      (BM_WindowKeystroke/1/...: with the forgiving search)
//   BM_NumberKeystroke one more digit of a house number after the street (kNumberExact), and
//                      BM_ForgivingNumberKeystroke the same address as clerks type it with the
//                      forgiving search on (kNumberForgiving), BM_ForgivingNumberRanked with
//                      every row it finds ranked; the exact search finds none of their rows
//                      once the number has two digits (it shows an empty grid), and
//                      BM_NumberStreetKeystroke, the exact search's last letter of the street's
//                      name (kNumberStreet), is the keystroke that shows the same street's rows
// beside the reference a Qt developer would reach for: a QSortFilterProxyModel over a plain model
// of the same rows, refreshed with invalidate() (BM_Proxy*), with and without its view painting.
// Arguments: word index, then typed length. The grid runs on Qt's offscreen platform.

#include "BenchDatabase.h"
#include "RatioReporter.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/LikeFilter.h"
#include "addressdb/rows/StreetWords.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/MaskEdit.h"
#include "lookup/WindowLook.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The last as clerks type it: the exact search finds none of its rows.
const char* const kWords[] = {"RUA DA", "MARIA ", "PAULIS", "AV PAU"};
const char* const kCep = "01310100";
// Patterns of wildcards a user may type (or paste): forty "_", thirty "%", and many parts.
const std::string kWildcards[] = {std::string(40, '_'), std::string(30, '%'), "A%A%A%A%A%A%A%A%A%Z"};
// A house number of four digits after the street: as typed with the forgiving search, and the same
// address as the exact search needs it, the reference (arguments: text, digits typed).
const char* const kNumberForgiving[] = {"AVENIDA PAULISTA 1578", "RUA AUGUSTA 2690", "AV PAULISTA 1578",
                                        "R DA CONSOLACAO, 2000", "AV PAULISTA N 1578"};
const char* const kNumberExact[] = {"AVENIDA PAULISTA 1578", "RUA AUGUSTA 2690", "AVENIDA PAULISTA 1578",
                                    "RUA DA CONSOLAÇÃO 2000", "AVENIDA PAULISTA 1578"};
const char* const kNumberStreet[] = {"AVENIDA PAULISTA", "RUA AUGUSTA", "AVENIDA PAULISTA",
                                     "RUA DA CONSOLAÇÃO", "AVENIDA PAULISTA"};

// All rows of a store as a plain table model, cells read as QStrings.
class StoreModel : public QAbstractTableModel {
public:
    explicit StoreModel(const addressdb::RowStore& store) : m_store(store)
    {
        for (int i = 0; i < 5; ++i)
            m_columns[i] = m_store.columnIndex(lookup::AddressGridModel::kColumns[i]);
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_store.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        const int column = m_columns[index.column()];
        if (column < 0 || m_store.isNull(index.row(), column)) return {};
        const std::string_view text = m_store.text(index.row(), column);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    const addressdb::RowStore& m_store;
    int m_columns[5];
};

// The proxy reference: rows whose column contains the typed text.
class ContainsProxy : public QSortFilterProxyModel {
public:
    void setSearch(int column, const QString& text)
    {
        m_column = column;
        m_text = text;
        invalidate();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QVariant value = sourceModel()->index(row, m_column, parent).data();
        return !value.isNull() && value.toString().contains(m_text);
    }

private:
    int m_column = 1;
    QString m_text;
};

void styleGrid(QTableView& view)
{
    QFont cells(QStringLiteral("Liberation Sans"));
    cells.setPixelSize(13);
    view.setFont(cells);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(21);
    for (int c = 0; c < static_cast<int>(std::size(lookup::kGridColumnWidths)); ++c)
        view.setColumnWidth(c, lookup::kGridColumnWidths[c]);
    view.resize(lookup::kGridSize); // the window's grid, above its count strip
}

struct Keystrokes {
    Keystrokes()
        : app(argc, argv), model(shown), forgivingModel(forgiving),
          canvas(lookup::kGridSize, QImage::Format_ARGB32_Premultiplied)
    {
        forgiving.setForgiving(true);
        for (addressdb::FilteredRows* q : {&filterOnly, &shown, &forgiving}) {
            q->setRows(db().fetchUf());
            q->setFiltered(true);
        }
        // The forgiving search's forms are made on their own thread.
        QEventLoop formsIn;
        QObject::connect(&forgiving, &addressdb::FilteredRows::searchReady, &formsIn, &QEventLoop::quit);
        if (!forgiving.isSearchReady()) formsIn.exec();
        grid.setModel(&model);
        styleGrid(grid);
        QFont cells(QStringLiteral("Liberation Sans"));
        cells.setPixelSize(13);
        grid.setCellFont(cells);
        grid.show();
        forgivingGrid.setModel(&forgivingModel);
        styleGrid(forgivingGrid);
        forgivingGrid.setCellFont(cells);
        forgivingGrid.show();

        source = std::make_unique<StoreModel>(filterOnly.store());
        proxy.setSourceModel(source.get());
        proxyView.setModel(&proxy);
        styleGrid(proxyView);
        proxyView.show();
        paint(grid);
        paint(proxyView);
    }

    static BenchDatabase& db() { return BenchDatabase::instance(); }
    // The view's layout, which after a change of the row count waits for the event loop (the
    // scroll bar's range among it), then its paint.
    void paint(QAbstractItemView& view)
    {
        view.doItemsLayout();
        view.render(&canvas);
    }

    static inline int argc = 1;
    static inline char arg0[] = "bench_keystroke";
    static inline char* argv[] = {arg0, nullptr};
    QApplication app;
    addressdb::FilteredRows filterOnly;
    addressdb::FilteredRows shown;
    lookup::AddressGridModel model;
    lookup::AddressGrid grid;
    addressdb::FilteredRows forgiving; // [Search] Forgiving=yes
    lookup::AddressGridModel forgivingModel;
    lookup::AddressGrid forgivingGrid;
    std::unique_ptr<StoreModel> source;
    ContainsProxy proxy;
    QTableView proxyView;
    QImage canvas;
};

struct Windows;
std::unique_ptr<Keystrokes> keystrokes;
std::unique_ptr<Windows> windows;

// Ends the fixtures, the windows first and the application last, at exit but before the statics
// that Qt makes while they are made (those of the windows' surfaces among them): registered again
// as each is made, so that it runs before any of those.
void endFixtures();

Keystrokes& fixture()
{
    if (!keystrokes) {
        keystrokes = std::make_unique<Keystrokes>();
        std::atexit(endFixtures);
    }
    return *keystrokes;
}

// The window itself, exact (0) and forgiving (1), with the UF's rows loaded (kept nowhere).
struct Windows {
    Windows()
    {
        Keystrokes::db(); // the database, built if need be
        fixture();        // the application
        for (const bool forgiving : {false, true}) {
            addressdb::AppSettings settings;
            settings.connection.database = Keystrokes::db().database;
            settings.connection.userName = QStringLiteral("SYSDBA");
            settings.connection.vendorLib = QStringLiteral("libfbclient.so.2");
            settings.connection.cacheMemoryBytes = settings.connection.cacheDiskBytes = 0;
            settings.webAddress = QStringLiteral("example.invalid");
            settings.forgivingSearch = forgiving;
            auto w = std::make_unique<TCepTarnFor>(settings);
            w->show();
            const char* uf = std::getenv("CEPTARN_BENCH_UF");
            w->UFTarn->setEditText(QString::fromUtf8(uf ? uf : "SP"));
            w->EditLogradouro->setText(QStringLiteral("R"));
            QElapsedTimer waited;
            waited.start();
            while ((w->isWaitingForRows() || (forgiving && !w->QCEP->isSearchReady())) && waited.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            windows.push_back(std::move(w));
        }
    }
    std::vector<std::unique_ptr<TCepTarnFor>> windows;
};

Windows& windowFixture()
{
    if (!windows) {
        windows = std::make_unique<Windows>();
        std::atexit(endFixtures);
    }
    return *windows;
}

void endFixtures()
{
    windows.reset();
    keystrokes.reset();
}

// A box's text set as typing sets it, then everything the window does for it, its repaint too.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setText(text);
    QApplication::processEvents();
}

QString typed(const benchmark::State& state, int length)
{
    return QString::fromUtf8(kWords[state.range(0)]).left(length);
}

// Times changing the search text from `from` to `to` with `apply` (the state `from` leaves is set
// up untimed), and labels the benchmark with the text and the rows left.
template <typename Apply, typename Rows>
void timeChange(benchmark::State& state, const QString& from, const QString& to, Apply apply, Rows rows)
{
    for (auto _ : state) {
        state.PauseTiming();
        apply(from);
        state.ResumeTiming();
        apply(to);
    }
    state.SetLabel(("\"" + to + "\" " + QString::number(rows()) + " rows").toStdString());
}

// A search text applied as the window applies it: the filter on `column`, then, with a
// view, the grid painting its visible rows.
auto ours(Keystrokes& k, addressdb::FilteredRows& rows, const char* column, QAbstractItemView* view)
{
    return [&k, &rows, column, view](const QString& text) {
        rows.setFilter(QLatin1String(column), QStringLiteral("%") + text + QStringLiteral("%"));
        if (view) k.paint(*view);
    };
}

// The same through the proxy reference.
auto reference(Keystrokes& k, int column, QAbstractItemView* view)
{
    return [&k, column, view](const QString& text) {
        k.proxy.setSearch(column, text);
        if (view) k.paint(*view);
    };
}

void BM_StreetFilter(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    timeChange(state, typed(state, length - 1), typed(state, length),
               ours(k, k.filterOnly, "LOGRADOURO", nullptr), [&] { return k.filterOnly.recordCount(); });
}

void BM_ColumnScan(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const addressdb::RowStore& store = k.filterOnly.store();
    const int column = store.columnIndex("LOGRADOURO");
    const addressdb::LikePattern pattern("%" + typed(state, static_cast<int>(state.range(1))).toStdString() + "%");
    std::vector<uint32_t> rows;
    for (auto _ : state)
        addressdb::matchingRows(store, column, pattern, nullptr, rows, static_cast<int>(state.range(2)));
    state.SetLabel("\"" + pattern.literal() + "\" " + std::to_string(rows.size()) + " rows");
}

void BM_StreetKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    timeChange(state, typed(state, length - 1), typed(state, length), ours(k, k.shown, "LOGRADOURO", &k.grid),
               [&] { return k.shown.recordCount(); });
}

// The same keystroke with the forgiving search on.
void BM_ForgivingKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    timeChange(state, typed(state, length - 1), typed(state, length),
               ours(k, k.forgiving, "LOGRADOURO", &k.forgivingGrid),
               [&] { return k.forgiving.recordCount(); });
}

// The same, with the rows the forgiving search adds ranked too, as when the exact search's rows do
// not fill the grid: all of them, at once (the grid asks for one past the exact ones).
void BM_ForgivingRanked(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    const auto apply = ours(k, k.forgiving, "LOGRADOURO", &k.forgivingGrid);
    timeChange(
        state, typed(state, length - 1), typed(state, length),
        [&](const QString& text) {
            apply(text);
            if (k.forgiving.recordCount() > 0)
                benchmark::DoNotOptimize(k.forgiving.storeRow(k.forgiving.recordCount() - 1));
        },
        [&] { return k.forgiving.recordCount(); });
}

// The text with `digits` of its house number's four typed, and the one before.
std::pair<QString, QString> numberTyped(const char* text, const benchmark::State& state)
{
    const QString whole = QString::fromUtf8(text);
    const auto left = static_cast<int>(4 - state.range(1));
    return {whole.left(whole.size() - left - 1), whole.left(whole.size() - left)};
}

void BM_NumberKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const auto [from, to] = numberTyped(kNumberExact[state.range(0)], state);
    timeChange(state, from, to, ours(k, k.shown, "LOGRADOURO", &k.grid),
               [&] { return k.shown.recordCount(); });
}

void BM_NumberStreetKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const QString street = QString::fromUtf8(kNumberStreet[state.range(0)]);
    timeChange(state, street.left(street.size() - 1), street, ours(k, k.shown, "LOGRADOURO", &k.grid),
               [&] { return k.shown.recordCount(); });
}

void BM_ForgivingNumberKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const auto [from, to] = numberTyped(kNumberForgiving[state.range(0)], state);
    timeChange(state, from, to, ours(k, k.forgiving, "LOGRADOURO", &k.forgivingGrid),
               [&] { return k.forgiving.recordCount(); });
}

void BM_ForgivingNumberRanked(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const auto [from, to] = numberTyped(kNumberForgiving[state.range(0)], state);
    const auto apply = ours(k, k.forgiving, "LOGRADOURO", &k.forgivingGrid);
    timeChange(
        state, from, to,
        [&](const QString& text) {
            apply(text);
            if (k.forgiving.recordCount() > 0)
                benchmark::DoNotOptimize(k.forgiving.storeRow(k.forgiving.recordCount() - 1));
        },
        [&] { return k.forgiving.recordCount(); });
}

void BM_ProxyFilter(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    timeChange(state, typed(state, length - 1), typed(state, length), reference(k, 1, nullptr),
               [&] { return k.proxy.rowCount(); });
}

void BM_ProxyKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(1));
    timeChange(state, typed(state, length - 1), typed(state, length), reference(k, 1, &k.proxyView),
               [&] { return k.proxy.rowCount(); });
}

void BM_StreetClear(benchmark::State& state)
{
    Keystrokes& k = fixture();
    timeChange(state, typed(state, 6), QString(), ours(k, k.shown, "LOGRADOURO", &k.grid),
               [&] { return k.shown.recordCount(); });
}

void BM_ProxyClear(benchmark::State& state)
{
    Keystrokes& k = fixture();
    timeChange(state, typed(state, 6), QString(), reference(k, 1, &k.proxyView),
               [&] { return k.proxy.rowCount(); });
}

void BM_CepKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(0));
    const QString cep = QString::fromLatin1(kCep);
    timeChange(state, cep.left(length - 1), cep.left(length), ours(k, k.shown, "CEP", &k.grid),
               [&] { return k.shown.recordCount(); });
}

void BM_ProxyCepKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const int length = static_cast<int>(state.range(0));
    const QString cep = QString::fromLatin1(kCep);
    timeChange(state, cep.left(length - 1), cep.left(length), reference(k, 0, &k.proxyView),
               [&] { return k.proxy.rowCount(); });
}

QString wildcard(const benchmark::State& state)
{
    return QString::fromStdString(kWildcards[state.range(0)]);
}

void BM_WildcardFilter(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const QString text = wildcard(state);
    timeChange(state, text.left(text.size() - 1), text, ours(k, k.filterOnly, "LOGRADOURO", nullptr),
               [&] { return k.filterOnly.recordCount(); });
}

void BM_WildcardKeystroke(benchmark::State& state)
{
    Keystrokes& k = fixture();
    const QString text = wildcard(state);
    timeChange(state, text.left(text.size() - 1), text, ours(k, k.shown, "LOGRADOURO", &k.grid),
               [&] { return k.shown.recordCount(); });
}

// With `first_screen_ms` where the first screen of rows was painted ahead of the count: from the
// text set to that paint done (the mean of the keystrokes where it was).
void BM_WindowKeystroke(benchmark::State& state)
{
    TCepTarnFor& w = *windowFixture().windows[static_cast<std::size_t>(state.range(2))];
    const int length = static_cast<int>(state.range(1));
    const QString to = typed(state, length);
    QElapsedTimer clock;
    bool timing = false;
    double firstSum = 0;
    int firsts = 0;
    // After the window's own receiver, which paints.
    const QMetaObject::Connection painted =
        QObject::connect(w.QCEP.get(), &addressdb::FilteredRows::firstRowsFound, [&] {
            if (!timing) return;
            firstSum += static_cast<double>(clock.nsecsElapsed()) / 1e6;
            ++firsts;
        });
    timeChange(state, typed(state, length - 1), to,
               [&](const QString& text) {
                   timing = text == to;
                   clock.start();
                   typeInto(w.EditLogradouro, text);
                   timing = false;
               },
               [&] { return w.QCEP->recordCount(); });
    QObject::disconnect(painted);
    if (firsts > 0) state.counters["first_screen_ms"] = firstSum / firsts;
}

void BM_WindowCepKeystroke(benchmark::State& state)
{
    TCepTarnFor& w = *windowFixture().windows[0];
    const int length = static_cast<int>(state.range(0));
    const QString cep = QString::fromLatin1(kCep);
    timeChange(state, cep.left(length - 1), cep.left(length), [&](const QString& text) { typeInto(w.EditCep, text); },
               [&] { return w.QCEP->recordCount(); });
}

// Peak memory of this process so far (the loaded rows twice, Qt, the proxy's mapping).
void BM_PeakMemory(benchmark::State& state)
{
    Keystrokes& k = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(&k);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) state.counters["VmHWM_MB"] = std::stod(line.substr(6)) / 1024.0;
    state.counters["store_MB"] = static_cast<double>(k.shown.store().memoryBytes()) / 1e6;
    // With the forgiving search's street index.
    state.counters["forgiving_store_MB"] = static_cast<double>(k.forgiving.memoryBytes()) / 1e6;
    std::size_t text = 0;
    const addressdb::RowStore& store = k.shown.store();
    for (int c = 0; c < store.columnCount(); ++c)
        text += store.columnBytes(c).size();
    state.counters["text_MB"] = static_cast<double>(text) / 1e6;
}

// --- The forgiving search on real texts -------------------------------------------------------
// With CEPTARN_BENCH_TEXTS naming a file of lines "typed|intended street|its city" (the street
// and city as stored; no city: any), prints for each the rows passing and the intended street's
// first row (1-based; "-" when absent) with the exact search and with the forgiving one.
void BM_ForgivingTexts(benchmark::State& state)
{
    Keystrokes& k = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(&k);
    const char* path = std::getenv("CEPTARN_BENCH_TEXTS");
    if (!path) return;
    const addressdb::RowStore& store = k.forgiving.store();
    const int street = store.columnIndex("LOGRADOURO"), city = store.columnIndex("CIDADE");
    auto firstRow = [&](addressdb::FilteredRows& rows, const std::string& wanted, const std::string& town) {
        for (int i = 0; i < rows.recordCount(); ++i) {
            const int r = rows.storeRow(i);
            // The street as named, or followed by a number or more (RUA LUÍS GÓIS 1780).
            if (store.isNull(r, street)) continue;
            const std::string s = addressdb::foldForSearch(store.text(r, street));
            if (s.compare(0, wanted.size(), wanted) != 0 ||
                (s.size() > wanted.size() && s[wanted.size()] != ' '))
                continue;
            if (!town.empty() &&
                (store.isNull(r, city) || addressdb::foldForSearch(store.text(r, city)) != town))
                continue;
            return std::to_string(i + 1);
        }
        return std::string("-");
    };
    std::ifstream texts(path);
    std::printf("| typed | intended | exact rows | exact row | forgiving rows | forgiving row "
                "|\n|---|---|---|---|---|---|\n");
    for (std::string line; std::getline(texts, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto bar = line.find('|'), bar2 = line.find('|', bar + 1);
        const std::string typedText = line.substr(0, bar);
        const std::string wanted = addressdb::foldForSearch(line.substr(bar + 1, bar2 - bar - 1));
        const std::string town =
            bar2 == std::string::npos ? std::string() : addressdb::foldForSearch(line.substr(bar2 + 1));
        const QString pattern = QStringLiteral("%") + QString::fromStdString(typedText) + QStringLiteral("%");
        k.filterOnly.setFilter(QStringLiteral("LOGRADOURO"), pattern);
        k.forgiving.setFilter(QStringLiteral("LOGRADOURO"), pattern);
        std::printf("| `%s` | %s%s%s | %d | %s | %d | %s |\n", typedText.c_str(),
                    line.substr(bar + 1, bar2 - bar - 1).c_str(), town.empty() ? "" : ", ",
                    town.empty() ? "" : line.substr(bar2 + 1).c_str(), k.filterOnly.recordCount(),
                    firstRow(k.filterOnly, wanted, town).c_str(), k.forgiving.recordCount(),
                    firstRow(k.forgiving, wanted, town).c_str());
        if (std::getenv("CEPTARN_BENCH_TEXTS_TOP")) // and the first three rows
            for (int i = 0; i < std::min(3, k.forgiving.recordCount()); ++i) {
                const int r = k.forgiving.storeRow(i);
                std::printf("    %s / %s\n", std::string(store.text(r, street)).c_str(),
                            store.isNull(r, city) ? "" : std::string(store.text(r, city)).c_str());
            }
    }
}

void streetArgs(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3, 4, 5, 6}});
}

void scanArgs(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{0, 1, 2, 3}, {1, 3, 6}, {1, 2, 4}});
}

void windowArgs(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3, 4, 5, 6}, {0, 1}});
}

void numberArgs(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2, 3, 4}});
}

void settings(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.05);
}

} // namespace

BENCHMARK(BM_StreetFilter)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_ProxyFilter)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_ColumnScan)->Apply(scanArgs)->Apply(settings);
BENCHMARK(BM_ForgivingKeystroke)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_ForgivingRanked)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_StreetKeystroke)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_ProxyKeystroke)->Apply(streetArgs)->Apply(settings);
BENCHMARK(BM_StreetClear)->Args({0})->Args({1})->Args({2})->Apply(settings);
BENCHMARK(BM_ProxyClear)->Args({0})->Args({1})->Args({2})->Apply(settings);
BENCHMARK(BM_CepKeystroke)->DenseRange(1, 8)->Apply(settings);
BENCHMARK(BM_NumberKeystroke)->Apply(numberArgs)->Apply(settings);
BENCHMARK(BM_NumberStreetKeystroke)->Apply(numberArgs)->Apply(settings);
BENCHMARK(BM_ForgivingNumberKeystroke)->Apply(numberArgs)->Apply(settings);
BENCHMARK(BM_ForgivingNumberRanked)->Apply(numberArgs)->Apply(settings);
BENCHMARK(BM_ProxyCepKeystroke)->DenseRange(1, 8)->Apply(settings);
BENCHMARK(BM_WildcardFilter)->DenseRange(0, 2)->Apply(settings);
BENCHMARK(BM_WildcardKeystroke)->DenseRange(0, 2)->Apply(settings);
BENCHMARK(BM_WindowKeystroke)->Apply(windowArgs)->Apply(settings);
BENCHMARK(BM_WindowCepKeystroke)->DenseRange(1, 8)->Apply(settings);
BENCHMARK(BM_PeakMemory)->Iterations(1);
BENCHMARK(BM_ForgivingTexts)->Iterations(1);

RATIO_BENCHMARK_MAIN({"BM_StreetFilter/", "BM_ProxyFilter/"}, {"BM_StreetKeystroke/", "BM_ProxyKeystroke/"},
                     {"BM_ForgivingKeystroke/", "BM_StreetKeystroke/"},
                     {"BM_ForgivingRanked/", "BM_StreetKeystroke/"},
                     {"BM_ForgivingNumberKeystroke/", "BM_NumberKeystroke/"},
                     {"BM_ForgivingNumberKeystroke/", "BM_NumberStreetKeystroke/"},
                     {"BM_ForgivingNumberRanked/", "BM_NumberKeystroke/"},
                     {"BM_StreetClear/", "BM_ProxyClear/"}, {"BM_CepKeystroke/", "BM_ProxyCepKeystroke/"})
