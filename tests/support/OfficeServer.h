#pragma once

// A Firebird server of a test's own on loopback, for the tests of a shared office database.

#include "addressdb/database/Settings.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace testsupport {

// Copies the engine's character-set module into `folder`/intl, where an engine started from a
// folder of its own looks for it (for WIN1252 columns); it must be a real file, not a link.
bool copyCharacterSets(const QString& folder);

// A private folder with the server's settings and its security database, SYSDBA's password set by
// the test, stopped (and resumed first, if paused) with the object.
class OfficeServer {
public:
    OfficeServer();
    ~OfficeServer();

    // Returns an empty string when it runs, else what went wrong.
    QString start();
    void stop();
    // Ends the server at once, as a machine that loses its power: nothing it was sending goes out.
    void crash();
    // The same server ended at once and started again, as after a restart of the office's
    // machine, after `down` without one.
    bool restart(std::chrono::milliseconds down = {});
    // The server crashed (see crash) started again.
    bool runAgain() { return run(); }
    // A server that has stopped answering (but whose port still takes connections).
    // False, with a warning, when the server does not run.
    bool pause();
    void resume();
    bool isRunning() const { return m_server.state() != QProcess::NotRunning; }

    // Runs SQL on a database through the server, as SYSDBA.
    bool execute(const QString& file, const QByteArray& script);
    QString remotePath(const QString& file) const;
    // Where its users are kept.
    QString securityDatabase() const;
    // The server's process, for what it costs (0 when it does not run).
    qint64 processId() const { return m_server.processId(); }
    // Points the alias `name` of the server's databases.conf at `file`, as an administrator edits
    // it: the server reads the file again for the attaches that follow, without a restart. The
    // settings given the alias (see giveOwnUsers) stay with it.
    bool setAlias(const QString& name, const QString& file);
    // The office set-up of the README for the alias `name` (already set): a security database of its
    // own (the alias `name`-users, no remote access), holding only `reader` with `password`, marked
    // read-only once the reader is made. The reader then logs in to `name` and to no other database
    // of the server, and cannot change its password. Returns an empty string when it is set, else
    // what went wrong.
    QString giveOwnUsers(const QString& name, const QString& reader, const QString& readerPassword);

    QString password;
    quint16 port = 0;

private:
    QString lockFolder() const;
    bool run();
    bool isql(const QString& firebird, const QStringList& args, const QByteArray& script);

    QTemporaryDir m_dir;
    QProcess m_server;
    bool writeAliases();

    QMap<QString, QString> m_aliases;
    QMap<QString, QString> m_aliasSettings; // the lines of an alias's own block
    QElapsedTimer m_aliasesWritten;
};

// A port nobody listens on now, as the system hands one out; 0 if none.
quint16 freeLoopbackPort();

// Waits until a real login succeeds (at most 20 s); false if it never does.
bool waitUntilReady(const addressdb::ConnectionParams& params);

} // namespace testsupport
