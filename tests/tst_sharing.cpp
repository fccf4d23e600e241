// One database for several programs: two copies of the program on one file at once (the engine's
// SuperClassic mode, set by a firebird.conf beside the data), and a Firebird server on loopback.

#include "CepTarnUni.h"
#include "DatabaseError.h"
#include "Program.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "UfLoader.h"
#include "WindowDriver.h"

#include <QUuid>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A running lookup_copy; `line` is its first line of output.
struct Copy {
    QProcess process;
    QString line;

    void start(const QString& ini, const QString& uf = QStringLiteral("SP"),
               const QString& cep = QStringLiteral("0131"), const QString& runtimeFolder = {})
    {
        if (!runtimeFolder.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
            process.setProcessEnvironment(env);
        }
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

// The engine's character-set module, which an engine started from a folder of its own looks for
// there (for WIN1252 columns); it must be a real file, not a link.
bool copyCharacterSets(const QString& folder)
{
    QString intl;
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/intl/libfbintl.so").arg(arch)))
            intl = QStringLiteral("/usr/lib/%1/firebird/3.0/intl/").arg(arch);
    if (intl.isEmpty() || !QDir(folder).mkpath(QStringLiteral("intl"))) return false;
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        if (!QFile::copy(intl + QLatin1String(name), folder + QStringLiteral("/intl/") + QLatin1String(name)))
            return false;
    return true;
}

// The engine's settings beside the data: several processes may open the file at once.
void shareBesideTheData(const QString& folder)
{
    QVERIFY(testsupport::writeFile(folder + QStringLiteral("/firebird.conf"), "ServerMode = SuperClassic\n"));
    QVERIFY2(copyCharacterSets(folder), "the engine's character-set module is not installed");
}

// A port nobody listens on now, as the system hands one out.
quint16 freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// A Firebird server of the test's own on loopback: a private folder with its settings and its
// security database, SYSDBA's password set by the test, stopped with the object.
class OfficeServer {
public:
    OfficeServer() : password(QUuid::createUuid().toString(QUuid::Id128).left(20)) {}
    ~OfficeServer()
    {
        resume();
        stop();
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) m_server.kill();
        m_server.waitForFinished(5000);
    }
    // The same server started again, as after a restart of the office's machine.
    bool restart()
    {
        stop();
        return run();
    }
    // A server that has stopped answering (but whose port still takes connections).
    void pause() { ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP); }
    void resume()
    {
        if (m_server.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT);
    }

    // Runs SQL on a database through the server, as SYSDBA.
    bool execute(const QString& file, const QByteArray& script)
    {
        return isql({},
                    {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                     QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"), password,
                     remotePath(file)},
                    script);
    }

    // Returns an empty string when it runs, else what went wrong.
    QString start()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")) ||
            QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
            return QStringLiteral(
                "the Firebird server or isql-fb is not installed (./test.sh installs them)");
        port = freeLoopbackPort();
        if (port == 0) return QStringLiteral("no free port on loopback");
        const QString folder = m_dir.path();
        const QString security = folder + QStringLiteral("/security3.fdb");
        const QString conf =
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                .arg(port)
                .arg(security);
        if (!testsupport::writeFile(folder + QStringLiteral("/firebird.conf"), conf.toUtf8()))
            return QStringLiteral("cannot write firebird.conf");
        if (!copyCharacterSets(folder))
            return QStringLiteral("the engine's character-set module is not installed");

        // The security database, then SYSDBA's password in it (with FIREBIRD set, or the
        // system's own SYSDBA would be changed).
        if (!isql({}, {QStringLiteral("-q")}, "create database '" + security.toUtf8() + "' user SYSDBA;\n"))
            return QStringLiteral("cannot create the security database");
        if (!isql(folder, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                  "create or alter user SYSDBA password '" + password.toUtf8() +
                      "' using plugin Srp;\ncommit;\n"))
            return QStringLiteral("cannot set SYSDBA's password");

