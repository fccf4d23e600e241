// The rows of loaded UFs kept for the next time: given again from memory and from the user's cache
// folder only for the same read-only build, within their bounds, never from a damaged file; and a
// read-only database read by a desk user outside the engine's group and from a read-only mount.

#include "addressdb/database/CacheFiles.h"
#include "addressdb/database/CachePart.h"
#include "addressdb/database/Connection.h"
#include "addressdb/database/DatabaseBuild.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/UfCache.h"
#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "addressdb/rows/StreetIndex.h"
#include "addressdb/rows/StreetWords.h"
#include "dbbuild/DatabaseWriter.h"
#include "support/LoaderThreads.h"
#include "support/TestDatabase.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <type_traits>
#include <unistd.h>

using addressdb::ConnectionParams;
using addressdb::LoadedRows;
using addressdb::RowStore;
using addressdb::CacheFiles;
using addressdb::UfCache;
using addressdb::UfLoader;
using Source = addressdb::UfLoader::Source;

// Has to stand outside every namespace, since it specialises a template of Qt's own.
Q_DECLARE_METATYPE(addressdb::UfLoader::Source)

namespace {

// Replacing is allowed so that a test can build twice at one path. `readOnly` sets the mode of the
// database itself, on which the cache depends, and not the permissions of the file.
QString build(const QString& file, const std::vector<testsupport::Row>& rows, bool readOnly)
{
    dbbuild::BuildOptions options;
    options.replaceExisting = true;
    options.readOnly = readOnly;
    return testsupport::buildDatabaseAt(file, rows, options);
}

// SP as the sample has it, and SP of a later build.
std::vector<testsupport::Row> laterRows()
{
    // SP has one row here, with a CEP the tests can tell from the sample's, so a single comparison
    // shows which build the rows came from.
    return {{"05000000", "RUA NOVA", "LAPA", "SÃO PAULO", "SP"},
            {"20040020", "RUA PRIMEIRO DE MARÇO", "CENTRO", "RIO DE JANEIRO", "RJ"}};
}

// A null cell is written as "<null>", so that it does not compare equal to an empty text.
QStringList ceps(const RowStore& rows)
{
    QStringList values;
    const int c = rows.columnIndex("CEP");
    for (int r = 0; r < rows.rowCount(); ++r)
        values << (rows.isNull(r, c) ? QStringLiteral("<null>") : QString::fromUtf8(rows.text(r, c)));
    return values;
}

// Gives the expected CEPs in the order of the sample, so comparing with ceps() checks the order of
// the loaded rows as well. Rows with a null UF belong to no UF and are passed over.
QStringList sampleCeps(const std::vector<testsupport::Row>& rows, const QString& uf)
{
    QStringList values;
    for (const testsupport::Row& row : rows)
        if (row[4] && QString::fromStdString(*row[4]) == uf)
            values << (row[0] ? QString::fromStdString(*row[0]) : QStringLiteral("<null>"));
    return values;
}

// Loads `uf` and takes its rows (with the build they may be kept for); `from` says where they
// came from.
std::optional<LoadedRows> loadUf(UfLoader& loader, const QString& uf, Source* from = nullptr)
{
    testsupport::Arrivals loaded(loader);
    QSignalSpy failed(&loader, &UfLoader::failed);
    loader.load(uf);
    QElapsedTimer t;
    t.start();
    while (loaded.isEmpty() && failed.isEmpty() && t.elapsed() < 30000)
        QTest::qWait(5);
    if (!failed.isEmpty()) qWarning() << failed.front();
    testsupport::allLoaderThreadsEnded(); // the UF's file is written after the hand-over
    if (from) *from = loader.lastSource();
    return loaded.take(uf);
}

// Subfolders are searched too, so a test that expects no files does not depend on how the cache
// divides its folder.
QStringList cacheFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.ufrows")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Makes rows of equal size: row 42 with width 8 has the CEP "00000042". Two stores with the same
// count therefore take the same memory and disk space, on which the tests of the bounds rely.
RowStore rowsOf(const QString& uf, int count, int width)
{
    RowStore rows({"CEP", "UF"});
    for (int r = 0; r < count; ++r) {
        rows.appendCell(0, QByteArray::number(r).rightJustified(width, '0').toStdString());
        rows.appendCell(1, uf.toStdString());
        rows.endRow();
    }
    // Without spare capacity memoryBytes() depends on the content and not on how the buffers
    // happened to grow.
    rows.shrinkToFit();
    return rows;
}

// Each part of an index, its bytes.
QList<QByteArray> partsOf(const addressdb::StreetIndex& index)
{
    QList<QByteArray> parts;
    index.forEachPart([&](const auto& part) {
        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, int>)
            parts << QByteArray(reinterpret_cast<const char*>(&part), sizeof part);
        else
            parts << QByteArray(reinterpret_cast<const char*>(part.data()),
                                static_cast<qsizetype>(part.size() * sizeof(part[0])));
    });
    return parts;
}

// Rows as the cache keeps them: of a UF, for a build.
LoadedRows withBuild(const QString& uf, LoadedRows rows, QByteArray build)
{
    rows.uf = uf;
    rows.build = std::move(build);
    return rows;
}

} // namespace

class TestUfCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs when the test's own loaders are already destroyed, so a thread still alive here has
    // outlived its loader.
    void cleanup() { QVERIFY(testsupport::allLoaderThreadsEnded()); }

    // SP, then RJ, then SP again: from memory; the program started again: from the file.
    void aUfChosenAgainComesFromTheCache()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        const QStringList sp = sampleCeps(testsupport::sampleRows(), QStringLiteral("SP"));
        Source from{};
        {
            UfLoader loader(params);
            std::optional<LoadedRows> rows = loadUf(loader, QStringLiteral("SP"), &from);
            QVERIFY(rows);
            QCOMPARE(from, Source::Database);
            QCOMPARE(ceps(rows->rows), sp);
            std::optional<LoadedRows> rj = loadUf(loader, QStringLiteral("RJ"), &from);
            QVERIFY(rj);
            loader.recycle(std::move(*rows));
            rows = loadUf(loader, QStringLiteral("SP"), &from);
            QVERIFY(rows);
            QCOMPARE(from, Source::Memory);
            QCOMPARE(ceps(rows->rows), sp);
        }
        UfLoader restarted(params);
        std::optional<LoadedRows> rows = loadUf(restarted, QStringLiteral("SP"), &from);
        QVERIFY(rows);
        QCOMPARE(from, Source::Disk);
        QCOMPARE(ceps(rows->rows), sp);
        QCOMPARE(rows->rows.columnIndex("LOGRADOURO"), 1);
        QCOMPARE(QString::fromUtf8(rows->rows.text(0, 1)), QStringLiteral("PRAÇA DA SÉ - LADO ÍMPAR"));
    }

    // The cache's own steps in a load, on a connection of the test's and without a loader: the
    // database's build checked before anything is fetched, rows kept in memory given only for that
    // build (and leaving the cache), the fetched rows' file written only once they are handed over,
    // and read by the steps of a program started again.
    void theStepsCheckTheBuildAndKeepTheFile()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        const QString sp = QStringLiteral("SP");
        addressdb::Connection connection(params);
        connection.open();
        auto instead = [&](addressdb::LoadSteps& steps, RowStore& spare) {
            addressdb::Transaction transaction(connection);
            steps.beforeAttach(spare);
            return steps.instead(addressdb::DatabaseBuild::of(connection, transaction), spare);
        };

        // Nothing kept: the rows are fetched; their file waits for the hand-over, and a load that
        // failed writes none.
        QByteArray buildKey;
        {
            UfCache cache(params.cacheMemoryBytes, params.cacheDiskBytes, params.cacheFolder);
            RowStore spare;
            std::unique_ptr<addressdb::LoadSteps> failing = cache.loadSteps(QStringLiteral("RJ"), params);
            QVERIFY(!instead(*failing, spare));
            LoadedRows rj(rowsOf(QStringLiteral("RJ"), 3, 8));
            failing->fetched(rj);
            failing->ended(false);

            std::unique_ptr<addressdb::LoadSteps> steps = cache.loadSteps(sp, params);
            QVERIFY(!instead(*steps, spare));
            QCOMPARE(steps->source(), addressdb::RowsSource::Database);
            LoadedRows fetched(rowsOf(sp, 5, 8));
            steps->fetched(fetched);
            buildKey = fetched.build;
            QVERIFY(!buildKey.isEmpty()); // a read-only build: the rows may be kept for it
            QCOMPARE(cacheFiles(params.cacheFolder), QStringList{});
            steps->ended(true);
            QCOMPARE(cacheFiles(params.cacheFolder), QStringList{CacheFiles::fileName(cache.disk(params), sp)});

            // Kept in memory for this build: the load only checks their build, and they stay kept
            // (the very buffers) for whoever started it to take.
            const char* bytes = fetched.rows.columnBytes(0).data();
            QVERIFY(cache.keep(withBuild(sp, std::move(fetched), buildKey)).empty());
            steps = cache.loadSteps(sp, params);
            std::optional<LoadedRows> kept = instead(*steps, spare);
            QVERIFY(kept);
            QCOMPARE(steps->source(), addressdb::RowsSource::Memory);
            QCOMPARE(kept->rows.columnCount(), 0);
            QCOMPARE(kept->build, buildKey);
            QVERIFY(cache.holds(sp));
            QCOMPARE(cache.keptBuild(sp), buildKey);
            kept = cache.take(sp);
            QVERIFY(kept);
            QCOMPARE(static_cast<const void*>(kept->rows.columnBytes(0).data()),
                     static_cast<const void*>(bytes));

            // Kept for another build: not given; the file of this build is.
            QVERIFY(cache.keep(withBuild(sp, rowsOf(sp, 7, 8), "another build")).empty());
            steps = cache.loadSteps(sp, params);
            std::optional<LoadedRows> fromFile = instead(*steps, spare);
            QVERIFY(fromFile);
            QCOMPARE(steps->source(), addressdb::RowsSource::Disk);
            QCOMPARE(fromFile->rows.rowCount(), 5);
        }
        // A program started again: nothing in memory, the file read while the database is attached.
        UfCache restarted(params.cacheMemoryBytes, params.cacheDiskBytes, params.cacheFolder);
        std::unique_ptr<addressdb::LoadSteps> steps = restarted.loadSteps(sp, params);
        RowStore spare;
        std::optional<LoadedRows> fromFile = instead(*steps, spare);
        QVERIFY(fromFile);
        QCOMPARE(steps->source(), addressdb::RowsSource::Disk);
        QCOMPARE(ceps(fromFile->rows), ceps(rowsOf(sp, 5, 8)));
        QCOMPARE(fromFile->build, buildKey);
        QVERIFY(!instead(*restarted.loadSteps(QStringLiteral("RJ"), params), spare)); // its load failed
        // Nothing kept anywhere: no steps at all.
        QVERIFY(!UfCache(0, 0, {}).loadSteps(sp, params));
    }

    // Rows the window gave back with the forgiving search's index (which it makes) are kept too,
    // and come back with it.
    void rowsWithTheirIndexComeFromMemory()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        UfLoader loader(params);
        std::optional<LoadedRows> rows = loadUf(loader, QStringLiteral("SP"));
        QVERIFY(rows);
        LoadedRows shown(std::move(*rows));
        shown.streetColumn = shown.rows.columnIndex("LOGRADOURO");
        shown.streetIndex = std::make_shared<const addressdb::StreetIndex>(
            addressdb::StreetIndex::addressColumnsOf(shown.rows, shown.streetColumn));
        const addressdb::StreetIndex* const index = shown.streetIndex.get();
        QVERIFY(loadUf(loader, QStringLiteral("RJ")));
        loader.recycle(std::move(shown));
        testsupport::Arrivals loaded(loader);
        loader.load(QStringLiteral("SP"));
        QVERIFY(loaded.wait(30000));
        const std::optional<LoadedRows> back = loaded.take(QStringLiteral("SP"));
        QVERIFY(back);
        QCOMPARE(loader.lastSource(), Source::Memory);
        QCOMPARE(ceps(back->rows), sampleCeps(testsupport::sampleRows(), QStringLiteral("SP")));
        QCOMPARE(back->streetColumn, back->rows.columnIndex("LOGRADOURO"));
        QCOMPARE(back->streetIndex.get(), index);
    }

    // The index the rows shown make for the forgiving search is written into their file with them:
    // a program started again has it with the rows, as it was made.
    void theIndexComesWithTheRowsFromTheirFile()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        std::shared_ptr<const addressdb::StreetIndex> made;
        {
            UfLoader loader(params);
            std::optional<LoadedRows> rows = loadUf(loader, QStringLiteral("SP"));
            QVERIFY(rows && !rows->streetIndex && rows->keepIndex);
            addressdb::FilteredRows shown;
            shown.setFormsOnThreadFrom(0); // made on the index's thread, as for a large UF
            shown.setForgiving(true);
            QSignalSpy ready(&shown, &addressdb::FilteredRows::searchReady);
            shown.setRows(std::move(*rows));
            QVERIFY(ready.wait(10000));
            made = std::make_shared<const addressdb::StreetIndex>(addressdb::StreetIndex::addressColumnsOf(
                shown.store(), shown.store().columnIndex("LOGRADOURO")));
        }
        UfLoader restarted(params);
        Source from = Source::Database;
        const std::optional<LoadedRows> back = loadUf(restarted, QStringLiteral("SP"), &from);
        QVERIFY(back);
        QCOMPARE(from, Source::Disk);
        QVERIFY(back->streetIndex);
        QCOMPARE(back->streetColumn, back->rows.columnIndex("LOGRADOURO"));
        QVERIFY(!back->keepIndex); // nothing more to keep
        QCOMPARE(partsOf(*back->streetIndex), partsOf(*made));
    }

    // An index whose numbers point past its arrays or its rows is never used, though its file's
    // checksum holds: the file is ignored whole.
    void anIndexThatDoesNotHoldTogetherIsIgnored_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("change");
        // Parts in the order StreetIndex lists them: 2 word ends, 6 postings, 7 their ends, 12 row
        // count, 13 place runs, 17 rows by use; 20 house numbers before each 64 rows, 21 the house
        // numbers, 23 street runs before each 64; the streets with accents: 24 their rows, 25 their
        // ends, 29 the ends of each window's streets, 30 those streets, 32 their count before each
        // 64 rows.
        QTest::newRow("as made") << -1 << 0;
        QTest::newRow("word ends past the words") << 2 << 1;
        QTest::newRow("a step list cut short") << 6 << 2;
        QTest::newRow("row lists past their bytes") << 7 << 1;
        QTest::newRow("another row count") << 12 << 1;
        QTest::newRow("place runs past the rows") << 13 << 1;
        QTest::newRow("a row past the rows") << 17 << 1000;
        QTest::newRow("house numbers counted past theirs") << 20 << 1000;
        QTest::newRow("house numbers of no kind") << 21 << 7;
        QTest::newRow("street runs miscounted") << 23 << 1;
        QTest::newRow("a street with accents past the rows") << 24 << 1000;
        QTest::newRow("streets without accents past their text") << 25 << 1;
        QTest::newRow("window streets past their bytes") << 29 << 1;
        QTest::newRow("a window's streets cut short") << 30 << 0;
        QTest::newRow("streets with accents counted past theirs") << 32 << 1000;
    }
    void anIndexThatDoesNotHoldTogetherIsIgnored()
    {
        QFETCH(int, part);
        QFETCH(int, change);
        QTemporaryDir dir;
        const CacheFiles::Disk disk{dir.path(), std::size_t(1) << 30};
        RowStore rows({"CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"});
        // Streets with stretches, a building and accents, for every part of the index.
        for (int r = 0; r < 300; ++r) {
            rows.appendCell(0, std::to_string(1000000 + r));
            if (r % 5 == 0)
                rows.appendCell(1, "AVENIDA SÃO JOÃO - DE " + std::to_string(r + 1) + " A " + std::to_string(r + 3) +
                                       " - LADO ÍMPAR");
            else if (r % 5 == 1)
                rows.appendCell(1, r % 2 ? "AVENIDA PAULISTA" : "AVENIDA PAULISTA " + std::to_string(r));
            else
                rows.appendCell(1, "RUA " + std::to_string(r % 37) + " DE MAIO");
            rows.appendCell(2, r % 2 ? "CENTRO" : "LAPA");
            rows.appendCell(3, "SÃO PAULO");
            rows.appendCell(4, "SP");
            rows.endRow();
        }
        const addressdb::StreetIndex made(addressdb::StreetIndex::addressColumnsOf(rows, 1));
        // The same index, but for the part changed.
        addressdb::StreetIndex kept;
        const QList<QByteArray> parts = partsOf(made);
        int at = 0;
        kept.forEachPart([&](auto& p) {
            const QByteArray& bytes = parts[at];
            using Part = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<Part, int>) {
                std::memcpy(&p, bytes.constData(), sizeof p);
                if (at == part) p += change;
            } else {
                p.resize(static_cast<std::size_t>(bytes.size()) / sizeof(p[0]));
                std::memcpy(p.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
                if (at == part) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(p[0])>, addressdb::HouseNumbers>)
                        p.back().kind = static_cast<addressdb::HouseNumbers::Kind>(change);
                    else if constexpr (sizeof(p[0]) == 1)
                        p.back() = static_cast<std::decay_t<decltype(p[0])>>(p.back() | 0x80);
                    else
                        p.back() += static_cast<uint32_t>(change);
                }
            }
            ++at;
        });
        CacheFiles::write(disk, QStringLiteral("SP"), "b", rows.columnViews(), rows.rowCount(), 1, kept);
        RowStore spare;
        CacheFiles::SavedIndex index;
        const std::optional<RowStore> back = CacheFiles::read(disk, QStringLiteral("SP"), "b", spare, nullptr, &index);
        QCOMPARE(back.has_value(), part < 0);
        if (part < 0) {
            for (const QByteArray& bytes : parts)
                QVERIFY(!bytes.isEmpty()); // every part made, and read back below
            QCOMPARE(ceps(*back), ceps(rows));
            QCOMPARE(index.streetColumn, 1);
            QCOMPARE(partsOf(*index.index), parts);
        }
    }

    // A database rebuilt at the same path is another build: its rows, whatever was kept.
    void aRebuiltDatabaseNeverGivesTheOldRows_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("kept in memory") << false;
        QTest::newRow("kept in a file") << true;
    }
    void aRebuiltDatabaseNeverGivesTheOldRows()
    {
        QFETCH(bool, restart);
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        auto loader = std::make_unique<UfLoader>(params);
        std::optional<LoadedRows> sp = loadUf(*loader, QStringLiteral("SP"));
        QVERIFY(sp);
        QVERIFY(loadUf(*loader, QStringLiteral("RJ")));
        loader->recycle(std::move(*sp));

        build(file, laterRows(), true);
        if (restart) loader = std::make_unique<UfLoader>(params);
        Source from{};
        sp = loadUf(*loader, QStringLiteral("SP"), &from);
        QVERIFY(sp);
        QCOMPARE(from, Source::Database);
        QCOMPARE(ceps(sp->rows), QStringList{"05000000"});
        // What is kept now is the new build's.
        loader = std::make_unique<UfLoader>(params);
        sp = loadUf(*loader, QStringLiteral("SP"), &from);
        QVERIFY(sp);
        QCOMPARE(from, Source::Disk);
        QCOMPARE(ceps(sp->rows), QStringList{"05000000"});
    }

    // Rows kept in memory stay there while a load checks their build: a load that fails (the
    // database away for a moment) leaves them kept, and the next one gives them, the very buffers.
    void aFailedLoadLeavesTheRowsKept()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        UfLoader loader(testsupport::embeddedParams(file)); // kept in memory only: no cache folder
        std::optional<LoadedRows> sp = loadUf(loader, QStringLiteral("SP"));
        QVERIFY(sp);
        QCOMPARE(sp->uf, QStringLiteral("SP"));
        const char* bytes = sp->rows.columnBytes(0).data();
        loader.recycle(std::move(*sp));

        const QString away = db.path(QStringLiteral("away.FDB"));
        QVERIFY(QFile::rename(file, away));
        QSignalSpy failed(&loader, &UfLoader::failed);
        QVERIFY(!loadUf(loader, QStringLiteral("SP")));
        QCOMPARE(failed.size(), 1);

        QVERIFY(QFile::rename(away, file));
        Source from{};
        sp = loadUf(loader, QStringLiteral("SP"), &from);
        QVERIFY(sp);
        QCOMPARE(from, Source::Memory);
        QCOMPARE(static_cast<const void*>(sp->rows.columnBytes(0).data()), static_cast<const void*>(bytes));
        QCOMPARE(ceps(sp->rows), sampleCeps(testsupport::sampleRows(), QStringLiteral("SP")));
    }

    void aWritableDatabaseIsNeverKept()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), false);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        UfLoader loader(params);
        std::optional<LoadedRows> sp = loadUf(loader, QStringLiteral("SP"));
        QVERIFY(sp);
        QVERIFY(loadUf(loader, QStringLiteral("RJ")));
        loader.recycle(std::move(*sp));
        Source from{};
        QVERIFY(loadUf(loader, QStringLiteral("SP"), &from));
        QCOMPARE(from, Source::Database);
        QCOMPARE(cacheFiles(params.cacheFolder), QStringList{});
    }

    void theMemoryBoundDropsTheLeastRecentlyUsed()
    {
        const std::size_t one = rowsOf(QStringLiteral("SP"), 20000, 8).memoryBytes();
        UfCache cache(one * 5 / 2, 0, {});
        QVERIFY(
            cache.keep(withBuild(QStringLiteral("SP"), rowsOf(QStringLiteral("SP"), 20000, 8), "b")).empty());
        QVERIFY(
            cache.keep(withBuild(QStringLiteral("RJ"), rowsOf(QStringLiteral("RJ"), 20000, 8), "b")).empty());
        // SP used again: RJ is now the least recently used.
        std::optional<LoadedRows> sp = cache.take(QStringLiteral("SP"));
        QVERIFY(sp);
        QVERIFY(cache.keep(std::move(*sp)).empty());
        std::vector<RowStore> dropped =
            cache.keep(withBuild(QStringLiteral("MG"), rowsOf(QStringLiteral("MG"), 20000, 8), "b"));
        QCOMPARE(dropped.size(), std::size_t(1));
        QCOMPARE(QString::fromUtf8(dropped[0].text(0, 1)), QStringLiteral("RJ"));
        QVERIFY(cache.holds(QStringLiteral("SP")) && cache.holds(QStringLiteral("MG")));
        QVERIFY(cache.memoryUsed() <= cache.memoryBound());
        // Rows larger than the whole bound are not kept at all.
        dropped = cache.keep(withBuild(QStringLiteral("BA"), rowsOf(QStringLiteral("BA"), 60000, 8), "b"));
        QCOMPARE(dropped.size(), std::size_t(1));
        QVERIFY(!cache.holds(QStringLiteral("BA")) && cache.holds(QStringLiteral("SP")));
        // Rows twice the size of the others make room by dropping both.
        dropped = cache.keep(withBuild(QStringLiteral("RS"), rowsOf(QStringLiteral("RS"), 40000, 8), "b"));
        QCOMPARE(dropped.size(), std::size_t(2));
        QVERIFY(cache.holds(QStringLiteral("RS")) && !cache.holds(QStringLiteral("SP")));
        QVERIFY(cache.memoryUsed() <= cache.memoryBound());
    }

    void theDiskBoundRemovesTheLeastRecentlyUsed()
    {
        QTemporaryDir dir;
        const RowStore rows = rowsOf(QStringLiteral("SP"), 20000, 8);
        CacheFiles::Disk disk{dir.filePath(QStringLiteral("db1")), std::size_t(1) << 30};
        CacheFiles::write(disk, QStringLiteral("SP"), "b", rows);
        const qint64 size = QFileInfo(CacheFiles::fileName(disk, QStringLiteral("SP"))).size();
        QVERIFY(size > 0);
        disk.bound = static_cast<std::size_t>(size * 5 / 2);
        CacheFiles::write(disk, QStringLiteral("RJ"), "b", rows);
        auto age = [&](const QString& uf, int seconds) {
            QFile f(CacheFiles::fileName(disk, uf));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                                  QFileDevice::FileModificationTime));
        };
        age(QStringLiteral("SP"), 20);
        age(QStringLiteral("RJ"), 10);
        RowStore spare;
        QVERIFY(CacheFiles::read(disk, QStringLiteral("SP"), "b", spare)); // SP used: RJ is the oldest
        // Another database's files count against the same bound.
        CacheFiles::Disk other{dir.filePath(QStringLiteral("db2")), disk.bound};
        CacheFiles::write(other, QStringLiteral("MG"), "b", rows);
        QCOMPARE(QFileInfo::exists(CacheFiles::fileName(disk, QStringLiteral("RJ"))), false);
        QVERIFY(QFileInfo::exists(CacheFiles::fileName(disk, QStringLiteral("SP"))));
        QVERIFY(QFileInfo::exists(CacheFiles::fileName(other, QStringLiteral("MG"))));
        // A UF larger than the whole bound is not written.
        CacheFiles::write(disk, QStringLiteral("BA"), "b", rowsOf(QStringLiteral("BA"), 60000, 8));
        QVERIFY(!QFileInfo::exists(CacheFiles::fileName(disk, QStringLiteral("BA"))));
    }

    // A program closed right after the rows are shown keeps them: the loader let go of waits for
    // the file being written.
    void aQuickCloseKeepsTheFile()
    {
        testsupport::TestDatabase db;
        std::vector<testsupport::Row> many;
        // Some 20 MB of rows: their file takes a while to write.
        for (int i = 0; i < 40000; ++i)
            many.push_back({QStringLiteral("2%1").arg(i, 7, 10, QLatin1Char('0')).toStdString(),
                            QStringLiteral("RUA %1 ").arg(i).toStdString() + std::string(500, 'A'), "CENTRO",
                            "SALVADOR", "BA"});
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), many, true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        auto loader = std::make_unique<UfLoader>(params);
        // Closed as the rows come, at the event loop's next turn (a loop of its own, which wakes
        // as soon as the rows are told, as the window's does).
        QEventLoop loop;
        QObject::connect(loader.get(), &UfLoader::loaded, &loop, [&] {
            QTimer::singleShot(0, &loop, [&] {
                loader.reset();
                loop.quit();
            });
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loader->load(QStringLiteral("BA"));
        loop.exec();
        QVERIFY(!loader);
        QCOMPARE(cacheFiles(params.cacheFolder).size(), 1);
        UfLoader restarted(params);
        QCOMPARE(ceps(loadUf(restarted, QStringLiteral("BA")).value_or(LoadedRows()).rows).size(), 40000);
        QCOMPARE(restarted.lastSource(), Source::Disk);
    }

    // A cache folder that others may write in is not this user's: nothing in it is read or written
    // (another user could have put there what this user's program would show), and the loader says
    // so once.
    void aFolderOthersMayWriteInIsNotUsed()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        const QString folder =
            UfCache(params.cacheMemoryBytes, params.cacheDiskBytes, params.cacheFolder).disk(params).folder;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        UfLoader loader(params);
        QSignalSpy notKept(&loader, &UfLoader::notKept);
        QVERIFY(loadUf(loader, QStringLiteral("SP")));
        QVERIFY(loadUf(loader, QStringLiteral("RJ")));
        QCOMPARE(notKept.size(), 1);
        QVERIFY2(
            notKept.at(0).at(0).toString().contains(QStringLiteral("other users may write in the folder")),
            qPrintable(notKept.at(0).at(0).toString()));
        QCOMPARE(cacheFiles(params.cacheFolder), QStringList());
    }

    // Two OS users of one home folder: each keeps its rows in a folder of its own, which the other
    // can neither read nor write; where the cache folder is not the second user's to write in, its
    // loads go on without it, and it is told once why.
    void twoUsersOfOneHome_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a folder both may write in") << true << "LOADED 2 FROM Disk";
        QTest::newRow("the first user's folder") << false << "NOT KEPT";
    }
    void twoUsersOfOneHome()
    {
        QFETCH(bool, shared);
        QFETCH(QString, expected);
        if (::geteuid() != 0) QSKIP("needs root to run a process as another user");
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (tool.isEmpty()) QSKIP("setpriv is not installed");
        QTemporaryDir dir(QStringLiteral("/tmp/tst_ufcache-XXXXXX"));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
        const QString file =
            build(dir.filePath(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        const QString cache = dir.filePath(QStringLiteral("home/.cache/ceptarncon"));
        QVERIFY(QDir().mkpath(cache));
        // A home shared by a group writes with the group's umask (0775); else the first user's own.
        QVERIFY(QFile::setPermissions(cache, QFileDevice::Permissions(shared ? 0x7777 : 0x7755)));
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = cache;
        {
            UfLoader loader(params);
            QVERIFY(loadUf(loader, QStringLiteral("RJ")));
        }
        const QStringList mine = cacheFiles(cache);
        QCOMPARE(mine.size(), 1);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("CEPTARN_CHILD_DB"), file);
        env.insert(QStringLiteral("CEPTARN_CHILD_CACHE"), cache);
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(tool, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                           QStringLiteral("childLoad")});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("NOT KEPT")), shared ? 0 : 2); // once in each run
        // The first user's file as it was, and its own again.
        const QStringList now = cacheFiles(cache);
        QVERIFY(now.contains(mine.first()));
        QCOMPARE(now.size(), shared ? 2 : 1);
        UfLoader again(params);
        Source from{};
        QVERIFY(loadUf(again, QStringLiteral("RJ"), &from));
        QCOMPARE(from, Source::Disk);
    }

    // A program killed while it writes a file leaves its part behind: the next program's first load
    // removes it, while a part another program is writing stays, and counts toward the bound.
    void aPartLeftByAKilledWriteIsRemoved()
    {
        testsupport::TestDatabase db;
        const QString file = build(db.path(QStringLiteral("CEPTARN.FDB")), testsupport::sampleRows(), true);
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = db.path(QStringLiteral("cache"));
        const CacheFiles::Disk disk = UfCache(0, params.cacheDiskBytes, params.cacheFolder).disk(params);
        auto parts = [&] { return QDir(disk.folder).entryList({QStringLiteral("*.part")}, QDir::Files); };

        // A writer killed mid-write: this program run again as `childWrite`, which writes for ever.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CEPTARN_CHILD_CACHE"), disk.folder);
        child.setProcessEnvironment(env);
        for (int attempt = 0; attempt < 20 && parts().isEmpty(); ++attempt) {
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childWrite")});
            QVERIFY(child.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!parts().isEmpty(), 20000);
            child.kill(); // SIGKILL: no clean-up of its own
            QVERIFY(child.waitForFinished());
        }
        QCOMPARE(parts().size(), 1);
        const QString killed = parts().front();

        // A part being written by a program that runs: held as its writer holds it.
        const QString held = disk.folder + QStringLiteral("/RJ.ufrows.writing.part");
        std::optional<addressdb::PartLock> writing(std::in_place, std::filesystem::path(held.toStdString()));
        QVERIFY(writing->held());

        UfLoader restarted(params);
        QVERIFY(loadUf(restarted, QStringLiteral("SP")));
        QCOMPARE(parts(), QStringList{QStringLiteral("RJ.ufrows.writing.part")});
        QVERIFY(!parts().contains(killed));

        // What is being written counts toward the bound: past it, the oldest file goes.
        const RowStore rows = rowsOf(QStringLiteral("SP"), 20000, 8);
        CacheFiles::write(disk, QStringLiteral("SP"), "b", rows);
        const qint64 size = QFileInfo(CacheFiles::fileName(disk, QStringLiteral("SP"))).size();
        QVERIFY(size > 0);
        QVERIFY(QFile::resize(held, size));
        {
            QFile old(CacheFiles::fileName(disk, QStringLiteral("SP")));
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                    QFileDevice::FileModificationTime));
        }
        CacheFiles::write({disk.folder, static_cast<std::size_t>(size * 5 / 2)}, QStringLiteral("MG"), "b",
                       rows);
        QVERIFY(!QFileInfo::exists(CacheFiles::fileName(disk, QStringLiteral("SP"))));
        QVERIFY(QFileInfo::exists(held));
        writing.reset();
        CacheFiles::sweep(disk); // let go of: a part of nobody's now
        QCOMPARE(parts(), QStringList{});
    }

    // Parts being written can hold more than the bound leaves once the oldest file is gone: the sweep
    // after a write stops short of the file it has just written.
    void theSweepKeepsTheFileJustWritten()
    {
        QTemporaryDir dir;
        const RowStore rows = rowsOf(QStringLiteral("SP"), 20000, 8);
        const CacheFiles::Disk disk{dir.filePath(QStringLiteral("db1")), std::size_t(1) << 30};
        CacheFiles::write(disk, QStringLiteral("SP"), "b", rows);
        const QString older = CacheFiles::fileName(disk, QStringLiteral("SP"));
        const qint64 size = QFileInfo(older).size();
        QVERIFY(size > 0);
        {
            QFile old(older);
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60),
                                    QFileDevice::FileModificationTime));
        }
        const QString held = disk.folder + QStringLiteral("/RJ.ufrows.writing.part");
        const addressdb::PartLock writing(std::filesystem::path(held.toStdString()));
        QVERIFY(writing.held());
        QVERIFY(QFile::resize(held, 2 * size));

        CacheFiles::write({disk.folder, static_cast<std::size_t>(size * 5 / 2)}, QStringLiteral("MG"), "b", rows);
        QVERIFY(!QFileInfo::exists(older));
        QVERIFY(QFileInfo::exists(CacheFiles::fileName(disk, QStringLiteral("MG"))));
        QVERIFY(QFileInfo::exists(held));
    }

    // Run by aPartLeftByAKilledWriteIsRemoved in a process of its own, until it is killed.
    void childWrite()
    {
        const QString folder = qEnvironmentVariable("CEPTARN_CHILD_CACHE");
        if (folder.isEmpty()) QSKIP("run by aPartLeftByAKilledWriteIsRemoved");
        const RowStore rows = rowsOf(QStringLiteral("SP"), 3000000, 8);
        const CacheFiles::Disk disk{folder, std::size_t(1) << 32};
        for (;;)
            CacheFiles::write(disk, QStringLiteral("SP"), "b", rows);
    }

    // Whatever a file holds, it gives the rows it was written with or nothing.
    void aDamagedOrForeignFileIsIgnored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("read");
        QTest::newRow("intact") << "none" << true;
        QTest::newRow("cut short") << "cut" << false;
        QTest::newRow("one more byte") << "longer" << false;
        QTest::newRow("a text byte changed") << "text" << false;
        QTest::newRow("a row end changed") << "end" << false;
        QTest::newRow("a column length past the file") << "length" << false;
        QTest::newRow("another format") << "format" << false;
        QTest::newRow("another build") << "build" << false;
        QTest::newRow("another UF's file") << "uf" << false;
        QTest::newRow("not a cache file") << "foreign" << false;
        QTest::newRow("empty") << "empty" << false;
    }
    void aDamagedOrForeignFileIsIgnored()
    {
        QFETCH(QString, damage);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const CacheFiles::Disk disk{dir.path(), std::size_t(1) << 30};
        RowStore rows = rowsOf(QStringLiteral("SP"), 1000, 8);
        CacheFiles::write(disk, QStringLiteral("SP"), "build-1", rows);
        const QString path = CacheFiles::fileName(disk, QStringLiteral("SP"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Where the parts are: header 16, build 8 + 7, UF 8 + 2, rows, columns 8 each, then the
        // first column's name (8 + 3) and text length, ..., the texts.
        const qsizetype firstLength = 16 + 15 + 10 + 16 + 11;
        const qsizetype firstText = firstLength + 8 + 8 + 2 + 8;
        QByteArray build = "build-1";
        QString uf = QStringLiteral("SP");
        if (damage == "cut") bytes.chop(9);
        if (damage == "longer") bytes += 'x';
        if (damage == "text") bytes[firstText + 10] = 'X';
        if (damage == "end") bytes[firstText + 8000 + 4 * 500] ^= 1;
        if (damage == "length") bytes.replace(firstLength, 8, QByteArray(8, '\x7f'));
        if (damage == "format") bytes[8] = 1; // the format before, with the street forms' flag
        if (damage == "build") build = "build-2";
        if (damage == "uf") uf = QStringLiteral("RJ");
        if (damage == "foreign") bytes = QByteArray(bytes.size(), 'Z');
        if (damage == "empty") bytes.clear();
        QVERIFY(testsupport::writeFile(path, bytes));
        if (uf != QStringLiteral("SP")) QVERIFY(QFile::rename(path, CacheFiles::fileName(disk, uf)));
        RowStore spare;
        const std::optional<RowStore> back = CacheFiles::read(disk, uf, build, spare);
        QCOMPARE(back.has_value(), read);
        if (read) QCOMPARE(ceps(*back), ceps(rows));
    }

    // A desk user outside the engine's group (setpriv to nobody) and a read-only mount (a mount
    // namespace of its own): this test program run again as `childLoad`, which loads SP and says.
    // The file keeps the rights the builder gave it unless `readableByAll`.
    void deskUsersAndReadOnlyMedia_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("readableByAll");
        QTest::addColumn<QString>("expected");
        QTest::newRow("another user, read-only build") << "user" << true << false << "LOADED 9";
        QTest::newRow("another user, writable file readable by all")
            << "user" << false << true << "adduser nobody firebird";
        QTest::newRow("another user, writable build")
            << "user" << false << false
            << "cannot be opened by the user \"nobody\": the file (root:root, 0660) does not let this user "
               "read it (it lacks the read permission, r)";
        QTest::newRow("another user, folder closed")
            << "user-closed-folder" << true << false
            << "cannot be opened by the user \"nobody\": the folder \"%1\" (root:root, 0700) does not "
               "let this user through (it lacks the search permission, x)";
        QTest::newRow("read-only mount") << "mount" << true << false << "LOADED 9";
        QTest::newRow("read-only mount, writable file")
            << "mount" << false << true << "gfix -user SYSDBA -mode read_only";
    }
    void deskUsersAndReadOnlyMedia()
    {
        QFETCH(QString, how);
        QFETCH(bool, readOnly);
        QFETCH(bool, readableByAll);
        QFETCH(QString, expected);
        if (::geteuid() != 0) QSKIP("needs root to run a process as another user or to mount");
        const bool closedFolder = how == "user-closed-folder";
        if (closedFolder) how = QStringLiteral("user");
        const QString tool = QStandardPaths::findExecutable(how == "user" ? "setpriv" : "unshare");
        if (tool.isEmpty()) QSKIP("setpriv or unshare is not installed");
        // A folder every user can read, outside the test's private one.
        QTemporaryDir dir(QStringLiteral("/tmp/tst_ufcache-XXXXXX"));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup));
        const QString folder = closedFolder ? dir.filePath(QStringLiteral("closed")) : dir.path();
        QVERIFY(QDir().mkpath(folder));
        const QString file =
            build(folder + QStringLiteral("/CEPTARN.FDB"), testsupport::sampleRows(), readOnly);
        if (closedFolder) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
            expected = expected.arg(folder);
        }
        if (readableByAll)
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"FIREBIRD", "FIREBIRD_LOCK", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        QProcess child;
        QStringList args;
        if (how == "user") {
            env.insert(QStringLiteral("CEPTARN_CHILD_DB"), file);
            env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
            args << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                 << QStringLiteral("--clear-groups") << QCoreApplication::applicationFilePath()
                 << QStringLiteral("childLoad");
        } else {
            const QString mnt = dir.filePath(QStringLiteral("ro"));
            QVERIFY(QDir().mkpath(mnt));
            env.insert(QStringLiteral("CEPTARN_CHILD_DB"), mnt + QStringLiteral("/CEPTARN.FDB"));
            args << QStringLiteral("-m") << QStringLiteral("sh") << QStringLiteral("-c")
                 << QStringLiteral(
                        "mount -t tmpfs none \"$1\" && cp \"$2\" \"$1\"/ && mount -o remount,ro \"$1\" "
                        "|| { echo MOUNT-REFUSED; exit 0; }; exec \"$3\" childLoad")
                 << QStringLiteral("sh") << mnt << file << QCoreApplication::applicationFilePath();
        }
        child.setProcessEnvironment(env);
        child.start(tool, args);
        // Generous: the child is never killed while inside the engine.
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        if (out.contains(QStringLiteral("MOUNT-REFUSED"))) QSKIP("mounting is not allowed here");
        if (out.contains(QStringLiteral("unshare: ")) || child.exitCode() != 0)
            qWarning().noquote() << child.readAllStandardError();
        QVERIFY2(out.contains(expected), qPrintable(out));
        if (how == "user" && !out.contains(QStringLiteral("LOADED")))
            QVERIFY2(out.contains(file), qPrintable(out)); // by its name
    }

    // Run by deskUsersAndReadOnlyMedia in a process of its own.
    void childLoad()
    {
        const QString file = qEnvironmentVariable("CEPTARN_CHILD_DB");
        if (file.isEmpty()) QSKIP("run by deskUsersAndReadOnlyMedia and twoUsersOfOneHome");
        ConnectionParams params = testsupport::embeddedParams(file);
        params.cacheFolder = qEnvironmentVariable("CEPTARN_CHILD_CACHE");
        const QString uf = params.cacheFolder.isEmpty() ? QStringLiteral("SP") : QStringLiteral("RJ");
        // With a cache folder, loaded a second time by a loader just started, as a program started again.
        for (int run = 0; run < (params.cacheFolder.isEmpty() ? 1 : 2); ++run) {
            UfLoader loader(params);
            QSignalSpy failed(&loader, &UfLoader::failed);
            QObject::connect(&loader, &UfLoader::notKept,
                             [](const QString& why) { std::printf("NOT KEPT %s\n", qPrintable(why)); });
            std::optional<LoadedRows> rows = loadUf(loader, uf);
            if (rows)
                std::printf("LOADED %d FROM %s\n", rows->rows.rowCount(),
                            loader.lastSource() == Source::Disk ? "Disk" : "elsewhere");
            else
                std::printf("FAILED %s\n",
                            failed.isEmpty() ? "" : qPrintable(failed.front().at(1).toString()));
        }
        std::fflush(stdout);
    }
};

// No window is needed, so the program also runs without a display, as the child started for
// another user has to.
QTEST_GUILESS_MAIN(TestUfCache)
#include "tst_ufcache.moc"
