#pragma once

#include <stdexcept>
#include <string>

namespace addressdb {

// Every failure of the data layer: the message is UTF-8 and never carries the password.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        LostLink,  // the network or the server went away: attaching again may work
        Cancelled, // the program cancelled the operation
        Settings,  // the settings file cannot be read, or a key in it makes no sense
    };

    explicit DatabaseError(const std::string& message, Kind kind = Kind::Other)
        : std::runtime_error(message), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace addressdb
