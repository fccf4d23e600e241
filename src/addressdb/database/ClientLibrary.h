#pragma once

#include "addressdb/rows/DatabaseError.h"

#include <QString>

#include <functional>
#include <string>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class IStatus;
} // namespace Firebird

namespace addressdb {

// The Firebird client library, loaded at run time from a path (or a bare file name the system
// resolves). A library stays loaded for the life of the process: the engine it carries does not
// survive being unloaded and loaded again.
class ClientLibrary {
public:
    // Throws DatabaseError when the library cannot be loaded or is not a Firebird client.
    // `engineSettings`, when given, names a folder holding the engine's firebird.conf; it is asked
    // only for the first library this process loads, as the engine reads its settings once.
    static ClientLibrary& load(const QString& path, const std::function<QString()>& engineSettings = {});

    Firebird::IMaster* master() const { return m_master; }
    Firebird::IProvider* provider() const { return m_provider; }
    Firebird::IUtil* util() const { return m_util; }

    // The text of the errors held in `status`, one per line.
    std::string errorText(Firebird::IStatus* status) const;
    // The error held in `status`, with its kind.
    DatabaseError error(Firebird::IStatus* status) const;

private:
    explicit ClientLibrary(Firebird::IMaster* master);

    Firebird::IMaster* m_master;
    Firebird::IProvider* m_provider;
    Firebird::IUtil* m_util;
};

} // namespace addressdb
