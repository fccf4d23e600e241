/*
 * Turns a failed attach or statement into advice the user can act on, placed ahead of the server's
 * own words. The status is first flattened into codes, strings and system errors; the error codes,
 * the error's kind and the form of the database path then decide which text applies. An attach
 * failure gets at most one text, and an empty one means the cause was not recognised, so the error
 * passes through as it came. The status must still hold the failure's errors when these functions
 * are called.
 */
#include "addressdb/database/AttachAdvice.h"

#include <QCoreApplication>
#include <QDir>

#include <firebird/Interface.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace addressdb {

namespace {

// The codes of `status` (each error's isc_arg_gds), its strings and the system's error numbers, in order.
struct StatusParts {
    std::vector<intptr_t> codes;
    QStringList strings;
    std::vector<std::pair<intptr_t, intptr_t>> systemErrors; // isc_arg_unix or isc_arg_win32, and the number
    QStringList systemTexts;                                 // a server's own words for its system's error
};

// Copies the strings out of the status, so the result does not depend on its buffers. A null
// status gives empty parts, which match no advice.
StatusParts partsOf(Firebird::IStatus* status)
{
    StatusParts parts;
    if (!status) return parts;
    // The vector is a run of clusters, a tag followed by its value, closed by isc_arg_end. For
    // example gds, code, string, pointer, end takes two steps of 2 and leaves one code and one
    // string.
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end;) {
        switch (v[0]) {
        case isc_arg_gds:
            parts.codes.push_back(v[1]);
            break;
        case isc_arg_string:
            parts.strings << QString::fromUtf8(reinterpret_cast<const char*>(v[1]));
            break;
        case isc_arg_interpreted:
            parts.systemTexts << QString::fromUtf8(reinterpret_cast<const char*>(v[1]));
            break;
        case isc_arg_unix:
        case isc_arg_win32:
            parts.systemErrors.emplace_back(v[0], v[1]);
            break;
        // This cluster has three elements: tag, length, pointer. The `continue` skips the usual
        // step of 2, which would land on the pointer and read it as a tag.
        case isc_arg_cstring:
            parts.strings << QString::fromUtf8(reinterpret_cast<const char*>(v[2]), static_cast<int>(v[1]));
            v += 3;
            continue;
        default:
            break;
        }
        v += 2;
    }
    return parts;
}

bool has(const StatusParts& parts, intptr_t code)
{
    return std::find(parts.codes.begin(), parts.codes.end(), code) != parts.codes.end();
}

// The file the engine was asked to open is not there: on this computer its error number, from a
// server the words its system gives (in English on the usual servers).
bool noSuchFile(const StatusParts& parts)
{
    // Both codes are needed: the first stands for any I/O failure, the second narrows it to the
    // opening of a file. The system's error number means something only together with its kind, so
    // 20 counts under isc_arg_unix but not under isc_arg_win32.
    if (!has(parts, isc_io_error) || !has(parts, isc_io_open_err)) return false;
    // ENOENT and ENOTDIR; ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND.
    for (const auto& [kind, number] : parts.systemErrors)
        if ((kind == isc_arg_unix && (number == 2 || number == 20)) ||
            (kind == isc_arg_win32 && (number == 2 || number == 3)))
            return true;
    // Only the start is compared, as Windows ends the sentence differently for a missing file and
    // a missing path. Words in another language match nothing, and the server's message then
    // stands alone.
    for (const QString& text : parts.systemTexts)
        if (text.startsWith(QLatin1String("No such file or directory")) ||
            text.startsWith(QLatin1String("The system cannot find the")))
            return true;
    return false;
}

struct ServerPath {
    QString host;
    QString port;
    QString path;
};

// host[/port]:path, the port 3050 when none is given.
ServerPath serverPathOf(const QString& database)
{
    // The search starts at index 2 to pass over a drive letter's colon. "fbhost/3051:/srv/a.fdb"
    // splits at 11 into the server "fbhost/3051" and the path "/srv/a.fdb", then at the slash into
    // host "fbhost" and port "3051". Callers check isServerPath first, so a colon is there to
    // find.
    const qsizetype colon = database.indexOf(QLatin1Char(':'), 2);
    QString server = database.left(colon);
    ServerPath parts{server, QStringLiteral("3050"), database.mid(colon + 1)};
    if (const qsizetype slash = server.indexOf(QLatin1Char('/')); slash > 0) {
        parts.host = server.left(slash);
        parts.port = server.mid(slash + 1);
    }
    return parts;
}

bool isThisComputer(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.startsWith(QLatin1String("127.")) || host == QLatin1String("[::1]") ||
           host == QLatin1String("::1");
}

// Where the user changes the settings: the file in use, or the one to write.
QString settingsFileOf(const ConnectionParams& params)
{
    return params.settingsFile.isEmpty() ? QStringLiteral("CepTarnCon.ini")
                                         : QDir::toNativeSeparators(params.settingsFile);
}

// Names the user but leaves the password out, pointing only to its key.
QString loginAdvice(const ConnectionParams& params)
{
    // One `arg` call with both values fills the places in a single pass, so a "%2" inside a user
    // name is not replaced in turn.
    return QCoreApplication::translate(
               "Connection", "The database server refused the user name \"%1\" or its password. Check "
                             "User_Name and Password in [Database] of the settings file \"%2\".")
        .arg(params.userName, settingsFileOf(params));
}

