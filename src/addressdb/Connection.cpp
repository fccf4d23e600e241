#include "Connection.h"

#include "ClientLibrary.h"
#include "DatabaseError.h"
#include "FbStatus.h"
#include "Settings.h"

#include <QFileInfo>
#include <QStringList>

#include <firebird/Interface.h>

namespace addressdb {

using Firebird::FbException;
using Firebird::IXpbBuilder;

namespace {

// The folder of the engine's settings for this installation, if it keeps them: a firebird.conf
// beside the client library named by path, else beside a local database file. On Windows the
// client library finds the one beside it by itself, and the installation keeps it in the data
// folder; "ServerMode = SuperClassic" there lets several copies of the program (and several
// desktops sharing a folder) open the one file at once, where the default mode allows one process.
QString engineSettingsFolder(const ConnectionParams& params)
{
    QStringList folders;
    if (params.vendorLib.contains(QLatin1Char('/')) || params.vendorLib.contains(QLatin1Char('\\')))
        folders << QFileInfo(params.vendorLib).absolutePath();
    if (!isServerPath(params.database)) folders << QFileInfo(params.database).absolutePath();
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/firebird.conf"))) return folder;
    return {};
}

} // namespace

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection()
{
    close();
}

ClientLibrary& Connection::client() const
{
    // The attachment, not the library pointer, tells whether we are connected: closing clears only
    // the attachment.
    if (!m_attachment) throw DatabaseError("The address database is not connected");
    return *m_client;
}

void Connection::open()
{
    if (m_attachment) return;
    ClientLibrary& lib = ClientLibrary::load(m_params.vendorLib, engineSettingsFolder(m_params));
    FbStatus st(lib);
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = lib.util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertTag(&st, isc_dpb_utf8_filename);
        if (!m_params.userName.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, m_params.userName.toUtf8().constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_params.password.toUtf8().constData());
        if (!m_params.characterSet.isEmpty())
            dpb->insertString(&st, isc_dpb_lc_ctype, m_params.characterSet.toUtf8().constData());
        const QByteArray path = m_params.database.toUtf8();
        m_attachment = lib.provider()->attachDatabase(&st, path.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
        dpb->dispose();
        m_client = &lib;
    } catch (const FbException& e) {
        if (dpb) dpb->dispose();
        throw DatabaseError(lib.errorText(e.getStatus()));
    }
}

void Connection::close() noexcept
{
    if (!m_attachment) return;
    FbStatus st(*m_client);
    try {
        // A successful detach also releases the interface, so only the failure path calls release.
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
        throw DatabaseError(lib.errorText(e.getStatus()));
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
        throw DatabaseError(lib.errorText(e.getStatus()));
    }
}

void Transaction::rollback() noexcept
{
    if (!m_transaction) return;
    // Checked first because client() throws without an attachment, and an exception leaving this
    // noexcept function would end the program.
    if (m_connection.isConnected()) {
        FbStatus st(m_connection.client());
        try {
            m_transaction->rollback(&st);
            m_transaction = nullptr;
            return;
        } catch (const FbException&) {
        }
    }
    // Reached when the connection is closed or the rollback failed: only the handle is dropped.
    m_transaction->release();
    m_transaction = nullptr;
}

} // namespace addressdb
