// ceptarn-mkdb: creates the address database from tab-separated text, or the demo data set.

#include "DatabaseWriter.h"
#include "DemoData.h"
#include "TsvReader.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: ceptarn-mkdb [--force] [--charset WIN1252|UTF8|NONE] INPUT.tsv OUTPUT.FDB\n"
    "       ceptarn-mkdb [--force] [--charset WIN1252|UTF8|NONE] --demo OUTPUT.FDB\n"
    "\n"
    "INPUT is UTF-8 text, one address a line, fields separated by tabs; the first line is the header\n"
    "CEP<TAB>LOGRADOURO<TAB>BAIRRO<TAB>CIDADE<TAB>UF. \\N stands for NULL, an empty field for empty text.\n"
    "--charset is the columns' character set (default WIN1252; NONE stores Windows-1252 bytes).\n"
    "--demo writes the built-in demo addresses of all 27 UFs instead of reading INPUT.\n"
    "An existing OUTPUT is replaced only with --force.\n";

int usage(const std::string& problem)
{
    std::cerr << "ceptarn-mkdb: " << problem << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    dbbuild::BuildOptions options;
    bool demo = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--force") {
            options.replaceExisting = true;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--charset") {
            if (++i >= argc) return usage("--charset needs a value");
            const std::string value = argv[i];
            if (value == "WIN1252")
                options.charset = dbbuild::Charset::Win1252;
            else if (value == "UTF8")
                options.charset = dbbuild::Charset::Utf8;
            else if (value == "NONE")
                options.charset = dbbuild::Charset::None;
            else
                return usage("unknown character set \"" + value + "\"");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option \"" + arg + "\"");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != (demo ? 1u : 2u))
        return usage(demo ? "--demo takes only OUTPUT" : "INPUT and OUTPUT are needed");
    const std::string output = files.back();

    try {
        std::size_t rows = 0;
        if (demo) {
            dbbuild::DemoData data;
            rows = dbbuild::buildDatabase(output, options,
                                          [&](dbbuild::AddressRow& row) { return data.next(row); });
        } else {
            std::ifstream in(files[0], std::ios::binary);
            if (!in) {
                std::cerr << "ceptarn-mkdb: cannot open \"" << files[0] << "\": " << std::strerror(errno)
                          << "\n";
                return 1;
            }
            dbbuild::TsvReader reader(in, options.charset);
            rows = dbbuild::buildDatabase(output, options,
                                          [&](dbbuild::AddressRow& row) { return reader.next(row); });
        }
        std::cout << "ceptarn-mkdb: wrote " << rows << " addresses to " << output << "\n";
        return 0;
    } catch (const dbbuild::InputError& e) {
        std::cerr << "ceptarn-mkdb: " << files[0] << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "ceptarn-mkdb: " << e.what() << "\n";
    }
    return 1;
}