QString noServerAdvice(const ConnectionParams& params)
{
    const ServerPath server = serverPathOf(params.database);
    QString advice =
        QCoreApplication::translate(
            "Connection", "No Firebird server answers at %1, port %2 (Database in [Database] of the "
                          "settings file \"%3\").")
            .arg(server.host, server.port, settingsFileOf(params));
    // Dropping the host helps only if what remains is a full file path: localhost:/srv/a.fdb
    // becomes Database=/srv/a.fdb, while localhost:ceptarn, not an absolute path, gets the general
    // advice below.
    if (isThisComputer(server.host) && QDir::isAbsolutePath(server.path) &&
        localFilesOpenWithoutServer(params))
        advice += QLatin1Char(' ') +
                  QCoreApplication::translate(
                      "Connection", "The database \"%1\" is a file on this computer, which the program opens "
                                    "itself, without a server: write Database=%1 there.")
                      .arg(server.path);
    else
        advice += QLatin1Char(' ') + QCoreApplication::translate(
                                         "Connection", "Check that the server runs there and that its port "
                                                       "is open to this computer, or correct Database.");
    return advice;
}

QString noFileAdvice(const ConnectionParams& params)
{
    const QString settings = settingsFileOf(params);
    const QString builder = builderCommandLine();
    if (isServerPath(params.database)) {
        // The builder's command gets the whole host:path, while the sentence before it shows host
        // and path apart.
        const ServerPath server = serverPathOf(params.database);
        return QCoreApplication::translate(
                   "Connection",
                   "The server %1 has no database file \"%2\" (Database in [Database] of the settings file "
                   "\"%3\" names it; the path is the file's on the server). Correct the path, or make the "
                   "database there with ceptarn-mkdb, the server's SYSDBA password in ISC_PASSWORD, from the "
                   "postal service's address directory or the demo addresses:\n"
                   "  %4 eDNE_Basico.zip %5\n"
                   "  %4 --demo %5")
            .arg(server.host, server.path, settings, builder, params.database);
    }
    const QString database = QDir::toNativeSeparators(params.database);
    // Quoted so that a path with spaces stays one argument when the command is pasted into a
    // shell.
    const QString quoted = QLatin1Char('"') + database + QLatin1Char('"');
    // With no settings file in use there is no Database entry to correct, so this text only tells
    // how to make the database.
    if (params.settingsFile.isEmpty())
        return QCoreApplication::translate(
                   "Connection",
                   "There is no address database at \"%1\". Make one with ceptarn-mkdb, from the postal "
                   "service's address directory or the demo addresses:\n"
                   "  %2 eDNE_Basico.zip %3\n"
                   "  %2 --demo %3")
            .arg(database, builder, quoted);
    return QCoreApplication::translate(
               "Connection",
               "There is no address database at \"%1\" (the settings file in use: \"%2\"). Correct Database "
               "in [Database] there, or make the database with ceptarn-mkdb, from the postal service's "
               "address directory or the demo addresses:\n"
               "  %3 eDNE_Basico.zip %4\n"
               "  %3 --demo %4")
        .arg(database, settings, builder, quoted);
}

} // namespace

// Tests the causes in turn and stops at the first that fits. An empty result lets the caller go on
// to its platform's own checks, as withAttachAdvice does.
QString commonAttachAdvice(const DatabaseError& error, Firebird::IStatus* status,
                           const ConnectionParams& params)
{
    const StatusParts parts = partsOf(status);
    if (has(parts, isc_login)) return loginAdvice(params);
    // The path must be a server's, since the advice splits it into host and port.
    if (isServerPath(params.database) && error.kind() == DatabaseError::Kind::LostLink &&
        has(parts, isc_network_error))
        return noServerAdvice(params);
    if (noSuchFile(parts)) return noFileAdvice(params);
    return {};
}

DatabaseError adviceFirst(const DatabaseError& error, const QString& advice)
{
    if (advice.isEmpty()) return error;
    // The kind is carried over because callers act on it: UfLoader, for one, attaches again after
    // a LostLink.
    return DatabaseError(advice.toStdString() + "\n\n" + error.what(), error.kind());
}

DatabaseError withReadAdvice(DatabaseError error, Firebird::IStatus* status, const ConnectionParams& params)
{
    const StatusParts parts = partsOf(status);
    if (!has(parts, isc_no_priv)) return error;
    // The server names the right, what it is on, and its name: SELECT, TABLE, CEPTARN.
    const QString table = parts.strings.value(2, QStringLiteral("CEPTARN"));
    // Firebird folds unquoted names to upper case, so the user appears as the server knows it.
    const QString user = params.userName.toUpper();
    return adviceFirst(
        error,
        QCoreApplication::translate(
            "Connection",
            "The user %1 may not read the table %2. Give it the right in the database: build the "
            "database with ceptarn-mkdb --grant-select %1 (the right comes with each build), or log in "
            "as a user that may read it (User_Name and Password in [Database] of the settings file "
            "\"%3\").")
            .arg(user, table, settingsFileOf(params)));
}

} // namespace addressdb
