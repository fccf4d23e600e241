// The bytes of a kept rows' file, in memory, with no folder and no database: the rows and their
// street index come back as written, and a file that is changed anywhere, cut short or longer, or of
// another UF, build or format gives nothing and hands the buffers back.

#include "addressdb/rows/KeptRowsFile.h"
#include "addressdb/rows/StreetIndex.h"
#include "support/RowCells.h"

#include <QtTest>

#include <cstring>
#include <string>

using addressdb::RowStore;
using testsupport::cells;
namespace keptrows = addressdb::keptrows;

namespace {

RowStore streets(int count)
{
    RowStore rows({"CEP", "LOGRADOURO", "BAIRRO", "UF"});
    for (int r = 0; r < count; ++r) {
        rows.appendCell(0, std::to_string(1000000 + r));
        rows.appendCell(1, "RUA " + std::to_string(r % 37) + " DE MAIO");
        if (r % 5)
            rows.appendCell(2, r % 2 ? "SÃO JOÃO" : "LAPA");
        else
            rows.appendNull(2);
        rows.appendCell(3, "SP");
        rows.endRow();
    }
    return rows;
}

// The whole file of `rows` (with their index when given), its checksum last, as a writer leaves it.
QByteArray fileOf(const RowStore& rows, const QByteArray& build, const addressdb::StreetIndex* index)
{
    keptrows::Image image;
    keptrows::ImageSink sink(image);
    keptrows::putRows(sink, build, QStringLiteral("SP"), rows.columnViews(),
                      static_cast<std::size_t>(rows.rowCount()));
    keptrows::putIndex(sink, 1, index);
    const uint64_t sum = keptrows::checksumOf(image);
    QByteArray bytes(image.bytes.data(), static_cast<qsizetype>(image.bytes.size()));
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    return bytes;
}

} // namespace

class TestKeptRowsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Read for its build, or for whatever build it is (which it then tells), the rows come back
    // cell for cell, the index as made.
    void theRowsComeBackAsWritten_data()
    {
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<QByteArray>("asked");
        QTest::newRow("rows alone") << false << QByteArray("build-1");
        QTest::newRow("with their index") << true << QByteArray("build-1");
        QTest::newRow("any build") << true << QByteArray();
    }
    void theRowsComeBackAsWritten()
    {
        QFETCH(bool, withIndex);
        QFETCH(QByteArray, asked);
        const RowStore rows = streets(500);
        const addressdb::StreetIndex made(addressdb::StreetIndex::addressColumnsOf(rows, 1));
        const QByteArray bytes = fileOf(rows, "build-1", withIndex ? &made : nullptr);
        QVERIFY(bytes.size() <=
                qsizetype(keptrows::fileBytes(rows.columnViews(), 500, withIndex ? &made : nullptr)));
        keptrows::MemorySource source(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        RowStore spare;
        QByteArray saved;
        keptrows::SavedIndex index;
        const std::optional<RowStore> back =
            keptrows::takeRows(source, QStringLiteral("SP"), asked, spare, &saved, &index);
        QVERIFY(back);
        QCOMPARE(cells(*back), cells(rows));
        QCOMPARE(saved, QByteArray("build-1"));
        QCOMPARE(index.streetColumn, withIndex ? 1 : -1);
        QCOMPARE(bool(index.index), withIndex);
        if (withIndex) QVERIFY(index.index->holdsTogether(rows.rowCount()));
    }

    // Any byte changed (a header's, a text's, a row end's, the index's or the checksum's), the file
    // cut short or longer, another UF, build or format: nothing, and the buffers back in `spare`.
    void anyDamageGivesNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("at"); // from the end when negative
        QTest::newRow("the magic") << "flip" << 0;
        QTest::newRow("the format") << "format" << 8;
        QTest::newRow("a text byte") << "flip" << 200;
        QTest::newRow("the middle") << "flip" << -1;
        QTest::newRow("the index") << "flip" << -40;
        QTest::newRow("the checksum") << "flip" << -3;
        QTest::newRow("cut short") << "cut" << 1;
        QTest::newRow("one more byte") << "longer" << 0;
        QTest::newRow("another build") << "build" << 0;
        QTest::newRow("another UF") << "uf" << 0;
    }
    void anyDamageGivesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(int, at);
        const RowStore rows = streets(500);
        const addressdb::StreetIndex made(addressdb::StreetIndex::addressColumnsOf(rows, 1));
        QByteArray bytes = fileOf(rows, "build-1", &made);
        const qsizetype place = at == -1 ? bytes.size() / 2 : at < 0 ? bytes.size() + at : at;
        QByteArray build = "build-1";
        QString uf = QStringLiteral("SP");
        if (damage == "flip") bytes[place] = static_cast<char>(bytes[place] ^ 0x10);
        if (damage == "format") bytes[place] = static_cast<char>(keptrows::kFormat + 1);
        if (damage == "cut") bytes.chop(at);
        if (damage == "longer") bytes += '\0';
        if (damage == "build") build = "build-2";
        if (damage == "uf") uf = QStringLiteral("RJ");
        keptrows::MemorySource source(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        RowStore spare = streets(2000);
        const std::size_t lent = spare.memoryBytes();
        const std::optional<RowStore> back = keptrows::takeRows(source, uf, build, spare);
        QVERIFY(!back);
        // Found before or after the rows were read into them, the buffers lent come back.
        QVERIFY2(spare.memoryBytes() >= lent,
                 qPrintable(QStringLiteral("%1 of %2").arg(spare.memoryBytes()).arg(lent)));
    }
};

QTEST_GUILESS_MAIN(TestKeptRowsFile)
#include "tst_keptrowsfile.moc"