        return run() ? QString() : QStringLiteral("the server did not start");
    }

    QString remotePath(const QString& file) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(file);
    }

    QString password;
    quint16 port = 0;

private:
    bool run()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
        return m_server.waitForStarted(10000);
    }

    bool isql(const QString& firebird, const QStringList& args, const QByteArray& script)
    {
        QProcess isqlProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!firebird.isEmpty()) env.insert(QStringLiteral("FIREBIRD"), firebird);
        isqlProcess.setProcessEnvironment(env);
        isqlProcess.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), args);
        if (!isqlProcess.waitForStarted(10000)) return false;
        isqlProcess.write(script);
        isqlProcess.closeWriteChannel();
        return isqlProcess.waitForFinished(30000) && isqlProcess.exitCode() == 0 &&
               !isqlProcess.readAllStandardError().contains("Statement failed");
    }

    QTemporaryDir m_dir;
    QProcess m_server;
};

// Ready when a real login succeeds.
bool waitUntilReady(const addressdb::ConnectionParams& params)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        try {
            addressdb::UfLoader::probe(params);
            return true;
        } catch (const addressdb::DatabaseError&) {
            QTest::qWait(200);
        }
    }
    return false;
}

// Every row the grid shows after a street search for `street` in `uf`, a row as its five cells.
QStringList searched(TCepTarnFor& w, const QString& uf, const QString& street)
{
    testsupport::typeUf(w, uf);
    w.EditLogradouro->clear();
    testsupport::typeIn(w, w.EditLogradouro, street);
    QStringList rows;
    for (int r = 0; r < w.DSCEP->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << w.DSCEP->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestSharing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        m_file = m_db.build(testsupport::sampleRows());
        const QString problem = m_server.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_remote = testsupport::settingsFor(m_server.remotePath(m_file));
        m_remote.connection.password = m_server.password;
        m_remote.connection.attachTimeout = std::chrono::seconds(2);
        m_remote.connection.stallTimeout = std::chrono::seconds(2);
        QVERIFY(waitUntilReady(m_remote.connection));
    }
    void init() { m_errors.errors.clear(); }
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
        QTemporaryDir runtime;
        Copy first, second;
        first.start(ini, QStringLiteral("SP"), QStringLiteral("0131"), runtime.path());
        QCOMPARE(first.line, QStringLiteral("rows 3"));
        second.start(ini, QStringLiteral("RJ"), QStringLiteral("2"), runtime.path());
        QCOMPARE(second.line, QStringLiteral("rows 2")); // while the first holds the file
        first.finish();
        second.finish();
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("ceptarncon-engine/firebird.conf"))));
        QVERIFY(QFileInfo(runtime.filePath(QStringLiteral("ceptarncon-engine/intl/libfbintl.so"))).isFile());
        QVERIFY(!QFileInfo::exists(db.path(QStringLiteral("firebird.conf"))));
    }

    void officeServer()
    {
        TCepTarnFor embedded(testsupport::settingsFor(m_file));
        TCepTarnFor served(m_remote);
        const QStringList rows = searched(embedded, QStringLiteral("SP"), QStringLiteral("A"));
        QCOMPARE(rows.size(), 6);
        QCOMPARE(searched(served, QStringLiteral("SP"), QStringLiteral("A")), rows);
        QCOMPARE(m_errors.errors.size(), 0u);

        // A wrong password: the start-up error, which does not show it.
        const QString wrong = QStringLiteral("Wr0ng-") + m_server.password.left(8);
        const QString ini = m_db.writeIni(m_server.remotePath(m_file),
                                          QStringLiteral("Password=") + wrong + QStringLiteral("\n"));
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
        QVERIFY(waitUntilReady(m_remote.connection));
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        QCOMPARE(m_errors.errors.size(), 0u);
    }

    // A server that stops answering: the window goes on, and says so within the set time; once
    // the server answers again the next keystroke loads.
    void pausedServer()
    {
        TCepTarnFor w(m_remote);
        w.show();
        m_server.pause();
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
        const bool timed = !qEnvironmentVariableIsSet("CEPTARN_TEST_NO_TIMING");
        QVERIFY2(ms >= 1900 && (!timed || ms < 4000), qPrintable(QString::number(ms)));
        if (timed)
            QVERIFY2(ticks > ms / 10 / 3, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(ms)));
        QCOMPARE(m_errors.errors.size(), 1u);
        QVERIFY2(
            m_errors.errors[0].text.contains(QStringLiteral("The database server \"127.0.0.1/%1\" did not "
                                                            "answer within 2 s")
                                                 .arg(m_server.port)),
            qPrintable(m_errors.errors[0].text));
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(testsupport::copyBoxes(w), (QStringList{"", "", "", "", ""}));

        m_server.resume();
        testsupport::typeIn(w, w.EditLogradouro, QStringLiteral("V"));
        QCOMPARE(testsupport::gridColumn(w, 1), QStringList{"AVENIDA ATLÂNTICA"});
        QCOMPARE(m_errors.errors.size(), 1u);

        // At start, a silent server gives the start-up error within the same time.
        m_server.pause();
        const QString ini =
            m_db.writeIni(m_server.remotePath(m_file),
                          QStringLiteral("Password=%1\nAttachTimeout=2\n").arg(m_server.password));
        waited.restart();
        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        if (timed) QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        m_server.resume();
        QCOMPARE(m_errors.errors.size(), 2u);
        QCOMPARE(m_errors.errors[1].title, QStringLiteral("Application Error"));
        QVERIFY2(m_errors.errors[1].text.contains(QStringLiteral("did not answer within 2 s (connecting)")),
                 qPrintable(m_errors.errors[1].text));
    }

    // A database rebuilt and moved into place is what the next load reads, through the server too.
    void databaseMovedIntoPlace()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        addressdb::AppSettings settings = m_remote;
        settings.connection.database = m_server.remotePath(file);
        TCepTarnFor w(settings);
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        const QString rebuilt = db.build({{"20000001", "AVENIDA NOVA", "CENTRO", "RIO DE JANEIRO", "RJ"}},
                                         dbbuild::Charset::Win1252, QStringLiteral("rebuilt.FDB"));
        QVERIFY(::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(file).constData()) == 0);
        QCOMPARE(searched(w, QStringLiteral("SP"), QStringLiteral("A")), QStringList{});
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")),
                 QStringList{"20000001|AVENIDA NOVA|CENTRO|RIO DE JANEIRO|RJ"});
        QCOMPARE(m_errors.errors.size(), 0u);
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
    void awkwardPasswords()
    {
        QFETCH(QString, password);
        static int user = 0;
        const QString name = QStringLiteral("LEITOR%1").arg(++user);
        QString literal = password;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        QVERIFY(m_server.execute(m_file, ("create user " + name + " password '" + literal +
                                          "' using plugin Srp;\ncommit;\ngrant select on CEPTARN to user " +
                                          name + ";\ncommit;\n")
                                             .toUtf8()));
        const QString ini = m_db.writeIni(m_server.remotePath(m_file),
                                          QStringLiteral("User_Name=%1\nPassword=%2\n").arg(name, password));
        const addressdb::AppSettings settings = addressdb::loadSettings(ini);
        QCOMPARE(settings.connection.password, password);
        TCepTarnFor w(settings);
        QCOMPARE(searched(w, QStringLiteral("RJ"), QStringLiteral("A")).size(), 2);
        QCOMPARE(m_errors.errors.size(), 0u);
    }

private:
    testsupport::ErrorRecorder m_errors;
    testsupport::TestDatabase m_db;
    QString m_file;
    OfficeServer m_server;
    addressdb::AppSettings m_remote;
};

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
