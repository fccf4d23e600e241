// One database for several programs: two copies of the program on one file at once (the engine's
// SuperClassic mode, set by a firebird.conf beside the data), and a Firebird server on loopback.

#include "addressdb/database/Settings.h"
#include "lookup/CepTarnUni.h"
#include "lookup/Program.h"
#include "support/OfficeServer.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using testsupport::OfficeServer;
using testsupport::waitUntilReady;

namespace {

// A running lookup_copy; `line` is its first line of output.
struct Copy {
    // QProcess kills a child that is still running when it is destroyed, so a test that stops at a
    // failed check before finish() leaves no copy holding the database file.
    QProcess process;
    // Stays empty if the copy could not be started, and then fails the caller's comparison.
    QString line;

    // A failed QVERIFY in here returns from this function and not from the test slot, so callers
    // must compare `line` next. With the default arguments the sample data gives "rows 3".
    void start(const QString& ini, const QString& uf = QStringLiteral("SP"),
               const QString& cep = QStringLiteral("0131"), const QString& runtimeFolder = {})
    {
        // An empty folder leaves the copy with the environment it inherits from the test.
        if (!runtimeFolder.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
            process.setProcessEnvironment(env);
        }
        // Error output goes straight to the test's own stderr, which keeps engine messages out of
        // the standard output that `line` is read from.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(LOOKUP_COPY), {ini, uf, cep});
        QVERIFY(process.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        // Output may arrive in pieces, so the loop waits for a whole line and not for the first
        // bytes. It gives up after about 30 seconds, in steps of at most 500 ms.
        while (!process.canReadLine() && t.elapsed() < 30000)
            process.waitForReadyRead(500);
        line = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    // Ends the copy in the orderly way: the quit line is sent, then end of input, and the exit
    // code is read once the process is over. The copy holds the file until this is called, which
    // is what lets a test overlap two of them.
    void finish()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
    }
};

// The engine's settings beside the data: several processes may open the file at once.
void shareBesideTheData(const QString& folder)
{
    // Has to be in place before the first copy starts, because an engine reads its configuration
    // when it is loaded.
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/firebird.conf"), "ServerMode = SuperClassic\n"));
    QVERIFY2(testsupport::copyCharacterSets(folder), "the engine's character-set module is not installed");
}

// Every row the grid shows after a street search for `street` in `uf`, a row as its five cells.
QStringList searched(TCepTarnFor& w, const QString& uf, const QString& street)
{
    // The UF goes in first and the old street text is cleared, so one window can be searched
    // several times without the earlier text joining the new one.
    testsupport::typeUf(w, uf);
    w.EditLogradouro->clear();
    // The time-out gives a list with one odd entry and not an empty list, so a test that expects
    // no rows cannot pass because a search hung.
    if (!testsupport::typeIn(w, w.EditLogradouro, street))
        return {QStringLiteral("(the search never ended)")};
    QStringList rows;
    for (int r = 0; r < w.DSCEP->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << w.DSCEP->index(r, c).data().toString();
        // A row reads like "20000001|AVENIDA NOVA|CENTRO|RIO DE JANEIRO|RJ", which lets tests
        // compare whole grids as string lists.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The slots share one sample database, one server and one error recorder, set up in initTestCase.
// A test that replaces the data file or starts copies on it builds a database of its own, so the
// shared one stays as the other tests expect it. Most tests end by counting the recorded errors,
// since an unexpected message is a failure too.
class TestSharing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this once before the tests, and a failure here keeps them from running.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        m_file = m_db.build(testsupport::sampleRows());
        // An empty string means that the server started; otherwise the text says why not and
        // becomes the failure message.
        const QString problem = m_server.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_remote = testsupport::settingsFor(m_server.remotePath(m_file));
        m_remote.connection.password = m_server.password;
        // Both limits are tied to pausedServer, which expects the failure after about 2 seconds
        // and the words "within 2 s" in the message. Change them together.
        m_remote.connection.attachTimeout = std::chrono::seconds(2);
        m_remote.connection.stallTimeout = std::chrono::seconds(2);
        QVERIFY(waitUntilReady(m_remote.connection));
    }
    // Runs before each test and each data row, so the error counts in the tests start from zero.
    void init() { m_errors.errors.clear(); }
    // Runs even when a test stopped at a failed check, so a server left paused by pausedServer
    // does not hang the tests after it.
    void cleanup() { m_server.resume(); }

    void twoCopiesOnOneFile()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        shareBesideTheData(db.path(QString()));
        const QString ini = db.writeIni(file);
        Copy first, second;
        first.start(ini);
        QCOMPARE(first.line, QStringLiteral("rows 3"));
        // The first copy has printed its line but has not been told to quit, so both processes
        // have the database in use here. The other UF and CEP give another row count, 2 against 3,
        // which tells the two answers apart.
        second.start(ini, QStringLiteral("RJ"), QStringLiteral("2"));
        QCOMPARE(second.line, QStringLiteral("rows 2")); // while the first holds the file
        first.finish();
        second.finish();
    }

