#include "addressdb/database/ClientLibrary.h"

#include "addressdb/database/EngineMapping.h"
#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <firebird/Interface.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace addressdb {

namespace {
using GetMasterInterface = Firebird::IMaster* (*)();

} // namespace

ClientLibrary::ClientLibrary(Firebird::IMaster* master)
    : m_master(master), m_provider(master->getDispatcher()), m_util(master->getUtilInterface())
{
}

ClientLibrary& ClientLibrary::load(const QString& path, const std::function<QString()>& engineSettings)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<ClientLibrary>> loaded;

    std::lock_guard lock(mutex);
    if (auto it = loaded.find(path); it != loaded.end()) return *it->second;
    // The library takes the folder of its settings from FIREBIRD when it starts.
    if (loaded.empty() && engineSettings) {
        const QString folder = engineSettings();
        if (!folder.isEmpty()) qputenv("FIREBIRD", QFile::encodeName(QDir::toNativeSeparators(folder)));
    }

    // A path with a folder must name an existing file; a bare name is left to the system's search.
    if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) {
        if (!QFileInfo(path).isFile())
            throw DatabaseError(QCoreApplication::translate(
                                    "ClientLibrary",
                                    "Cannot load the Firebird client library \"%1\": the file does not exist")
                                    .arg(path)
                                    .toStdString());
    }
    auto* library = new QLibrary(path); // never unloaded, see the class comment
    if (!library->load()) {
        const QString why = library->errorString();
        delete library;
        throw DatabaseError(
            QCoreApplication::translate("ClientLibrary", "Cannot load the Firebird client library \"%1\": %2")
                .arg(path, why)
                .toStdString());
    }
    auto getMaster = reinterpret_cast<GetMasterInterface>(library->resolve("fb_get_master_interface"));
    if (!getMaster)
        throw DatabaseError(QCoreApplication::translate("ClientLibrary",
                                                        "\"%1\" is not a Firebird 3 client library "
                                                        "(fb_get_master_interface is missing)")
                                .arg(path)
                                .toStdString());
    Firebird::IMaster* master = getMaster();
    if (!master)
        throw DatabaseError(
            QCoreApplication::translate("ClientLibrary", "The Firebird client library \"%1\" did not start")
                .arg(path)
                .toStdString());
    if (loaded.empty()) qAddPostRoutine(keepEngineMapped);
    auto& entry = loaded[path];
    entry.reset(new ClientLibrary(master));
    return *entry;
}

std::string ClientLibrary::errorText(Firebird::IStatus* status) const
{
    // The place in a block of SQL where the engine met the error ("At block line: 1, col: 8912")
    // tells the user nothing: its entries are left out.
    std::vector<intptr_t> kept;
    bool dropping = false;
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end;) {
        const intptr_t type = v[0];
        const std::size_t length = type == isc_arg_cstring ? 3 : 2;
        if (type == isc_arg_gds) dropping = v[1] == isc_stack_trace;
        if (!dropping) kept.insert(kept.end(), v, v + length);
        v += length;
    }
    kept.push_back(isc_arg_end);
    Firebird::IStatus* shown = m_master->getStatus();
    shown->setErrors2(static_cast<unsigned>(kept.size() - 1), kept.data());
    char buffer[4096];
    unsigned n = m_util->formatStatus(buffer, sizeof buffer, shown);
    shown->dispose();
    std::string text = toUtf8(std::string_view(buffer, n < sizeof buffer ? n : sizeof buffer - 1));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? QCoreApplication::translate("ClientLibrary", "Unknown database error").toStdString()
                        : text;
}

DatabaseError ClientLibrary::error(Firebird::IStatus* status) const
{
    DatabaseError::Kind kind = DatabaseError::Kind::Other;
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end; v += 2) {
        if (v[0] != isc_arg_gds) continue;
        switch (v[1]) {
        // The link went away, whatever the client library calls it: refused or unreachable
        // (network_error, connect_err), refused by a forwarder in front of a server that is not
        // back yet (an SSH tunnel, a published container port: connect_reject), reset or cut
        // (read_err, write_err, conn_lost, lost_db_connection), or the server going down
        // (shutdown, att_shutdown, net_server_shutdown), or a server that cannot log anyone in
        // for now (login_error, "Error occurred during login": what it says while it shuts down,
        // or while its users' database cannot be opened). A login refused for its name or password
        // (login), a missing table or a missing right is none of these and stays Other.
        case isc_network_error:
        case isc_net_connect_err:
        case isc_connect_reject:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_net_server_shutdown:
        case isc_login_error:
            kind = DatabaseError::Kind::LostLink;
            break;
        case isc_cancelled:
            if (kind == DatabaseError::Kind::Other) kind = DatabaseError::Kind::Cancelled;
            break;
        default:
            break;
        }
    }
    return DatabaseError(errorText(status), kind);
}

} // namespace addressdb
