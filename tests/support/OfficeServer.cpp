#include "support/OfficeServer.h"

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/DatabaseError.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// Binding to port 0 makes the system pick a port, which getsockname then reads back. The socket is
// closed again, so the number is free at that moment but not reserved.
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

bool copyCharacterSets(const QString& folder)
{
    QString intl;
    // Looks through the architecture folders, such as x86_64-linux-gnu; if several hold the
    // module, the last one listed wins.
    for (const QString& arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/intl/libfbintl.so").arg(arch)))
            intl = QStringLiteral("/usr/lib/%1/firebird/3.0/intl/").arg(arch);
    if (intl.isEmpty() || !QDir(folder).mkpath(QStringLiteral("intl"))) return false;
    // QFile::copy does not overwrite, so a second call for the same folder returns false.
    for (const char* name : {"libfbintl.so", "fbintl.conf"})
        if (!QFile::copy(intl + QLatin1String(name), folder + QStringLiteral("/intl/") + QLatin1String(name)))
            return false;
    return true;
}

// Id128 gives hex digits without braces or dashes, so the password needs no escaping inside the
// quotes of the SQL in start().
OfficeServer::OfficeServer() : password(QUuid::createUuid().toString(QUuid::Id128).left(20)) {}

OfficeServer::~OfficeServer()
{
    // A process halted by SIGSTOP does not act on SIGTERM until it is continued; without this,
    // stop() would sit out its 10 seconds and then kill it.
    resume();
    stop();
}

void OfficeServer::stop()
{
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) m_server.kill();
    m_server.waitForFinished(5000);
}

void OfficeServer::crash()
{
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.kill();
    m_server.waitForFinished(5000);
}

bool OfficeServer::restart(std::chrono::milliseconds down)
{
    // Ended at once: asked to stop, the server lets its attachments finish first (up to the 10 s
    // stop() waits), so that a load under way would end before the server goes.
    crash();
    if (down.count() > 0) QTest::qWait(static_cast<int>(down.count()));
    return run();
}

bool OfficeServer::pause()
{
    // A server that does not run has no process: kill() of pid 0 would stop the whole process
    // group, the test runner with it.
    const auto pid = static_cast<pid_t>(m_server.processId());
    if (m_server.state() == QProcess::NotRunning || pid <= 0) {
        qWarning("the office server to pause does not run");
        return false;
    }
    return ::kill(pid, SIGSTOP) == 0;
}

void OfficeServer::resume()
{
    const auto pid = static_cast<pid_t>(m_server.processId());
    if (m_server.state() != QProcess::NotRunning && pid > 0) ::kill(pid, SIGCONT);
}

bool OfficeServer::execute(const QString& file, const QByteArray& script)
{
    // The empty first argument leaves FIREBIRD as the test process has it. The path names the host
    // and port, so the statements go through the server and not to the file directly.
    return isql({},
                {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                 QStringLiteral("SYSDBA"), QStringLiteral("-password"), password, remotePath(file)},
                script);
}

QString OfficeServer::start()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird")) ||
        QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        return QStringLiteral("the Firebird server or isql-fb is not installed (./test.sh installs them)");
    port = freeLoopbackPort();
    if (port == 0) return QStringLiteral("no free port on loopback");
    const QString folder = m_dir.path();
    const QString security = folder + QStringLiteral("/security3.fdb");
    const QString conf =
        QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
            .arg(port)
            .arg(security);
    if (!QDir().mkpath(lockFolder())) return QStringLiteral("cannot make the server's lock folder");
    if (!writeFile(folder + QStringLiteral("/firebird.conf"), conf.toUtf8()))
        return QStringLiteral("cannot write firebird.conf");
    if (!copyCharacterSets(folder))
        return QStringLiteral("the engine's character-set module is not installed");

    // The security database, then SYSDBA's password in it (with FIREBIRD set, or the system's own
    // SYSDBA would be changed).
    if (!isql({}, {QStringLiteral("-q")}, "create database '" + security.toUtf8() + "' user SYSDBA;\n"))
        return QStringLiteral("cannot create the security database");
    if (!isql(folder, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
              "create or alter user SYSDBA password '" + password.toUtf8() +
                  "' using plugin Srp;\ncommit;\n"))
        return QStringLiteral("cannot set SYSDBA's password");

    return run() ? QString() : QStringLiteral("the server did not start");
}

