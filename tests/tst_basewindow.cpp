// The builder's window as a clerk uses it, offscreen: the demo addresses built with the progress
// and the report shown; a cancel that leaves the database that was there; a zip that cannot be
// read named with what to do; a month's update applied from the window.

#include "addressdb/database/EngineSettings.h"
#include "basewindow/BaseWindow.h"
#include "basewindow/BuildRunner.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <zip.h>

namespace {

basewindow::Target targetIn(const QTemporaryDir& dir)
{
    basewindow::Target target;
    target.database = dir.filePath(QStringLiteral("CEPTARN.FDB"));
    target.origin = QStringLiteral("a test's");
    target.clientLibrary = QStringLiteral("libfbclient.so.2");
    return target;
}

// Until the build's end has reached the window.
bool waitForEnd(basewindow::BaseWindow& w, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while ((w.runner->running() || w.statusLabel->property("result").toString().isEmpty()) &&
           t.elapsed() < ms)
        QTest::qWait(20);
    return !w.runner->running();
}

// A click on a radio button's or check box's mark, where the box takes it.
void click(QWidget* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QStringList rowsOf(const QString& database)
{
    testsupport::OpenQuery q(database, QStringLiteral("select CEP from CEPTARN"));
    return q.column(QStringLiteral("CEP"));
}

void writeZip(const QString& path, const std::map<QString, QByteArray>& files)
{
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    QVERIFY(zip);
    for (const auto& [name, bytes] : files) {
        zip_source_t* source =
            zip_source_buffer(zip, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        QVERIFY(zip_file_add(zip, name.toUtf8().constData(), source, 0) >= 0);
    }
    QCOMPARE(zip_close(zip), 0);
}

QByteArray lines(const QStringList& text)
{
    QByteArray out;
    for (const QString& line : text)
        out += line.toLatin1() + "\r\n";
    return out;
}

} // namespace

class TestBaseWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoBuildShowsProgressAndReport()
    {
        QTemporaryDir dir;
        basewindow::BaseWindow w(targetIn(dir));
        w.setDemoScale(0.05);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.buildButton->isEnabled()); // nothing chosen yet
        click(w.fromDemo);
        QVERIFY(w.buildButton->isEnabled());
        QSignalSpy progress(w.runner, &basewindow::BuildRunner::progressed);
        QTest::mouseClick(w.buildButton, Qt::LeftButton);
        QVERIFY(!w.buildButton->isEnabled() && w.cancelButton->isEnabled());
        QVERIFY(waitForEnd(w));
        // Rows read while reading, then rows written of all of them, each step told.
        bool read = false, written = false;
        QStringList steps;
        for (const QList<QVariant>& p : progress) {
            read |= p[1].toULongLong() > 0 && p[3].toULongLong() == 0;
            written |= p[2].toULongLong() > 0 && p[3].toULongLong() > 0;
            steps << p[0].toString();
        }
        QVERIFY2(read && written, qPrintable(steps.join(QLatin1Char(','))));
        QVERIFY2(steps.contains(QStringLiteral("creating the indexes")) &&
                     steps.contains(QStringLiteral("marking the database read-only")),
                 qPrintable(steps.join(QLatin1Char(','))));
        const QString report = w.report->toPlainText();
        const int rows = rowsOf(w.databaseLabel->text()).size();
        QVERIFY(rows > 10000);
        QVERIFY2(report.startsWith(QStringLiteral("wrote %1 addresses to")
                                       .arg(QString::fromStdString(dbbuild::withThousands(rows)))),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("The database holds the demo addresses.")),
                 qPrintable(report));
        QVERIFY2(w.statusLabel->text().startsWith(QStringLiteral("Done")), qPrintable(w.statusLabel->text()));
        QTRY_VERIFY(w.databaseState->text().contains(QStringLiteral("it holds the demo addresses")));
        QCOMPARE(addressdb::databaseFileMode(w.databaseLabel->text()), addressdb::FileMode::ReadOnly);
        // A second build goes in place of the first only when told to.
        QVERIFY(!w.buildButton->isEnabled() && w.replaceExisting->isVisible());
    }

    // Cancelled while the new database is being written, the one there is what it was, and nothing
    // of the new one is left beside it.
    void cancelLeavesTheDatabaseThatWasThere()
    {
        QTemporaryDir dir;
        const QString db = testsupport::buildDatabaseAt(dir.filePath(QStringLiteral("CEPTARN.FDB")),
                                                        testsupport::sampleRows(), dbbuild::BuildOptions{});
        const QStringList before = rowsOf(db);
        basewindow::BaseWindow w(targetIn(dir));
        w.show();
        w.chooseDemo();
        QVERIFY(!w.buildButton->isEnabled()); // a database is there
        click(w.replaceExisting);
        QSignalSpy progress(w.runner, &basewindow::BuildRunner::progressed);
        QTest::mouseClick(w.buildButton, Qt::LeftButton);
        const auto writing = [&] {
            return std::any_of(progress.begin(), progress.end(),
                               [](const QList<QVariant>& p) { return p[3].toULongLong() > 0; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(writing(), 60000);
        QTest::mouseClick(w.cancelButton, Qt::LeftButton);
        QVERIFY(waitForEnd(w));
        QVERIFY2(w.statusLabel->text().startsWith(QStringLiteral("Cancelled. The database at")) &&
                     w.statusLabel->text().endsWith(QStringLiteral("is as it was.")),
                 qPrintable(w.statusLabel->text()));
        QCOMPARE(rowsOf(db), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("CEPTARN.FDB")});
    }

    // A zip that cannot be read: the message names it, its folder and what to do, and no database is made.
    void aBadZipIsNamedWithWhatToDo()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("eDNE_Basico_2411.zip"));
        QVERIFY(testsupport::writeFile(zip, QByteArray("PK\x03\x04", 4) + QByteArray(2000, 'x')));
        basewindow::BaseWindow w(targetIn(dir));
        w.show();
        w.chooseInput(zip);
        QVERIFY2(w.inputKind->text().contains(
                     QStringLiteral("the zip \"eDNE_Basico_2411.zip\" in the folder \"%1\" is cut short")
                         .arg(dir.path())),
                 qPrintable(w.inputKind->text()));
        QVERIFY(!w.buildButton->isEnabled());
        QCOMPARE(w.statusLabel->text(), w.inputKind->text());
        QVERIFY(!QFileInfo::exists(w.databaseLabel->text()));
    }

    // A month's update chosen in the window: told for what it is, checked against the database, applied.
    void anUpdateFromTheWindow()
    {
        QTemporaryDir dir;
        const QString full = dir.filePath(QStringLiteral("eDNE_Basico_2411.zip"));
        writeZip(full, {{"Delimitado/LOG_LOCALIDADE.TXT", lines({"1@SP@São Paulo@@1@M@@S PAULO@3550308"})},
                        {"Delimitado/LOG_BAIRRO.TXT", lines({"10@SP@1@Bela Vista@B VISTA"})},
                        {"Delimitado/LOG_LOGRADOURO_SP.TXT",
                         lines({"100@SP@1@10@@Paulista@@01310100@Avenida@S@Av Paulista"})},
                        {"Delimitado/LOG_GRANDE_USUARIO.TXT", {}},
                        {"Delimitado/LOG_UNID_OPER.TXT", {}},
                        {"Delimitado/LOG_CPC.TXT", {}}});
        const QString delta = dir.filePath(QStringLiteral("eDNE_Delta_Basico_2412.zip"));
        writeZip(delta, {{"DELTA_LOG_LOGRADOURO.TXT",
                          lines({"101@SP@1@10@@Augusta@@01305000@Rua@S@R Augusta@INS@"})}});
        basewindow::BaseWindow w(targetIn(dir));
        w.show();
        w.chooseInput(full);
        QCOMPARE(w.inputKind->text(),
                 QStringLiteral("eDNE_Basico_2411.zip: the postal directory, edition 11/2024."));
        QTest::mouseClick(w.buildButton, Qt::LeftButton);
        QVERIFY(waitForEnd(w));
        QTRY_VERIFY(
            w.databaseState->text().contains(QStringLiteral("the postal directory, edition 11/2024")));

        w.chooseInput(delta);
        QCOMPARE(w.inputKind->text(),
                 QStringLiteral(
                     "eDNE_Delta_Basico_2412.zip: the monthly update of 12/2024 of the postal directory."));
        QCOMPARE(w.buildButton->text(), QStringLiteral("Apply the &update"));
        QVERIFY(!w.replaceExisting->isVisible());
        QTest::mouseClick(w.buildButton, Qt::LeftButton);
        QVERIFY(waitForEnd(w));
        QVERIFY2(w.report->toPlainText().contains(QStringLiteral("The update of 12/2024 changed:")),
                 qPrintable(w.report->toPlainText() + w.statusLabel->text()));
        QCOMPARE(rowsOf(w.databaseLabel->text()), (QStringList{"01310100", "01305000"}));
        // Once in, the same update is refused before anything is done.
        QTRY_VERIFY(w.databaseState->text().contains(QStringLiteral("with the update of 12/2024")));
        w.chooseInput(delta);
        QVERIFY(!w.buildButton->isEnabled());
        QVERIFY2(
            w.statusLabel->property("result").toString().startsWith(QStringLiteral("Done")) ||
                w.buildButton->toolTip().contains(QStringLiteral("was applied to this database already")),
            qPrintable(w.buildButton->toolTip()));
    }
};

QTEST_MAIN(TestBaseWindow)
#include "tst_basewindow.moc"
