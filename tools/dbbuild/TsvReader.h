#pragma once

#include "AddressRows.h"

#include <istream>
#include <string>

namespace dbbuild {

// Reads addresses from UTF-8 tab-separated text whose first line is the header
// "CEP<TAB>LOGRADOURO<TAB>BAIRRO<TAB>CIDADE<TAB>UF"; "\N" is NULL, an empty field is empty text.
// Every row is checked before it is handed on: field count, UTF-8, and for the Windows-1252
// character sets that each character has a Windows-1252 form. Empty lines are skipped.
class TsvReader {
public:
    TsvReader(std::istream& in, Charset charset);

    bool next(AddressRow& row); // throws InputError
    // Every row to `sink`.
    void read(const RowSink& sink);
    std::size_t lineNumber() const { return m_line; }

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::istream& m_in;
    Charset m_charset;
    std::size_t m_line = 0;
};

} // namespace dbbuild