QString OfficeServer::securityDatabase() const
{
    return m_dir.path() + QStringLiteral("/security3.fdb");
}

QString OfficeServer::remotePath(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(file);
}

bool OfficeServer::setAlias(const QString& name, const QString& file)
{
    // The server tells a changed databases.conf by its time, in whole seconds.
    if (m_aliasesWritten.isValid() && m_aliasesWritten.elapsed() < 1100)
        QTest::qWait(static_cast<int>(1100 - m_aliasesWritten.elapsed()));
    m_aliasesWritten.start();
    m_aliases.insert(name, file);
    return writeAliases();
}

bool OfficeServer::writeAliases()
{
    QByteArray conf;
    for (auto it = m_aliases.cbegin(); it != m_aliases.cend(); ++it) {
        conf += it.key().toUtf8() + " = " + it.value().toUtf8() + "\n";
        if (m_aliasSettings.contains(it.key()))
            conf += "{\n" + m_aliasSettings.value(it.key()).toUtf8() + "}\n";
    }
    return writeFile(m_dir.path() + QStringLiteral("/databases.conf"), conf);
}

// The server and the isql runs that make its security database keep their locks in a folder of the
// server's own: the tests kill and pause their servers, and a server killed while it holds a lock
// of a shared folder would hang every later attach there.
QString OfficeServer::lockFolder() const
{
    return m_dir.filePath(QStringLiteral("lock"));
}

QString OfficeServer::giveOwnUsers(const QString& name, const QString& reader, const QString& readerPassword)
{
    if (!m_aliases.contains(name)) return QStringLiteral("no alias %1").arg(name);
    const QString gfixProgram = QStandardPaths::findExecutable(QStringLiteral("gfix"));
    if (gfixProgram.isEmpty()) return QStringLiteral("gfix is not installed (./test.sh installs it)");
    const QString users = name + QStringLiteral("-users");
    const QString file = m_dir.path() + QLatin1Char('/') + users + QStringLiteral(".fdb");
    // As the README's databases.conf: the users' database is its own security database and takes
    // no remote attachment; the address database's alias logs in against it.
    m_aliases.insert(users, file);
    m_aliasSettings.insert(
        users, QStringLiteral("    SecurityDatabase = %1\n    RemoteAccess = false\n").arg(users));
    m_aliasSettings.insert(name, QStringLiteral("    SecurityDatabase = %1\n").arg(users));
    if (!setAlias(name, m_aliases.value(name))) return QStringLiteral("cannot write databases.conf");
    // Made on the server's machine with the engine embedded, as the server's own settings name it.
    if (!isql(m_dir.path(), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")},
              "create database '" + users.toUtf8() + "' user SYSDBA;\ncreate user " + reader.toUtf8() +
                  " password '" + readerPassword.toUtf8() + "' using plugin Srp;\ncommit;\n"))
        return QStringLiteral("cannot make the users' database");
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder());
    gfix.setProcessEnvironment(env);
    gfix.start(gfixProgram, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-mode"),
                             QStringLiteral("read_only"), users});
    if (!gfix.waitForFinished(30000) || gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
        return QStringLiteral("cannot mark the users' database read-only: %1")
            .arg(QString::fromLocal8Bit(gfix.readAllStandardError()));
    return {};
}

bool OfficeServer::run()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder());
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedChannels);
    m_server.start(QStringLiteral("/usr/sbin/firebird"), {});
    return m_server.waitForStarted(10000);
}

bool OfficeServer::isql(const QString& firebird, const QStringList& args, const QByteArray& script)
{
    QProcess isqlProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!firebird.isEmpty()) env.insert(QStringLiteral("FIREBIRD"), firebird);
    // Embedded (the security database) or through the server, never on the machine's lock folder.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder());
    isqlProcess.setProcessEnvironment(env);
    isqlProcess.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")), args);
    if (!isqlProcess.waitForStarted(10000)) return false;
    isqlProcess.write(script);
    isqlProcess.closeWriteChannel();
    return isqlProcess.waitForFinished(30000) && isqlProcess.exitCode() == 0 &&
           !isqlProcess.readAllStandardError().contains("Statement failed");
}

bool waitUntilReady(const addressdb::ConnectionParams& params)
{
    QElapsedTimer t;
    t.start();
    // The limit is checked between attempts, so a probe already under way may run past 20 seconds.
    // Only a DatabaseError is retried; other exceptions reach the caller.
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

} // namespace testsupport
