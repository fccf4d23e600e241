#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace dbbuild {

// The columns of CEPTARN in table order, with the longest text each holds (in characters).
inline constexpr std::size_t kColumnCount = 5;
inline constexpr std::array<const char*, kColumnCount> kColumnNames = {"CEP", "LOGRADOURO", "BAIRRO",
                                                                       "CIDADE", "UF"};
inline constexpr std::array<std::size_t, kColumnCount> kColumnLengths = {8, 120, 80, 80, 2};

enum class Charset { Win1252, Utf8, None };

// One address: UTF-8 text per column, nullopt for NULL.
struct AddressRow {
    std::array<std::optional<std::string>, kColumnCount> fields;
};

// Gives the next row and returns true, or returns false at the end.
using RowSource = std::function<bool(AddressRow&)>;

// Bad input: the message names the line and the fault.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dbbuild
