// ceptarn-mkdb held up or stopped from outside: a signal while it reads or writes, an engine or a
// server that does not answer, a lock another process holds; each ends at once, with the database
// it was to replace as it was and nothing of the build left behind. And where the build cannot go:
// a folder or a device named as the database, a folder that takes no file.

#include "dbbuild/BuildStop.h"
#include "dbbuild/DatabaseWriter.h"
#include "support/OpenQuery.h"
#include "support/TestDatabase.h"

#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kTsv = "CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n"
                        "01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\n";

// A port on loopback that takes connections and never answers, as a server that stopped answering.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 8) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (m_fd >= 0) ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
    }
    ~SilentServer()
    {
        for (int fd : m_accepted)
            ::close(fd);
        if (m_fd >= 0) ::close(m_fd);
    }
    // True once a client has connected, within `ms`.
    bool waitForClient(int ms)
    {
        return QTest::qWaitFor(
            [&] {
                const int fd = ::accept(m_fd, nullptr, nullptr);
                if (fd >= 0) m_accepted.push_back(fd);
                return !m_accepted.empty();
            },
            ms);
    }
    QString database() const { return QStringLiteral("127.0.0.1/%1:/nowhere/CEPTARN.FDB").arg(port); }
    quint16 port = 0;

private:
    int m_fd = -1;
    std::vector<int> m_accepted;
};

// A lock file of the engine's that a process holds and does not let go of, as one that stopped
// while it held it: every engine that starts on that folder waits on it.
class HeldLock {
public:
    explicit HeldLock(const QString& folder)
    {
        QDir().mkpath(folder);
        m_fd = ::open(QFile::encodeName(folder + QStringLiteral("/fb_user_mapping")).constData(),
                      O_RDWR | O_CREAT, 0660);
        held = m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    ~HeldLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool held = false;

private:
    int m_fd = -1;
};

// ceptarn-mkdb run with `args`, its temporary folder `temp` (where it makes its lock folder);
// `whileRunning` is called once it has started, and may signal it.
struct Run {
    int exitCode = -1;
    bool signalled = false;
    QString err;
};
Run mkdb(const QStringList& args, const QString& temp, const std::function<void(QProcess&)>& whileRunning = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CEPTARN_MKDB), args);
    Run run;
    if (!p.waitForStarted(10000)) return run;
    if (whileRunning) whileRunning(p);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        run.err = QStringLiteral("ceptarn-mkdb did not end");
        return run;
    }
    run.signalled = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a build left in its temporary folder: its lock folder, say. The engine's settings, which the
// builder keeps where the program keeps them (the runtime folder, under TMPDIR when the session has
// none), are shared with the program and meant to stay.
QStringList leftInTemp(const QString& temp)
{
    QStringList left = filesIn(temp);
    left.removeIf([](const QString& name) { return name.startsWith(QLatin1String("runtime-")); });
    return left;
}

// Every row of CEPTARN as "CEP|LOGRADOURO".
QStringList rowsOf(const QString& database)
{
    testsupport::OpenQuery table(database);
    return table.column(QStringLiteral("CEP")) + table.column(QStringLiteral("LOGRADOURO"));
}

} // namespace

