#pragma once

#include <stdexcept>
#include <string>

namespace addressdb {

// Every failure of the data layer: the message is UTF-8 and never carries the password.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace addressdb
