#pragma once

#include "dbbuild/AddressRows.h"
#include "dbbuild/ImportReport.h"

#include <cstdint>
#include <vector>

namespace dbbuild {

// The most a column can hold, in bytes of its character set: Firebird's limit for a VARCHAR.
inline constexpr std::size_t kMaxColumnBytes = 32765;

// Puts a row from any source into the form the lookup needs: CEP as its eight digits, text
// trimmed with its blanks collapsed and (unless the case is kept) in upper case, UF as two
// upper-case letters, and for a Windows-1252 database only characters it can hold. A row that
// cannot be taken is reported and refused; one taken with a change is reported as kept, and so are
// NUL bytes and other control characters (read as blanks) and a CEP an earlier row has too (the
// directory does give one CEP to more than one row: both are kept).
class RowNormalizer {
public:
    RowNormalizer(bool keepCase, Charset charset, ImportReport& report)
        : m_keepCase(keepCase), m_charset(charset), m_report(report)
    {
    }

    // False when the row is skipped. Throws InputError, naming `place`, for a value past what a
    // column can hold.
    bool apply(AddressRow& row, const Place& place);

private:
    void countControls(const AddressRow& row, const Place& place);
    bool seenBefore(const std::string& cep);

    bool m_keepCase;
    Charset m_charset;
    ImportReport& m_report;
    std::string m_digits;
    std::vector<uint64_t> m_ceps; // a bit per CEP of eight digits taken so far
};

} // namespace dbbuild
