// ceptarn-mkdb: creates the address database from the postal directory, the open CEP dump,
// tab-separated text, or the demo data set.

#include "DatabaseWriter.h"
#include "DemoData.h"
#include "DirectoryReader.h"
#include "DumpReader.h"
#include "ImportReport.h"
#include "Progress.h"
#include "RowNormalizer.h"
#include "RowSpool.h"
#include "SourceFiles.h"
#include "TsvReader.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: ceptarn-mkdb [OPTIONS] [--from directory|dump|tsv] INPUT OUTPUT.FDB\n"
    "       ceptarn-mkdb [OPTIONS] --demo OUTPUT.FDB\n"
    "\n"
    "INPUT, by --from:\n"
    "  directory  the postal service's national address directory, delimited edition: the zip as\n"
    "             sold (eDNE_Basico_YYMM.zip), read without unpacking, or the folder it unpacks to\n"
    "  dump       the open CEP dump: a folder (or zip) of xx.cepaberto_parte_N.csv files with\n"
    "             cities.csv and states.csv\n"
    "  tsv        UTF-8 text, one address a line, fields separated by tabs; the first line is the\n"
    "             header CEP<TAB>LOGRADOURO<TAB>BAIRRO<TAB>CIDADE<TAB>UF. \\N stands for NULL, an\n"
    "             empty field for empty text.\n"
    "Without --from the form is told from INPUT: a zip or folder by the files it holds, any other\n"
    "file is read as TSV.\n"
    "\n"
    "Text is stored as the lookup searches it: every text column trimmed, each run of blanks made\n"
    "one space, and in upper case with its accents (\xC3\xA9 becomes \xC3\x89, \xC3\xA7 becomes "
    "\xC3\x87); CEP as its eight digits;\n"
    "UF as two letters. Each column is as wide as its longest value. A row that cannot be taken is\n"
    "skipped, a row taken incomplete is kept; the summary at the end counts both by reason, with\n"
    "the first places (file:line) of each.\n"
    "\n"
    "Options:\n"
    "  --force        replace an existing OUTPUT\n"
    "  --charset C    the columns' character set: WIN1252 (default), UTF8, or NONE (Windows-1252\n"
    "                 bytes without a declared set)\n"
    "  --keep-case    keep the source's upper and lower case (the lookup's search is case-sensitive)\n"
    "  --demo         the built-in demo addresses of all 27 UFs instead of INPUT\n"
    "  --help         this text\n";

int usage(const std::string& problem)
{
    std::cerr << "ceptarn-mkdb: " << problem << "\n\n" << kUsage;
    return 2;
}

enum class Form { Unknown, Tsv, Directory, Dump };

// The form of INPUT when --from is not given.
Form formOf(const std::filesystem::path& input)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(input, ec) && !dbbuild::SourceFiles::isZip(input)) return Form::Tsv;
    auto files = dbbuild::SourceFiles::open(input);
    if (dbbuild::DirectoryReader::recognizes(*files)) return Form::Directory;
    if (dbbuild::DumpReader::recognizes(*files)) return Form::Dump;
    return Form::Unknown;
}

} // namespace

int main(int argc, char** argv)
{
    dbbuild::BuildOptions options;
    bool demo = false;
    bool keepCase = false;
    Form form = Form::Unknown;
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
        } else if (arg == "--keep-case") {
            keepCase = true;
        } else if (arg == "--from") {
            if (++i >= argc) return usage("--from needs a value");
            const std::string value = argv[i];
            if (value == "tsv")
                form = Form::Tsv;
            else if (value == "directory")
                form = Form::Directory;
            else if (value == "dump")
                form = Form::Dump;
            else
                return usage("unknown input form \"" + value + "\"");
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
    const std::string input = demo ? std::string("demo") : files.front();

    try {
        dbbuild::checkOutput(output, options);
        if (!demo && form == Form::Unknown) {
            form = formOf(input);
            if (form == Form::Unknown)
                return usage("cannot tell what \"" + input +
                             "\" holds (neither the directory's tables nor the dump's files); give --from");
        }

        const auto start = std::chrono::steady_clock::now();
        dbbuild::ImportReport report;
        dbbuild::Progress progress(dbbuild::Progress::stderrIsTerminal());
        options.progress = &progress;
        dbbuild::RowSpool spool;
        dbbuild::RowNormalizer normalizer(keepCase, options.charset, report);
        const dbbuild::RowSink sink = [&](dbbuild::AddressRow& row, const dbbuild::Place& place) {
            if (!normalizer.apply(row, place)) return;
            spool.add(row);
            report.taken(place.kind);
        };
        // The one-file inputs tell their progress here; the others per file they read.
        const dbbuild::RowSink counted = [&](dbbuild::AddressRow& row, const dbbuild::Place& place) {
            sink(row, place);
            progress.row("reading", place.line);
        };

        try {
            if (demo) {
                dbbuild::DemoData data;
                dbbuild::AddressRow row;
                for (std::size_t n = 1; data.next(row); ++n)
                    counted(row, dbbuild::Place{"demo", n, "addresses"});
            } else if (form == Form::Tsv) {
                std::ifstream in(input, std::ios::binary);
                if (!in) {
                    std::cerr << "ceptarn-mkdb: cannot open \"" << input << "\": " << std::strerror(errno)
                              << "\n";
                    return 1;
                }
                dbbuild::TsvReader(in, options.charset).read(counted);
            } else {
                auto sourceFiles = dbbuild::SourceFiles::open(input);
                if (form == Form::Directory)
                    dbbuild::DirectoryReader(*sourceFiles, report, &progress).read(sink);
                else
                    dbbuild::DumpReader(*sourceFiles, report, &progress).read(sink);
            }
        } catch (const dbbuild::InputError& e) {
            progress.clear();
            std::cerr << "ceptarn-mkdb: " << input << ": " << e.what() << "\n";
            return 1;
        }

        const std::size_t rows = dbbuild::writeDatabase(output, options, spool);
        progress.clear();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "ceptarn-mkdb: wrote " << dbbuild::withThousands(rows) << " addresses to " << output
                  << " in " << static_cast<int>(seconds * 10) / 10.0 << " s ("
                  << dbbuild::withThousands(seconds > 0 ? static_cast<std::size_t>(rows / seconds) : rows)
                  << " rows/s)\n";
        report.print(std::cout);
        std::cout << "Column widths (characters):";
        for (std::size_t c = 0; c < dbbuild::kColumnCount; ++c)
            std::cout << (c ? ", " : " ") << dbbuild::kColumnNames[c] << " "
                      << std::max<std::size_t>(spool.widths()[c], 1);
        std::cout << "\n";
        return 0;
    } catch (const dbbuild::InputError& e) {
        std::cerr << "ceptarn-mkdb: " << input << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "ceptarn-mkdb: " << e.what() << "\n";
    }
    return 1;
}
