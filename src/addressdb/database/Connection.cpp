#include "addressdb/database/Connection.h"

#include "addressdb/database/AttachAdvice.h"
#include "addressdb/database/ClientLibrary.h"
#include "addressdb/database/EngineSettings.h"
#include "addressdb/database/FbRef.h"
#include "addressdb/database/FbStatus.h"
#include "addressdb/database/Settings.h"
#include "addressdb/rows/DatabaseError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <firebird/Interface.h>

namespace addressdb {

using Firebird::FbException;
using Firebird::IXpbBuilder;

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

namespace {

// A folder or a device named as the database, which the engine would call a missing file.
QString notADatabaseFile(const QString& database)
{
    if (isServerPath(database)) return {};
    const QFileInfo info(database);
    if (info.isDir())
        return QCoreApplication::translate("Connection", "The address database \"%1\" is a folder, not a "
                                                         "database file: name the file in it, for example \"%2\".")
            .arg(database, QDir(database).filePath(QStringLiteral("CEPTARN.FDB")));
    if (info.exists() && !info.isFile())
        return QCoreApplication::translate("Connection", "The address database \"%1\" is a device or another "
                                                         "special file, not a database file.")
            .arg(database);
    return {};
}

} // namespace

void Connection::open()
{
    if (m_attachment) return;
    if (const QString problem = notADatabaseFile(m_params.database); !problem.isEmpty())
        throw DatabaseError(problem.toStdString());
    ClientLibrary& lib = clientFor(m_params);
    // A file this user may not read, or a writable file this user cannot lock safely: what is
    // wrong and what to do, rather than the engine's refusal.
    if (const QString problem = fileAccessProblem(m_params.database); !problem.isEmpty())
        throw DatabaseError(problem.toStdString());
    if (const QString problem = lockFolderProblem(m_params); !problem.isEmpty())
        throw DatabaseError(problem.toStdString());
    FbStatus st(lib);
    try {
        FbRef<IXpbBuilder> dpb(lib.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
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
        m_client = &lib;
    } catch (const FbException& e) {
        throw withAttachAdvice(lib.error(e.getStatus()), e.getStatus(), m_params);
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
    try {
        FbRef<IXpbBuilder> tpb(lib.util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_wait);
        m_transaction =
            m_connection.attachment()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    } catch (const FbException& e) {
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
