// One database for several programs: two copies of the program on one file at once (the engine's
// SuperClassic mode, set by a firebird.conf beside the data), and a Firebird server on loopback.

#include "CepTarnUni.h"
#include "DatabaseError.h"
#include "Program.h"
#include "Settings.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) m_server.kill();
            m_server.waitForFinished(5000);
        }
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

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), folder);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
        if (!m_server.waitForStarted(10000)) return QStringLiteral("the server did not start");
        return {};
    }

    QString remotePath(const QString& file) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(file);
    }

    QString password;
    quint16 port = 0;

private:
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
    void officeServer()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        testsupport::ErrorRecorder recorder;
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        auto search = [](const addressdb::AppSettings& settings) {
            TCepTarnFor w(settings);
            testsupport::typeUf(w, QStringLiteral("SP"));
            QTest::keyClicks(w.EditLogradouro, QStringLiteral("A"));
            QStringList rows;
            for (int c = 0; c < 5; ++c)
                rows << testsupport::gridColumn(w, c).join(QLatin1Char('|'));
            return rows;
        };
        const QStringList embedded = search(testsupport::settingsFor(file));

        OfficeServer server;
        const QString problem = server.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        addressdb::AppSettings remote = testsupport::settingsFor(server.remotePath(file));
        remote.connection.password = server.password;
        // Ready when a real login succeeds.
        QElapsedTimer t;
        t.start();
        QStringList served;
        while (t.elapsed() < 20000) {
            try {
                served = search(remote);
                break;
            } catch (const addressdb::DatabaseError&) {
                QTest::qWait(200);
            }
        }
        QCOMPARE(served, embedded);
        QCOMPARE(recorder.errors.size(), 0u);

        // A wrong password: the start-up error, which does not show it.
        const QString wrong = QStringLiteral("Wr0ng-") + server.password.left(8);
        const QString ini =
            db.writeIni(server.remotePath(file), QStringLiteral("Password=") + wrong + QStringLiteral("\n"));
        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        QCOMPARE(recorder.errors.size(), 1u);
        QCOMPARE(recorder.errors[0].title, QStringLiteral("Application Error"));
        QVERIFY2(recorder.errors[0].text.contains(QStringLiteral("user name and password are not defined")),
                 qPrintable(recorder.errors[0].text));
        QVERIFY(!recorder.errors[0].text.contains(wrong));
        QVERIFY(!recorder.errors[0].text.contains(server.password));
    }
};

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
