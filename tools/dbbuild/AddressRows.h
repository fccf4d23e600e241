#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbbuild {

// The columns of CEPTARN in table order.
inline constexpr std::size_t kColumnCount = 5;
inline constexpr std::array<const char*, kColumnCount> kColumnNames = {"CEP", "LOGRADOURO", "BAIRRO",
                                                                       "CIDADE", "UF"};
enum Column { kCep = 0, kStreet = 1, kDistrict = 2, kCity = 3, kUf = 4 };

enum class Charset { Win1252, Utf8, None };

// One address: UTF-8 text per column, nullopt for NULL.
struct AddressRow {
    std::array<std::optional<std::string>, kColumnCount> fields;
};

// Gives the next row and returns true, or returns false at the end.
using RowSource = std::function<bool(AddressRow&)>;

// Where a row came from: a file of the input as the user knows it, its line, and what the row is
// ("streets", "large users", ...).
struct Place {
    std::string_view file;
    std::size_t line = 0;
    std::string_view kind;
};

// Takes the rows an importer reads, one at a time; the row may be changed or moved from.
using RowSink = std::function<void(AddressRow&, const Place&)>;

// Bad input: the message names the place and the fault.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dbbuild
