// The builder's readers on damaged input, each rule on a small fixture: nothing lost without a word.
// A damaged line is counted with its file:line and the next line read as a record; a line past any
// record of its source is refused without being kept; a key table without a row fails the build;
// text in UTF-8 where Windows-1252 was expected is read as UTF-8 and said; NULs, control bytes and
// CEPs given twice are counted; a zip cut short and a device given as input are said as such.

#include "dbbuild/SourceFiles.h"
#include "support/MkdbRun.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <zip.h>

#include <cstring>
#include <map>

#include <sys/resource.h>

namespace {

using Run = testsupport::MkdbRun;
using testsupport::mkdb;

using Files = std::map<QString, QByteArray>;

// The open dump: one file of addresses of AC, its cities and states.
Files dump(const QByteArray& addresses, const QByteArray& cities = "7735,Rio Branco,1\n")
{
    return {{"states.csv", "1,Acre,AC\n"}, {"cities.csv", cities}, {"ac.cepaberto_parte_1.csv", addresses}};
}

// The directory, delimited: one locality with a district, one street, and the other tables.
const QByteArray kLocalities = "1@AC@Rio Branco@@1@M@@R BRANCO@1200401\r\n";
Files directory(const QByteArray& localities = kLocalities,
                const QByteArray& districts = "20@AC@1@Centro@CENTRO\r\n")
{
    return {{"Delimitado/LOG_LOCALIDADE.TXT", localities},
            {"Delimitado/LOG_BAIRRO.TXT", districts},
            {"Delimitado/LOG_LOGRADOURO_AC.TXT", "200@AC@1@20@@Brasil@@69900001@Rua@S@R Brasil\r\n"},
            {"Delimitado/LOG_GRANDE_USUARIO.TXT", ""},
            {"Delimitado/LOG_UNID_OPER.TXT", ""},
            {"Delimitado/LOG_CPC.TXT", ""}};
}

const QByteArray kHeader = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n";

void writeFolder(const QString& root, const Files& files)
{
    for (const auto& [name, bytes] : files) {
        const QString path = root + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(testsupport::writeFile(path, bytes));
    }
}

// Every row as "CEP|LOGRADOURO|BAIRRO|CIDADE|UF".
QStringList tableRows(const QString& database)
{
    testsupport::OpenQuery table(database);
    QStringList rows;
    for (int i = 0; i < table.query.recordCount(); ++i) {
        table.query.setCurrentRow(i);
        QStringList fields;
        for (const char* column : {"CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"})
            fields << table.query.fieldValue(QLatin1String(column)).value_or(QStringLiteral("NULL"));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// A stream of `size` bytes of `fill`, then `tail`, made as it is read.
class MadeStream : public dbbuild::ByteStream {
public:
    MadeStream(std::size_t size, char fill, std::string tail) : m_left(size), m_fill(fill), m_tail(std::move(tail)) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        if (m_left > 0) {
            const std::size_t n = std::min(size, m_left);
            std::memset(buffer, m_fill, n);
            m_left -= n;
            return n;
        }
        const std::size_t n = std::min(size, m_tail.size() - m_tailRead);
        std::memcpy(buffer, m_tail.data() + m_tailRead, n);
        m_tailRead += n;
        return n;
    }

private:
    std::size_t m_left;
    char m_fill;
    std::string m_tail;
    std::size_t m_tailRead = 0;
};

} // namespace

class TestReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each rule as a user meets it: the input, the rows built, and the summary's line for it.
    void damagedRecordsAreCountedAndTheRestTaken_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("summary");
        const QByteArray good = "69900001,Beco Estado do Acre,,Base,7735,1\n";
        const QByteArray next = "69900003,Rua Três,,Centro,7735,1\n";
        const QStringList goodRows{"69900001|BECO ESTADO DO ACRE|BASE|RIO BRANCO|AC",
                                   "69900003|RUA TRÊS|CENTRO|RIO BRANCO|AC"};
        QTest::newRow("dump: a stray quote damages its own line only")
            << "dump" << good + "69900002,\"Rua Um, Dois,,Centro,7735,1\n" + next << goodRows
            << "1  a quoted field not closed on its line (a stray quote): the line is damaged "
               "(ac.cepaberto_parte_1.csv:2)";
        QTest::newRow("dump: a line past any record")
            << "dump" << good + QByteArray(100 * 1024, 'x') + "\n" + next << goodRows
            << "1  a line longer than any record of its source can be (ac.cepaberto_parte_1.csv:2)";
        QTest::newRow("dump: a line past any record, with no end")
            << "dump" << good + next + QByteArray(3 << 20, '@') << goodRows
            << "1  a line longer than any record of its source can be (ac.cepaberto_parte_1.csv:3)";
        QTest::newRow("directory: UTF-8 where Windows-1252 is expected")
            << "directory" << QByteArray("1@AC@Rio Branco de Sa\xC3\xBA" "de@@1@M@@R BRANCO@1200401\r\n")
            << QStringList{"69900001|RUA BRASIL|CENTRO|RIO BRANCO DE SAÚDE|AC"}
            << "1  text in UTF-8 where the directory's Windows-1252 was expected, read as UTF-8 "
               "(Delimitado/LOG_LOCALIDADE.TXT:1)";
        QTest::newRow("tsv: a NUL byte")
            << "tsv" << kHeader + "69900001\tRUA" + QByteArray(1, '\0') + "A\tCENTRO\tRIO BRANCO\tAC\n"
            << QStringList{"69900001|RUA A|CENTRO|RIO BRANCO|AC"} << "1  a NUL byte in its text, read as a blank (line 2)";
        QTest::newRow("tsv: a NUL after the UF")
            << "tsv" << kHeader + "69900001\tRUA A\tCENTRO\tRIO BRANCO\tAC" + QByteArray(1, '\0') + "\n"
            << QStringList{"69900001|RUA A|CENTRO|RIO BRANCO|AC"} << "1  a NUL byte in its text, read as a blank (line 2)";
        QTest::newRow("tsv: control bytes")
            << "tsv" << kHeader + "69900001\tRUA\x01" "A\tCEN\x1BTRO\tRIO BRANCO\tAC\n"
            << QStringList{"69900001|RUA A|CEN TRO|RIO BRANCO|AC"}
            << "1  a control character in its text, read as a blank (line 2)";
        QTest::newRow("directory: a byte Windows-1252 leaves undefined")
            << "directory" << QByteArray("1@AC@Rio\x81" "Branco@@1@M@@R BRANCO@1200401\r\n")
            << QStringList{"69900001|RUA BRASIL|CENTRO|RIO BRANCO|AC"}
            << "1  a control character in its text, read as a blank (Delimitado/LOG_LOGRADOURO_AC.TXT:1)";
        QTest::newRow("tsv: a CEP given twice")
            << "tsv" << kHeader + "69900001\tRUA A\tCENTRO\tRIO BRANCO\tAC\n69900001\tRUA B\tCENTRO\tRIO BRANCO\tAC\n"
            << QStringList{"69900001|RUA A|CENTRO|RIO BRANCO|AC", "69900001|RUA B|CENTRO|RIO BRANCO|AC"}
            << "1  a CEP an earlier row has too (both kept) (line 3)";
    }
    void damagedRecordsAreCountedAndTheRestTaken()
    {
        QFETCH(QString, form);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, rows);
        QFETCH(QString, summary);
        QTemporaryDir dir;
        QString in = dir.filePath(QStringLiteral("input"));
        if (form == "dump")
            writeFolder(in, dump(input));
        else if (form == "directory")
            writeFolder(in, directory(input));
        else
            QVERIFY(testsupport::writeFile(in += QStringLiteral(".tsv"), input));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const Run r = mkdb({in, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(tableRows(out), rows);
        QVERIFY2(r.out.contains(summary), qPrintable(r.out));
    }

    // A table every row takes its names from, with no row in it: the build fails and says which.
    void aKeyTableWithoutRowsFailsTheBuild_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        QTest::newRow("localities of empty lines") << "localities" << "LOG_LOCALIDADE.TXT holds no row";
        QTest::newRow("districts that are no records") << "districts" << "LOG_BAIRRO.TXT holds no row";
        QTest::newRow("cities of the dump, empty") << "cities" << "cities.csv holds no row";
    }
    void aKeyTableWithoutRowsFailsTheBuild()
    {
        QFETCH(QString, form);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("input"));
        if (form == "localities") writeFolder(in, directory("\r\n\r\n   \r\n"));
        if (form == "districts") writeFolder(in, directory(kLocalities, "20@AC\r\n21\r\n"));
        if (form == "cities") writeFolder(in, dump("69900001,Beco,,Base,7735,1\n", ""));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const Run r = mkdb({in, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
    }

    // A line of any length takes no more memory than the bound: it is read through and passed over,
    // and the line after it read as ever.
    void aLinePastTheBoundIsPassedOver()
    {
        MadeStream in(std::size_t(256) << 20, 'x', "\r\nnext\r\nlast");
        dbbuild::LineReader lines(in);
        std::string_view line;
        QVERIFY(lines.next(line));
        QVERIFY(lines.tooLong());
        QVERIFY(line.empty());
        QVERIFY(lines.next(line));
        QVERIFY(!lines.tooLong());
        QCOMPARE(QByteArray(line.data(), static_cast<qsizetype>(line.size())), QByteArray("next"));
        QCOMPARE(lines.lineNumber(), std::size_t(2));
        QVERIFY(lines.next(line));
        QCOMPARE(QByteArray(line.data(), static_cast<qsizetype>(line.size())), QByteArray("last"));
        QVERIFY(!lines.next(line));
    }

    // Memory that runs out while the input is read is said with the place being read, once what
    // was read is let go of (the message needs memory too).
    void memoryThatRunsOutSaysWhatWasBeingRead()
    {
        constexpr rlim_t kLimit = 100 << 20; // address space: the program and its libraries fit
        const auto limited = [&](const QStringList& args) {
            QProcess p;
            p.setChildProcessModifier([] {
                const rlimit limit{kLimit, kLimit};
                ::setrlimit(RLIMIT_AS, &limit);
            });
            p.start(QStringLiteral(CEPTARN_MKDB), args);
            p.waitForFinished(60000);
            return Run{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
        };
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small"));
        writeFolder(small, dump("69900001,Beco,,Base,7735,1\n"));
        const Run fits = limited({QStringLiteral("--writable"), QStringLiteral("--force"), QStringLiteral("--from"),
                                  QStringLiteral("dump"), small, dir.filePath(QStringLiteral("S.FDB"))});
        // The engine may want more once the rows are read; reading a small input must fit.
        if (fits.err.contains(QStringLiteral("while reading")) || (fits.exitCode != 0 && fits.err.isEmpty()))
            QSKIP("the builder needs more address space here than the limit to read at all");
        // Cities enough to fill what is left: about 20 MB of them.
        QByteArray cities;
        cities.reserve(21 << 20);
        for (int i = 0; cities.size() < (20 << 20); ++i)
            cities += QByteArray::number(i) + ",Cidade de nome bem longo para ocupar a memoria " + QByteArray::number(i) + ",1\n";
        const QString big = dir.filePath(QStringLiteral("big"));
        writeFolder(big, dump("69900001,Beco,,Base,7735,1\n", cities));
        const Run r = limited({big, dir.filePath(QStringLiteral("CEPTARN.FDB"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("the memory ran out while reading %1: cities.csv:").arg(big)),
                 qPrintable(r.err));
    }

    // Inputs that are not what they seem say what they are.
    void inputsThatAreNotWhatTheySeem_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("a zip cut short") << "ZIP" << "is cut short: its end, which lists its files, is missing";
        QTest::newRow("a device") << "/dev/zero" << "\"/dev/zero\" is a device, not a file of addresses";
    }
    void inputsThatAreNotWhatTheySeem()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        QTemporaryDir dir;
        if (input == "ZIP") {
            input = dir.filePath(QStringLiteral("eDNE_Basico_2411.zip"));
            int error = 0;
            zip_t* zip = zip_open(QFile::encodeName(input).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
            QVERIFY(zip);
            for (const auto& [name, bytes] : directory()) {
                zip_source_t* source = zip_source_buffer(zip, bytes.constData(), bytes.size(), 0);
                QVERIFY(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
            }
            QCOMPARE(zip_close(zip), 0);
            QFile file(input);
            QVERIFY(file.resize(file.size() / 2));
        }
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const Run r = mkdb({input, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
