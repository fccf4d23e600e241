#pragma once

#include <QString>

#include <chrono>

namespace addressdb {

// Parameters of the address database connection.
struct ConnectionParams {
    QString database; // a file path, or host[/port]:path for a Firebird server
    QString userName;
    QString password;     // never shown, logged or put in a message
    QString characterSet; // empty: the connection asks for none
    QString vendorLib;    // the Firebird client library
    // How long to wait for the database to answer an attach, and for the next rows of a load.
    std::chrono::milliseconds attachTimeout{5000};
    std::chrono::milliseconds stallTimeout{5000};
};

struct AppSettings {
    ConnectionParams connection;
    QString webAddress;           // the vendor's site, a bare host name
    bool forgivingSearch = false; // [Search] Forgiving: accents, case and abbreviations aside
};

// True for host:path and host/port:path (a Firebird server), false for a local file path,
// including a Windows one with its drive letter.
bool isServerPath(const QString& database);

// Reads the installation file `iniPath` (see IniFile): [Database] Database, User_Name, Password,
// CharacterSet, VendorLib, AttachTimeout and LoadTimeout (seconds); [Vendor] WebAddress;
// [Search] Forgiving (yes or no). A key that
// is absent takes its default; relative file paths are taken from the folder of the installation
// file. Nothing else is read. Throws DatabaseError naming the key, its group and the file.
AppSettings loadSettings(const QString& iniPath);

} // namespace addressdb
