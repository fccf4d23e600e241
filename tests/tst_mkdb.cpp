// ceptarn-mkdb as a user runs it: bad input is refused with the line and the fault, and leaves
// no database behind.

#include "OpenQuery.h"
#include "TestDatabase.h"

#include <QtTest>

namespace {

struct Run {
    int exitCode;
    QString out;
    QString err;
};

Run mkdb(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(CEPTARN_MKDB), args);
    if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("ceptarn-mkdb did not finish")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QByteArray kHeader = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n";

} // namespace

class TestMkdb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QByteArray good = "01310100\tAVENIDA PAULISTA\tBELA VISTA\tS\xC3\x83O PAULO\tSP\n";
        QTest::newRow("wrong header")
            << QByteArray("CEP\tRUA\tBAIRRO\tCIDADE\tUF\n") + good << QStringList{} << "line 1: the header";
        QTest::newRow("empty file") << QByteArray() << QStringList{} << "the input is empty";
        QTest::newRow("too few fields")
            << kHeader + good + "01310200\tRUA X\tCENTRO\tSP\n"
            << QStringList{} << "line 3: expected 5 fields separated by tabs, found 4";
        QTest::newRow("too many fields")
            << kHeader + "1\t2\t3\t4\t5\t6\n"
            << QStringList{} << "line 2: expected 5 fields separated by tabs, found 6";
        QTest::newRow("invalid UTF-8") << kHeader + good + good + "01310200\tS\xC3O JO\xC3O\tB\tC\tSP\n"
                                       << QStringList{} << "line 4: the text is not valid UTF-8";
        QTest::newRow("CEP longer than the column")
            << kHeader + "013101000\tRUA\tB\tC\tSP\n"
            << QStringList{} << "line 2: CEP is longer than 8 characters";
        QTest::newRow("UF longer than the column")
            << kHeader + "01310100\tRUA\tB\tC\tSPX\n"
            << QStringList{} << "line 2: UF is longer than 2 characters";
        QTest::newRow("no Windows-1252 form") << kHeader + "01310100\tRUA ŁÓDŹ\tB\tC\tSP\n"
                                              << QStringList{} << "line 2: LOGRADOURO has a character";
        QTest::newRow("unknown charset")
            << kHeader + good << QStringList{"--charset", "LATIN1"} << "unknown character set";
    }

    void badInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(testsupport::writeFile(in, input));
        const Run r = mkdb(options + QStringList{in, out});
        QVERIFY2(r.exitCode == 1 || r.exitCode == 2, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("in.tsv")});
    }

    void existingOutputNeedsForce()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(
            testsupport::writeFile(in, kHeader + "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n"));
        QVERIFY(testsupport::writeFile(out, "keep me"));
        Run r = mkdb({in, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        kept.close();

        r = mkdb({QStringLiteral("--force"), in, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("wrote 1 addresses")));
    }

    void utf8ColumnsTakeWhatWindows1252Cannot()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        const QByteArray street = "RUA ŁÓDŹ";
        QVERIFY(testsupport::writeFile(in, kHeader + "01310100\t" + street + "\t\\N\t\tSP\r\n\n"));
        const Run r = mkdb({QStringLiteral("--charset"), QStringLiteral("UTF8"), in, out});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        testsupport::OpenQuery table(out);
        addressdb::Query& q = table.query;
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldValue(QStringLiteral("LOGRADOURO")), std::optional(QString::fromUtf8(street)));
        QCOMPARE(q.fieldValue(QStringLiteral("BAIRRO")), std::nullopt);             // \N
        QCOMPARE(q.fieldValue(QStringLiteral("CIDADE")), std::optional(QString())); // empty field
    }
};

QTEST_GUILESS_MAIN(TestMkdb)
#include "tst_mkdb.moc"
