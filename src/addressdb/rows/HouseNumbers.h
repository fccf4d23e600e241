#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace addressdb {

// The house numbers a stored street's CEP covers, as what follows its name says: a stretch on one
// side or both (" - ATÉ 610 - LADO PAR", " - DE 612 A 1510", " - DE 2134 AO FIM - LADO ÍMPAR",
// " - LADO PAR"; a boundary "n/m" is the odd and the even number of one place: " - ATÉ 229/230"),
// or a building or large user at one number (", 1374"; stored as the name and its number with
// nothing between, "AVENIDA PAULISTA 1374", it is told from a name that ends in a number only by
// the other rows, StreetIndex).
struct HouseNumbers {
    enum class Kind : uint8_t {
        None,      // nothing said of house numbers
        Stretch,   // low..high on `side`
        Building,  // at low
        Elsewhere, // a stretch or place not counted in house numbers: km, blocks, streets, ", S/N"
    };
    enum class Side : uint8_t { Both, Odd, Even };
    static constexpr uint32_t kToTheEnd = UINT32_MAX;

    Kind kind = Kind::None;
    Side side = Side::Both;
    uint16_t unused = 0; // 0: the record has no padding, and is written to a file byte for byte
    uint32_t low = 0, high = 0; // both included

    bool holds(uint32_t number) const
    {
        if (kind == Kind::Building) return number == low;
        if (kind != Kind::Stretch || number < low || number > high) return false;
        return side == Side::Both || (number % 2 == 1) == (side == Side::Odd);
    }
    bool operator==(const HouseNumbers&) const = default;
};
static_assert(sizeof(HouseNumbers) == 12 && std::has_unique_object_representations_v<HouseNumbers>);

// Where what follows a stored street's name starts (at the blank before " - " or the ","), or the
// text's size when nothing follows it. Stretches and sides (" - ATÉ", " - DE", " - DO", " - LADO")
// and a large user's number (", 1578", ", S/N", ", Nº 31", ", KM 4") follow a name; any other
// " - " or "," is part of it.
std::size_t nameEnd(std::string_view street);

// What follows the name of `street` (as stored: any case, accents) says of its house numbers.
// A building written with no "," between its name and number reads as None here.
HouseNumbers houseNumbersOf(std::string_view street);

// The house number a typed word stands for: its digits (leading zeros aside), at most 6 of them;
// 0 when it is none.
uint32_t typedHouseNumber(std::string_view word);

} // namespace addressdb