    // Without a firebird.conf anywhere, each copy gives the engine a private one of its own.
    void twoCopiesWithoutAnySetUp()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        const QString ini = db.writeIni(file);
        // Declared before the copies and so destroyed after them: the folder must outlast the
        // processes that use it. Being new, it holds nothing from an earlier run.
        QTemporaryDir runtime;
        Copy first, second;
        first.start(ini, QStringLiteral("SP"), QStringLiteral("0131"), runtime.path());
        QCOMPARE(first.line, QStringLiteral("rows 3"));
        second.start(ini, QStringLiteral("RJ"), QStringLiteral("2"), runtime.path());
        QCOMPARE(second.line, QStringLiteral("rows 2")); // while the first holds the file
        first.finish();
        second.finish();
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("ceptarncon-engine/firebird.conf"))));
        // isFile() follows a symbolic link, so a link whose target is absent fails here as well.
        QVERIFY(QFileInfo(runtime.filePath(QStringLiteral("ceptarncon-engine/intl/libfbintl.so"))).isFile());
        // The data folder must stay as it was: the private configuration belongs in the runtime
        // folder.
        QVERIFY(!QFileInfo::exists(db.path(QStringLiteral("firebird.conf"))));
    }

    // The same search is made on the same file through the engine in the process and through the
    // server, and the rows must agree in content and order.
    void officeServer()
    {
        TCepTarnFor embedded(testsupport::settingsFor(m_file));
        TCepTarnFor served(m_remote);
        const QStringList rows = searched(embedded, QStringLiteral("SP"), QStringLiteral("A"));
        // The fixed count keeps two equally empty or equally failed searches from passing as
        // equal.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(searched(served, QStringLiteral("SP"), QStringLiteral("A")), rows);
        QCOMPARE(m_errors.errors.size(), 0u);

        // A wrong password: the start-up error, which does not show it.
        const QString wrong = QStringLiteral("Wr0ng-") + m_server.password.left(8);
        const QString ini = m_db.writeIni(m_server.remotePath(m_file),
                                          QStringLiteral("Password=") + wrong + QStringLiteral("\n"));
        // The failed login must end the program with exit code 1 before it enters its normal run.
        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        QCOMPARE(m_errors.errors.size(), 1u);
        QCOMPARE(m_errors.errors[0].title, QStringLiteral("Application Error"));
        QVERIFY2(m_errors.errors[0].text.contains(QStringLiteral("user name and password are not defined")),
                 qPrintable(m_errors.errors[0].text));
        QVERIFY(!m_errors.errors[0].text.contains(wrong));
        QVERIFY(!m_errors.errors[0].text.contains(m_server.password));
    }

    // The window holds nothing between loads: a restart of the server in between goes unnoticed.
    void serverRestartBetweenLoads()
    {
        TCepTarnFor w(m_remote);
        QCOMPARE(searched(w, QStringLiteral("SP"), QStringLiteral("RUA")).size(), 2);
        QVERIFY(m_server.restart());
        // The search waits until the server accepts logins again, so an error seen below would
        // come from the window and not from a server that is still starting.
        QVERIFY(waitUntilReady(m_remote.connection));
        // Another UF than before, so its rows have to be fetched through a new connection and
        // cannot come from those already loaded.
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // A server that stops answering: the window goes on, and says so within the set time; once
    // the server answers again the next keystroke loads.
    void pausedServer()
    {
        TCepTarnFor w(m_remote);
        w.show();
        QVERIFY(m_server.pause());
        // A 10 ms timer on the window's thread shows whether its event loop keeps turning: if the
        // load blocked that thread, hardly a tick would be counted.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QElapsedTimer waited;
        waited.start();
        testsupport::typeUf(w, QStringLiteral("RJ"));
        QTest::keyClicks(w.EditLogradouro, QStringLiteral("A"));
        QVERIFY(testsupport::settle(w, 10000));
        const qint64 ms = waited.elapsed();
        // With this variable set, for slow machines, the upper time limits and the tick rate are
        // not checked; the lower limit still is.
        const bool timed = !qEnvironmentVariableIsSet("CEPTARN_TEST_NO_TIMING");
        // The lower limit sits a little under the 2 second time-out to allow for timer rounding,
        // and shows that the wait really took place.
        QVERIFY2(ms >= 1900 && (!timed || ms < 4000), qPrintable(QString::number(ms)));
        // A third of the ideal tick rate is enough. For 2000 ms the ideal is 200 ticks, and 2000 /
        // 10 / 3 gives 66, so at least 67 are needed.
        if (timed)
            QVERIFY2(ticks > ms / 10 / 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(ms)));
        // The UF and the letter were both typed during the pause, yet the user is to see one
        // message and not one for each.
        QCOMPARE(m_errors.errors.size(), 1u);
        QVERIFY2(
            m_errors.errors[0].text.contains(QStringLiteral("The database server \"127.0.0.1/%1\" did not "
                                                            "answer within 2 s")
                                                 .arg(m_server.port)),
            qPrintable(m_errors.errors[0].text));
        // After the failure, neither the grid nor the copy boxes may show rows from an earlier
        // state.
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(testsupport::copyBoxes(w), (QStringList{"", "", "", "", ""}));

        m_server.resume();
        QVERIFY(testsupport::typeIn(w, w.EditLogradouro, QStringLiteral("V")));
        QCOMPARE(testsupport::gridColumn(w, 1), QStringList{"AVENIDA ATLÂNTICA"});
        // Still the one error from the pause: the recovery adds none.
        QCOMPARE(m_errors.errors.size(), 1u);

        // At start, a silent server gives the start-up error within the same time.
        QVERIFY(m_server.pause());
        const QString ini =
            m_db.writeIni(m_server.remotePath(m_file),
                          QStringLiteral("Password=%1\nAttachTimeout=2\n").arg(m_server.password));
        waited.restart();
        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        if (timed) QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        m_server.resume();
        // The recorder is cleared between tests and not within one, so this is the error of the
        // pause plus the one at start.
        QCOMPARE(m_errors.errors.size(), 2u);
        QCOMPARE(m_errors.errors[1].title, QStringLiteral("Application Error"));
        QVERIFY2(m_errors.errors[1].text.contains(QStringLiteral("did not answer within 2 s (connecting)")),
                 qPrintable(m_errors.errors[1].text));
    }

    // A database rebuilt and moved into place is what the next load reads, through the server too.
    void databaseMovedIntoPlace()
    {
        // A database of its own, because the file is replaced below and the later tests still need
        // the shared one.
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        addressdb::AppSettings settings = m_remote;
        settings.connection.database = m_server.remotePath(file);
        TCepTarnFor w(settings);
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        // The new build has a single RJ row and none for SP, so each search below gives a result
        // that the old file could not give.
        const QString rebuilt = db.build({{"20000001", "AVENIDA NOVA", "CENTRO", "RIO DE JANEIRO", "RJ"}},
                                         dbbuild::Charset::Win1252, QStringLiteral("rebuilt.FDB"));
        // The POSIX rename replaces an existing target in one step, whereas QFile::rename refuses
        // when the target exists. Both files lie in the same folder, so no copy between file
        // systems is involved.
        QVERIFY(::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(file).constData()) == 0);
        // Going to SP and back also makes the window load RJ again, where it would otherwise still
        // have the two rows of the first search.
        QCOMPARE(searched(w, QStringLiteral("SP"), QStringLiteral("A")), QStringList{});
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")),
                 QStringList{"20000001|AVENIDA NOVA|CENTRO|RIO DE JANEIRO|RJ"});
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // What the database's refusals say: what to do first, in the user's language, then the server's
    // words; never the password. A login, a server and a file are checked at start; the right to read
    // the table at the first search. %1: the settings file, %2: the server's port, %3: a closed port,
    // %4: the database on the server, %5: the test's folder.
    void databaseErrorsSayWhatToDo_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("wrong password")
            << "Password=not-the-pw-123\n"
            << true
            << QStringList{"Database error: Connecting to the address database \"127.0.0.1/%2:%4\" failed:\n"
                           "The database server refused the user name \"SYSDBA\" or its password. Check "
                           "User_Name and Password in [Database] of the settings file \"%1\".\n\n"
                           "Your user name and password are not defined."};
        // The path after the port is the sample database, which does exist on this computer; that
        // is what brings the advice to open it without a server.
        QTest::newRow("no server, a file on this computer")
            << "Database=127.0.0.1/%3:%4\nPassword=not-the-pw-123\n"
            << true
            << QStringList{"Database error: Connecting to the address database \"127.0.0.1/%3:%4\" failed:\n"
                           "No Firebird server answers at 127.0.0.1, port %3 (Database in [Database] of the "
                           "settings file \"%1\"). The database \"%4\" is a file on this computer, which the "
                           "program opens itself, without a server: write Database=%4 there.\n\n"
                           "Unable to complete network request to host \"127.0.0.1\"."};
        QTest::newRow("no server, an alias")
            << "Database=localhost/%3:ceptarn\n"
            << true
            << QStringList{
                   "No Firebird server answers at localhost, port %3 (Database in [Database] of the "
                   "settings file \"%1\"). Check that the server runs there and that its port is open "
                   "to this computer, or correct Database.\n\n"
                   "Unable to complete network request to host \"localhost\"."};
        // The message is checked in two pieces, which leaves the wording between them open.
        QTest::newRow("no such file on the server")
            << "Database=127.0.0.1/%2:%5/none/CEPTARN.FDB\n"
            << true
            << QStringList{
                   "Database error: Connecting to the address database \"127.0.0.1/%2:%5/none/CEPTARN.FDB\" "
                   "failed:\nThe server 127.0.0.1 has no database file \"%5/none/CEPTARN.FDB\" (Database in "
                   "[Database] of the settings file \"%1\" names it; the path is the file's on the "
                   "server).",
                   "\n  ceptarn-mkdb --demo 127.0.0.1/%2:%5/none/CEPTARN.FDB\n\n"
                   "I/O error during \"open\" operation for file \"%5/none/CEPTARN.FDB\""};
        // This login succeeds, as the user exists with this password, so the refusal comes with
        // the first read of the table.
        QTest::newRow("no right to read the table")
            << "User_Name=semdireito\nPassword=x1y2-z3\n"
            << false
            << QStringList{
                   "Reading the addresses of SP from the address database \"127.0.0.1/%2:%4\" failed:\n"
                   "The user SEMDIREITO may not read the table CEPTARN. Give it the right in the database: "
                   "build the database with ceptarn-mkdb --grant-select SEMDIREITO (the right comes with "
                   "each build), or log in as a user that may read it (User_Name and Password in "
                   "[Database] of the settings file \"%1\").\n\n"
                   "no permission for SELECT access to TABLE CEPTARN"};
    }
    void databaseErrorsSayWhatToDo()
    {
        QFETCH(QString, settings);
        QFETCH(bool, atStart);
        QFETCH(QStringList, says);
        // The slot runs once for each data row, so the user exists from the second run on; "create
        // or alter" makes the statement repeatable.
        QVERIFY(m_server.execute(m_file,
                                 "create or alter user SEMDIREITO password 'x1y2-z3' using plugin Srp;\n"
                                 "commit;\n"));
        const QString closed = QString::number(testsupport::freeLoopbackPort());
        const QString port = QString::number(m_server.port);
        const QString folder = QDir(m_db.path(QString())).absolutePath();
        QString lines = settings;
        lines.replace(QLatin1String("%2"), port)
            .replace(QLatin1String("%3"), closed)
            .replace(QLatin1String("%4"), m_file)
            .replace(QLatin1String("%5"), folder);
        // A row that names its own Database or Password keeps it; the others get the working
        // values, so each row breaks just the one thing it is about.
        if (!lines.contains(QLatin1String("Database=")))
            lines += QStringLiteral("Database=%1\n").arg(m_server.remotePath(m_file));
        if (!lines.contains(QLatin1String("Password=")))
            lines += QStringLiteral("Password=%1\n").arg(m_server.password);
        lines += QStringLiteral("AttachTimeout=3\n");
        const QString ini = m_db.path(QStringLiteral("errors.ini"));
        QVERIFY(testsupport::writeFile(ini, ("[Database]\n" + lines).toUtf8()));

        if (atStart) {
            QCOMPARE(lookup::runCepTarnCon(ini), 1);
        } else {
            // The start-up check has to pass without a message here. The rows of the search are
            // ignored; the single error counted below is the one it raises.
            const addressdb::AppSettings loaded = addressdb::loadSettings(ini);
            lookup::checkDatabase(loaded);
            TCepTarnFor w(loaded);
            searched(w, QStringLiteral("SP"), QStringLiteral("A"));
        }
        QCOMPARE(m_errors.errors.size(), 1u);
        // The title tells the two stages apart: a failure at start against one in a running
        // window.
        QCOMPARE(m_errors.errors[0].title,
                 atStart ? QStringLiteral("Application Error") : QStringLiteral("CepTarnCon"));
        const QString text = m_errors.errors[0].text;
        // Taken by value because the placeholders are filled in on the copy.
        for (QString part : says) {
            part.replace(QLatin1String("%1"), ini)
                .replace(QLatin1String("%2"), port)
                .replace(QLatin1String("%3"), closed);
            part.replace(QLatin1String("%4"), m_file).replace(QLatin1String("%5"), folder);
            QVERIFY2(text.contains(part),
                     qPrintable(QStringLiteral("missing:\n%1\nin:\n%2").arg(part, text)));
        }
        // All three passwords are looked for in every row, whichever of them that row used.
        for (const QString& secret :
             {m_server.password, QStringLiteral("not-the-pw-123"), QStringLiteral("x1y2-z3")})
            QVERIFY(!text.contains(secret));
    }

    // A reading user of the office's own, whose password is whatever the admin typed.
    void awkwardPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("comma and semicolon") << "a,b;c";
        QTest::newRow("double quotes") << "\"quoted\"";
        QTest::newRow("single quote") << "o'clock";
        QTest::newRow("backslashes") << "back\\slash\\";
        QTest::newRow("equals and hash") << "=x#y";
        QTest::newRow("leading semicolon") << ";semi";
        QTest::newRow("non-ASCII") << "senhaçãoé";
        QTest::newRow("inner blanks") << "duas  palavras";
    }
    // Takes one password through SQL, the settings file and a real login, so a character lost or
    // changed on the way shows up.
    void awkwardPasswords()
    {
        QFETCH(QString, password);
        // Static, so it counts on across the data rows: LEITOR1, LEITOR2 and so on. Each row
        // creates a new user and "create user" meets no existing name.
        static int user = 0;
        const QString name = QStringLiteral("LEITOR%1").arg(++user);
        QString literal = password;
        // A quote inside an SQL string is written twice: o'clock becomes o''clock. The settings
        // file below gets the password as typed.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The user is committed before the grant that names it.
        QVERIFY(m_server.execute(m_file, ("create user " + name + " password '" + literal +
                                          "' using plugin Srp;\ncommit;\ngrant select on CEPTARN to user " +
                                          name + ";\ncommit;\n")
                                             .toUtf8()));
        // The two-argument arg() fills both places in one pass, so a percent sign and digit in a
        // password would not be taken for a placeholder.
        const QString ini = m_db.writeIni(m_server.remotePath(m_file),
                                          QStringLiteral("User_Name=%1\nPassword=%2\n").arg(name, password));
        const addressdb::AppSettings settings = addressdb::loadSettings(ini);
        // Checked before the login, so a fault in reading the settings file is not mistaken for
        // one in the server's authentication.
        QCOMPARE(settings.connection.password, password);
        TCepTarnFor w(settings);
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        QCOMPARE(m_errors.errors.size(), 0u);
    }

private:
    testsupport::ErrorRecorder m_errors;
    // Declared before the server, so it is destroyed after it: the server goes first, then the
    // files it was serving.
    testsupport::TestDatabase m_db;
    QString m_file;
    OfficeServer m_server;
    // The sample database as reached through the server, with short time-outs. Tests that need
    // other settings change a copy.
    addressdb::AppSettings m_remote;
};

// Starts a GUI application, which the windows in these tests need, and then runs the slots in the
// order of their declaration.
QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
