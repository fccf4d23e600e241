// The first-run box: the message with its commands whole and copyable, and the button that opens
// the builder's window, accepted once a database is there.

#include "lookup/FirstRunHints.h"
#include "lookup/Program.h"
#include "support/TestDatabase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

namespace {

// The message a first run shows, for a database at `database`.
QString firstRunText(const QString& database)
{
    addressdb::AppSettings settings;
    settings.connection.database = database;
    return lookup::missingDatabaseMessage(settings);
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each command on a line of its own, as long as it is, never wrapped; one click copies them all;
    // the message keeps its words without them.
    void commandsWholeAndCopyable()
    {
        const QString database =
            QStringLiteral("/a rather long folder name/that a box would wrap/CEPTARN.FDB");
        const QString text = firstRunText(database);
        lookup::FirstRunBox box(text, database, QStringLiteral("/bin/true"), {});
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.commands->lineWrapMode(), QPlainTextEdit::NoWrap);
        QStringList shown;
        for (QTextBlock b = box.commands->document()->begin(); b.isValid(); b = b.next())
            shown << b.text();
        QCOMPARE(shown.size(), 3);
        for (const QString& command : shown) {
            QVERIFY2(command.startsWith(lookup::builderCommand()) && command.endsWith('"' + database + '"'),
                     qPrintable(command));
            QVERIFY(text.contains(command));
            QVERIFY(!box.message->text().contains(command));
        }
        QVERIFY(box.message->text().startsWith(QStringLiteral("There is no address database at")));
        QTest::mouseClick(box.copyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // Ctrl+C copies the whole text, as the other error boxes do.
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(text));
        QVERIFY(box.buildButton->isDefault());
    }

    // The button runs the builder's window and waits for it; the box is done once the database is
    // there, and says so when it is not.
    void theBuilderWindowMakesTheDatabase_data()
    {
        QTest::addColumn<bool>("makes");
        QTest::newRow("a database made") << true;
        QTest::newRow("closed without one") << false;
    }
    void theBuilderWindowMakesTheDatabase()
    {
        QFETCH(bool, makes);
        testsupport::TestDatabase db;
        const QString built =
            db.build(testsupport::sampleRows(), dbbuild::Charset::Win1252, QStringLiteral("built.FDB"));
        const QString database = db.path(QStringLiteral("CEPTARN.FDB"));
        const QString script =
            makes ? QStringLiteral("sleep 0.2; cp \"$0\" \"$1\"") : QStringLiteral("sleep 0.2");
        lookup::FirstRunBox box(firstRunText(database), database, QStringLiteral("/bin/sh"),
                                {"-c", script, built, database});
        QSignalSpy accepted(&box, &QDialog::accepted);
        box.show();
        QTest::mouseClick(box.buildButton, Qt::LeftButton);
        QVERIFY(!box.buildButton->isEnabled());
        QVERIFY(box.status->text().contains(QStringLiteral("window is open")));
        if (makes) {
            QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 20000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(box.buildButton->isEnabled(), 20000);
            QVERIFY(accepted.isEmpty() && box.isVisible());
            QCOMPARE(box.status->text(), QStringLiteral("No database was made at \"%1\".").arg(database));
        }
    }

    // A builder that cannot be started says so, and points at the commands.
    void aBuilderThatCannotStart()
    {
        lookup::FirstRunBox box(firstRunText(QStringLiteral("/x/CEPTARN.FDB")),
                                QStringLiteral("/x/CEPTARN.FDB"), QStringLiteral("/nowhere/CepTarnBase"), {});
        box.show();
        QTest::mouseClick(box.buildButton, Qt::LeftButton);
        QTRY_VERIFY(box.buildButton->isEnabled());
        QVERIFY2(box.status->text().contains(QStringLiteral("(/nowhere/CepTarnBase) could not be started")),
                 qPrintable(box.status->text()));
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
