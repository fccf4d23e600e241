#pragma once

#include "dbbuild/AddressSource.h"
#include "dbbuild/SourceFiles.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace dbbuild {

// Addresses as UTF-8 tab-separated text whose first line is the header
// "CEP<TAB>LOGRADOURO<TAB>BAIRRO<TAB>CIDADE<TAB>UF"; "\N" is NULL, an empty field is empty text.
// A file without that header is refused; a line without five fields is counted and skipped, and
// one that is not UTF-8 is read as Windows-1252 and counted. Blank lines are passed over.
class TsvReader : public AddressSource {
public:
    TsvReader(const std::filesystem::path& input, ImportReport& report, Progress* progress = nullptr);

    // Any one plain file: TSV is what the builder reads when nothing else fits.
    static bool recognizes(const SourceFiles* files) { return files == nullptr; }

    void read(const RowSink& sink) override;

private:
    std::unique_ptr<ByteStream> m_in;
    std::vector<std::string_view> m_fields;
};

} // namespace dbbuild
