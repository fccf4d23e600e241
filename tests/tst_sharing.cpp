// One database for several programs: two copies of the program on one file at once (the engine's
// SuperClassic mode, set by a firebird.conf beside the data), and a Firebird server on loopback.

#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// A running lookup_copy; `line` is its first line of output.
struct Copy {
    QProcess process;
    QString line;

    void start(const QString& ini, const QString& uf = QStringLiteral("SP"),
               const QString& cep = QStringLiteral("0131"))
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(LOOKUP_COPY), {ini, uf, cep});
        QVERIFY(process.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine() && t.elapsed() < 30000)
            process.waitForReadyRead(500);
        line = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    void finish()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    }
};

// The engine's settings beside the data: several processes may open the file at once. The
// character-set module must be a real file in that folder for WIN1252 columns.
void shareBesideTheData(const QString& folder)
{
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("ServerMode = SuperClassic\n");
    conf.close();
    QVERIFY(QDir(folder).mkpath(QStringLiteral("intl")));
    QString intl;
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/intl/libfbintl.so").arg(arch)))
            intl = QStringLiteral("/usr/lib/%1/firebird/3.0/intl/").arg(arch);
    QVERIFY2(!intl.isEmpty(), "the engine's character-set module is not installed");
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        QVERIFY(
            QFile::copy(intl + QLatin1String(name), folder + QStringLiteral("/intl/") + QLatin1String(name)));
}

} // namespace

class TestSharing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoCopiesOnOneFile()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        shareBesideTheData(db.path(QString()));
        const QString ini = db.writeIni(file);
        Copy first, second;
        first.start(ini);
        QCOMPARE(first.line, QStringLiteral("rows 3"));
        second.start(ini, QStringLiteral("RJ"), QStringLiteral("2"));
        QCOMPARE(second.line, QStringLiteral("rows 2")); // while the first still holds the file
        first.finish();
        second.finish();
    }

    void withoutTheSettingOneCopyHoldsTheFile()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        const QString ini = db.writeIni(file);
        Copy first, second;
        first.start(ini);
        QCOMPARE(first.line, QStringLiteral("rows 3"));
        second.start(ini);
        QVERIFY2(second.line.startsWith(QStringLiteral("error: ")) &&
                     second.line.contains(QStringLiteral("lock")),
                 qPrintable(second.line));
        first.finish();
        second.finish();
    }
};

QTEST_GUILESS_MAIN(TestSharing)
#include "tst_sharing.moc"
