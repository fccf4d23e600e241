#include "Connection.h"

#include "ClientLibrary.h"
#include "DatabaseError.h"
#include "EngineSettings.h"
#include "FbStatus.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <firebird/Interface.h>

#ifndef Q_OS_WIN
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace addressdb {

using Firebird::FbException;
using Firebird::IXpbBuilder;

namespace {

#ifdef Q_OS_WIN
// A Windows client library with no engine beside it (a site's own) reaches databases through a
// server only: a file path on this computer needs a Firebird server running here. When nothing
// answers for such a path, the message says so and how to name a server.
DatabaseError withLocalPathAdvice(DatabaseError error, Firebird::IStatus* status,
                                  const ConnectionParams& params)
{
    const QString& database = params.database;
    if (isServerPath(database) || engineBesideClient(params.vendorLib)) return error;
    bool unreachable = error.kind() == DatabaseError::Kind::LostLink;
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end; v += 2)
        if (v[0] == isc_arg_gds && (v[1] == isc_unavailable || v[1] == isc_pman_cannot_load_plugin))
            unreachable = true;
    if (!unreachable) return error;
    const QString advice = QCoreApplication::translate(
        "Connection", "The database \"%1\" is a file on this computer, which needs a Firebird server running "
                      "here. To read it from the office's server, name the server in CepTarnCon.ini as "
                      "Database=host/port:path, for example "
                      "Database=servidor/3050:C:\\CepTarnCon\\Dados\\CEPTARN.FDB");
    return DatabaseError(std::string(error.what()) + "\n\n" + advice.arg(database).toStdString(),
                         error.kind());
}
#else
// A file the engine may not write (read-only media, its permissions) opens only when it is marked
// read-only; the engine's refusal does not say so. (On Windows the file is a server's to open.)
DatabaseError withReadOnlyAdvice(DatabaseError error, const QString& database)
{
    if (isServerPath(database) || databaseFileMode(database) != FileMode::Writable ||
        QFileInfo(database).isWritable())
        return error;
    const QString advice = QCoreApplication::translate(
        "Connection",
        "The database \"%1\" cannot be written here (read-only media or its permissions) and is "
        "not marked read-only. Use a read-only build: ceptarn-mkdb makes one unless given "
        "--writable, and a writable copy is marked read-only with: gfix -user SYSDBA -mode "
        "read_only FILE");
    return DatabaseError(std::string(error.what()) + "\n\n" + advice.arg(database).toStdString(),
                         error.kind());
}

// The names of a user and a group, or their numbers; reentrant, as loads attach on threads of their own.
QString userNameOf(uid_t uid)
{
    passwd pw = {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupNameOf(gid_t gid)
{
    group gr = {};
    group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(gid, &gr, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// A local file this user may not read: the engine's refusal names its lock folder, not the file.
// Empty when the file (or its absence) is the engine's to report.
QString fileAccessProblem(const QString& database)
{
    if (isServerPath(database)) return {};
    const QByteArray path = QFile::encodeName(database);
    if (::access(path.constData(), R_OK) == 0 || errno != EACCES) return {};
    const QString user = userNameOf(::geteuid());
    auto ownerAndMode = [](const QString& of) {
        struct stat info = {};
        if (::stat(QFile::encodeName(of).constData(), &info) != 0) return QStringLiteral("?");
        return QStringLiteral("%1:%2, %3")
            .arg(userNameOf(info.st_uid), groupNameOf(info.st_gid),
                 QString::number(info.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    };
    // A folder on the way that this user may not pass through, the nearest to the root first.
    const QStringList parts =
        QFileInfo(database).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts[i];
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            return QCoreApplication::translate(
                       "Connection",
                       "The address database \"%1\" cannot be opened by the user \"%2\": the folder \"%3\" "
                       "(%4) does not let this user through (it lacks the search permission, x). A desk user "
                       "needs search permission on every folder above the file and read permission on the "
                       "file; as the folder's owner: chmod o+x \"%3\", or add %2 to the folder's group.")
                .arg(database, user, folder, ownerAndMode(folder));
    }
    return QCoreApplication::translate(
               "Connection",
               "The address database \"%1\" cannot be opened by the user \"%2\": the file (%3) does not "
               "let this user read it (it lacks the read permission, r). A desk user needs read permission "
               "on the file; a read-only build is readable by all who may read its folder (ceptarn-mkdb "
               "makes one unless given --writable); else, as the file's owner: chmod o+r \"%1\", or add "
               "%2 to the file's group.")
        .arg(database, user, ownerAndMode(database));
}
#endif

} // namespace

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection()
{
    close();
}

ClientLibrary& Connection::client() const
{
    if (!m_attachment) throw DatabaseError("The address database is not connected");
    return *m_client;
}

ClientLibrary& Connection::clientFor(const ConnectionParams& params)
{
    return ClientLibrary::load(params.vendorLib, [&params] { return engineSettingsFolder(params); });
}

void Connection::open()
{
    if (m_attachment) return;
    ClientLibrary& lib = clientFor(m_params);
#ifndef Q_OS_WIN
    // A file this user may not read, or a writable file this user cannot lock safely: what is
    // wrong and what to do, rather than the engine's refusal.
    if (const QString problem = fileAccessProblem(m_params.database); !problem.isEmpty())
        throw DatabaseError(problem.toStdString());
#endif
    if (const QString problem = lockFolderProblem(m_params); !problem.isEmpty())
        throw DatabaseError(problem.toStdString());
    FbStatus st(lib);
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = lib.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        if (!m_params.userName.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, m_params.userName.toUtf8().constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_params.password.toUtf8().constData());
        if (isServerPath(m_params.database)) {
            // The client's own limit on reaching the server, past the attach time the loader keeps
            // (which fails first, with its own message): it ends a thread the loader gave up on.
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(m_params.attachTimeout).count();
            dpb->insertInt(&st, isc_dpb_connect_timeout, static_cast<int>(seconds + 10));
            // Asked of this attachment only (the client library's per-attachment settings), so no
            // firebird.conf is needed.
            if (m_params.wireCompression) dpb->insertString(&st, isc_dpb_config, "WireCompression=true");
        }
        if (!m_params.characterSet.isEmpty())
            dpb->insertString(&st, isc_dpb_lc_ctype, m_params.characterSet.toUtf8().constData());
        const QByteArray path = m_params.database.toUtf8();
        m_attachment = lib.provider()->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
        dpb->dispose();
        m_client = &lib;
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
#ifdef Q_OS_WIN
        throw withLocalPathAdvice(lib.error(e.getStatus()), e.getStatus(), m_params);
#else
        throw withReadOnlyAdvice(lib.error(e.getStatus()), m_params.database);
#endif
    }
}

void Connection::close() noexcept
{
    if (!m_attachment) return;
    FbStatus st(*m_client);
    try {
        m_attachment->detach(&st);
    } catch (const FbException&) {
        // The link is gone already (a server that went away): drop our handle all the same.
        m_attachment->release();
    }
    m_attachment = nullptr;
}

Transaction::~Transaction()
{
    rollback();
}

Firebird::ITransaction* Transaction::start()
{
    if (m_transaction) return m_transaction;
    ClientLibrary& lib = m_connection.client();
    FbStatus st(lib);
    IXpbBuilder* tpb = nullptr;
    try {
        tpb = lib.util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_wait);
        m_transaction =
            m_connection.attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
    } catch (const FbException& e) {
        if (tpb) tpb->dispose();
        throw lib.error(e.getStatus());
    }
    return m_transaction;
}

void Transaction::commit()
{
    if (!m_transaction) return;
    ClientLibrary& lib = m_connection.client();
    FbStatus st(lib);
    try {
        m_transaction->commit(&st);
        m_transaction = nullptr;
    } catch (const FbException& e) {
        rollback();
        throw lib.error(e.getStatus());
    }
}

void Transaction::rollback() noexcept
{
    if (!m_transaction) return;
    if (m_connection.isConnected()) {
        FbStatus st(m_connection.client());
        try {
            m_transaction->rollback(&st);
            m_transaction = nullptr;
            return;
        } catch (const FbException&) {
        }
    }
    m_transaction->release();
    m_transaction = nullptr;
}

} // namespace addressdb
