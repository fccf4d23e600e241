#pragma once

#include "dbbuild/AddressSource.h"
#include "dbbuild/SourceFiles.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dbbuild {

// The postal service's national address directory, delimited edition (the zip as sold, or its
// files unpacked): "@"-separated Windows-1252 tables without a header. Gives one flat row per CEP:
// the streets of every UF, the localities with a CEP of their own, large users, postal units and
// community post boxes. Localities and districts are held in memory to name the city and district
// of each row; the large tables are read as a stream.
class DirectoryReader : public AddressSource {
public:
    // `input`: the zip or the folder. Throws InputError when it is neither.
    DirectoryReader(const std::filesystem::path& input, ImportReport& report, Progress* progress = nullptr);
    // The tables of `files`: an input opened already, or the copy a database keeps.
    DirectoryReader(std::unique_ptr<SourceFiles> files, ImportReport& report, Progress* progress = nullptr);

    // True when `files` look like the directory (its locality or street tables are there).
    static bool recognizes(const SourceFiles* files);

    // Throws InputError when a table the rows need is missing.
    void read(const RowSink& sink) override;

private:
    struct Locality {
        std::string name;
        std::string uf;
        std::string parent; // LOC_NU_SUB: the locality this one is a district of
        std::string cep;    // only for a locality without streets of its own
        std::size_t line = 0;
    };

    // The file holding a table, by its name in any case; the delimited copy where the edition
    // also carries a fixed-width one. Empty when absent.
    std::string find(std::string_view fileName) const;
    std::vector<std::pair<std::string, std::string>> streetFiles() const; // (UF, file)

    template <typename Handle>
    void readTable(const std::string& file, std::size_t fields, std::string_view kind, Handle&& handle);

    void readLocalities(const std::string& file);
    void readDistricts(const std::string& file);
    void giveLocalities(const std::string& file, const RowSink& sink);
    void giveStreets(const std::string& file, const std::string& uf, const RowSink& sink);
    void giveNamedPlaces(const std::string& file, std::string_view kind, std::size_t nameField,
                         std::size_t addressField, std::size_t cepField, std::size_t districtField,
                         const RowSink& sink);

    // A field as UTF-8: Windows-1252, or UTF-8 where it plainly is (see m_utf8Seen).
    std::string decoded(std::string_view windows1252);
    std::optional<std::string> cityOf(std::string_view locality, const Place& place);
    std::optional<std::string> districtOf(std::string_view district, const Place& place);

    std::unique_ptr<SourceFiles> m_files;
    std::unordered_map<std::string, Locality> m_localities;
    std::vector<std::string> m_localityOrder;
    std::unordered_map<std::string, std::string> m_districts;
    std::vector<std::string_view> m_fields;
    bool m_utf8Seen = false; // the record being read had a field in UTF-8
};

} // namespace dbbuild