class TestMkdbStop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A stop asked for by a signal ends the build at once, wherever it is: reading its input (a pipe
    // that sends nothing more), waiting on a server that does not answer, or writing the rows. The
    // database already there is as it was, and neither the file being built nor the build's lock
    // folder is left.
    void aSignalStopsTheBuildAtOnce_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT while writing") << "writing" << SIGINT;
        QTest::newRow("SIGTERM while writing") << "writing" << SIGTERM;
        QTest::newRow("SIGINT while reading") << "reading" << SIGINT;
        QTest::newRow("SIGINT while the server does not answer") << "server" << SIGINT;
    }
    void aSignalStopsTheBuildAtOnce()
    {
        QFETCH(QString, phase);
        QFETCH(int, signal);
        QTemporaryDir dir, temp;
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        testsupport::buildDatabaseAt(out, testsupport::sampleRows(), dbbuild::BuildOptions());
        const QStringList before = rowsOf(out);
        const QString fifo = dir.filePath(QStringLiteral("in.tsv"));
        SilentServer server;
        QStringList args{QStringLiteral("--force"), QStringLiteral("--demo"), out};
        if (phase == "reading") {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            args = QStringList{QStringLiteral("--force"), fifo, out};
        } else if (phase == "server") {
            args = QStringList{QStringLiteral("--demo"), server.database()};
        }
        int writer = -1;
        const Run r = mkdb(args, temp.path(), [&](QProcess& p) {
            bool there = false;
            if (phase == "writing") {
                // Rows going into the file being built, beside the database it is to replace.
                there = QTest::qWaitFor(
                    [&] {
                        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
                            if (f.fileName().startsWith(QLatin1String(".CEPTARN.FDB.building-")) &&
                                f.size() > (1 << 20))
                                return true;
                        return false;
                    },
                    20000);
            } else if (phase == "reading") {
                // Open for writing once the build reads it; a header, then nothing.
                there = QTest::qWaitFor(
                    [&] {
                        writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                        return writer >= 0;
                    },
                    10000);
                if (there) there = ::write(writer, kTsv.constData(), 33) == 33;
            } else {
                there = server.waitForClient(10000);
            }
            QVERIFY(there);
            ::kill(static_cast<pid_t>(p.processId()), signal);
        });
        if (writer >= 0) ::close(writer);
        QVERIFY2(!r.signalled && r.exitCode == 128 + signal, qPrintable(r.err));
        QVERIFY2(r.err.contains(phase == "server" ? QStringLiteral("stopped: no database was made")
                                                  : QStringLiteral("stopped: \"%1\" is as it was").arg(out)),
                 qPrintable(r.err));
        QCOMPARE(filesIn(dir.path()), phase == "reading" ? QStringList({"CEPTARN.FDB", "in.tsv"})
                                                          : QStringList({"CEPTARN.FDB"}));
        QCOMPARE(rowsOf(out), before);
        QCOMPARE(leftInTemp(temp.path()), QStringList());
    }

    // An attach or a create that the engine does not answer ends the build within the bound, with
    // what did not answer: the server, or the engine and the folder where it keeps its locks.
    void anEngineThatDoesNotAnswerEndsTheBuild_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("a server that does not answer") << true;
        QTest::newRow("a lock held in the engine's lock folder") << false;
    }
    void anEngineThatDoesNotAnswerEndsTheBuild()
    {
        QFETCH(bool, server);
        QTemporaryDir dir, temp;
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        SilentServer silent;
        const QString lockFolder = dir.filePath(QStringLiteral("lock"));
        HeldLock lock(lockFolder);
        QVERIFY(lock.held);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
        p.setProcessEnvironment(env);
        if (server) {
            // The program itself, its lock folder its own.
            p.start(QStringLiteral(CEPTARN_MKDB),
                    {QStringLiteral("--attach-timeout"), QStringLiteral("1"), QStringLiteral("--demo"),
                     silent.database()});
        } else {
            // The writer on the lock folder the environment names (see main below).
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--build-with-a-bound"), out});
        }
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        if (server)
            QVERIFY2(err.contains(QStringLiteral("the database server \"127.0.0.1/%1\" did not answer within 1 s")
                                      .arg(silent.port)),
                     qPrintable(err));
        else
            QVERIFY2(err.contains(QStringLiteral("did not answer within 1 s (creating \"%1\")").arg(out)) &&
                         err.contains(QStringLiteral("locks in the folder \"%1\"").arg(lockFolder)),
                     qPrintable(err));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("lock")});
        QCOMPARE(leftInTemp(temp.path()), QStringList());
    }

    // The machine's own lock folder, left locked by a process that stopped, holds no build: a new
    // database is built on a lock folder of its own. Run in a mount namespace of its own (root
    // only), where the machine's folder is a folder of this test's; nothing outside is touched.
    void aLockHeldInTheMachinesFolderHoldsNoBuild()
    {
        if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/tmp/firebird")).isDir() ||
            QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
            QSKIP("needs root, unshare and the engine's folder /tmp/firebird to stand in for");
        QTemporaryDir dir, temp;
        const QString planted = dir.filePath(QStringLiteral("machine-lock"));
        HeldLock lock(planted);
        QVERIFY(lock.held);
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        const QString out = dir.filePath(QStringLiteral("CEPTARN.FDB"));
        QVERIFY(testsupport::writeFile(in, kTsv));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD_LOCK")); // the machine's folder, as a user's build has it
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$0\" /tmp/firebird || exit 77; exec \"$1\" --attach-timeout 5 \"$2\" "
                                "\"$3\""),
                 planted, QStringLiteral(CEPTARN_MKDB), in, out});
        QVERIFY(p.waitForFinished(30000));
        if (p.exitCode() == 77) QSKIP("this machine lets no mount namespace be made");
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(rowsOf(out), QStringList({"01310100", "AVENIDA PAULISTA"}));
        QCOMPARE(leftInTemp(temp.path()), QStringList());
    }

    // Where the database cannot be made, the message names what the user named and says why.
    void outputsThatCannotBeBuilt_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << "FOLDER" << "\"FOLDER\" is a folder: name the database file to make in it";
        // A special file of the test's own: a builder that took a device for a file to replace
        // would put its database in the device's place (as root, /dev/null's).
        QTest::newRow("a special file") << "FOLDER/pipe" << "\"FOLDER/pipe\" is a device or another special file";
    }
    void outputsThatCannotBeBuilt()
    {
        QFETCH(QString, output);
        QFETCH(QString, message);
        QTemporaryDir dir, temp;
        output.replace(QStringLiteral("FOLDER"), dir.path());
        message.replace(QStringLiteral("FOLDER"), dir.path());
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString in = dir.filePath(QStringLiteral("in.tsv"));
        QVERIFY(testsupport::writeFile(in, kTsv));
        const Run r = mkdb({QStringLiteral("--force"), in, output}, temp.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(filesIn(dir.path()), QStringList({"in.tsv", "pipe"}));
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    }

    // An error inside a block of SQL (the builder inserts its rows in such blocks; a full disk fails
    // there) is told without the engine's place in the block, which says nothing to the user.
    void theEnginesPlaceInItsBlockIsNotShown()
    {
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        try {
            db.execute(file, {"execute block as declare x integer; begin x = 1 / 0; end"});
            QFAIL("the block ran");
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QStringLiteral("divide by zero")), e.what());
            QVERIFY2(!message.contains(QStringLiteral("At block line")), e.what());
        }
    }

    // A folder this user may not write is named with the database asked for, not the hidden file
    // being built; as root (who may write anywhere) the build runs as nobody.
    void aFolderThatTakesNoFileIsNamed()
    {
        QTemporaryDir dir, temp;
        QVERIFY(QFile::setPermissions(temp.path(), QFile::Permissions(0x7777)));
        const QString folder = dir.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x5555)) &&
                QFile::setPermissions(folder, QFile::Permissions(0x5555)));
        const QString out = folder + QStringLiteral("/CEPTARN.FDB");
        QStringList args{QStringLiteral(CEPTARN_MKDB), QStringLiteral("--demo"), out};
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) QSKIP("needs setpriv as root");
            args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                   args;
            args.prepend(QStringLiteral("setpriv"));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        p.setProcessEnvironment(env);
        p.start(args.front(), args.mid(1));
        QVERIFY(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7700));
        QFile::setPermissions(folder, QFile::Permissions(0x7700));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("Cannot write \"%1\": the folder \"%2\" takes no new file").arg(out, folder)),
                 qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral(".building-")), qPrintable(err));
        QCOMPARE(filesIn(folder), QStringList());
    }
};

// The writer alone, for the case of a lock held in the folder the environment names: built with
// a bound of 1 s, it ends as the program ends a build given up on.
static int buildWithABound(const char* output)
{
    dbbuild::BuildOptions options;
    options.attachTimeout = std::chrono::seconds(1);
    try {
        testsupport::buildDatabaseAt(QString::fromLocal8Bit(output), {{"01310100", "RUA A", "B", "C", "SP"}},
                                     options);
    } catch (const dbbuild::EngineSilent& e) {
        dbbuild::buildstop::endNow(1, e.what());
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--build-with-a-bound") == 0) return buildWithABound(argv[2]);
    TestMkdbStop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mkdbstop.moc"
