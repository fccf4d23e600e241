// ceptarn-mkdb: creates the address database from the postal directory, the open CEP dump,
// tab-separated text, or the demo data set.

#include "Utf8Console.h"
#include "addressdb/database/Settings.h"
#include "dbbuild/AddressSource.h"
#include "dbbuild/BuildStop.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/ImportReport.h"
#include "dbbuild/Progress.h"
#include "dbbuild/RecordReader.h"
#include "dbbuild/RowNormalizer.h"
#include "dbbuild/RowSpool.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"
#include "i18n/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <climits>
#include <iostream>
#include <new>
#include <optional>
#include <string>

namespace {

using dbbuild::fill;

const char* const kUsage = QT_TRANSLATE_NOOP(
    "ceptarn-mkdb",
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
    "OUTPUT.FDB is a file, or host[/port]:/path/CEPTARN.FDB for a Firebird server, which creates it\n"
    "in place; there the user is ISC_USER (default SYSDBA) and the password ISC_PASSWORD.\n"
    "\n"
    "Text is stored as the lookup searches it: every text column trimmed, each run of blanks made\n"
    "one space, and in upper case with its accents (é becomes É, ç becomes Ç); CEP as its eight digits;\n"
    "UF as two letters. Each column is as wide as its longest value. A row that cannot be taken is\n"
    "skipped, a row taken incomplete is kept; the summary at the end counts both by reason, with\n"
    "the first places (file:line) of each.\n"
    "\n"
    "Options:\n"
    "  --force        replace an existing OUTPUT\n"
    "  --writable     leave the database writable (by default it is marked read-only when complete,\n"
    "                 which lets it be read from read-only media and by any desk user, and lets\n"
    "                 the program keep its loaded rows)\n"
    "  --grant-select USER\n"
    "                 let the database user USER read the table (grant select), before the database\n"
    "                 is marked read-only, after which nothing can be granted; PUBLIC lets every\n"
    "                 user read it. May be given more than once\n"
    "  --charset C    the columns' character set: WIN1252 (default), UTF8, or NONE (Windows-1252\n"
    "                 bytes without a declared set)\n"
    "  --keep-case    keep the source's upper and lower case (the lookup's search is case-sensitive)\n"
    "  --attach-timeout SECONDS\n"
    "                 how long to wait for the database engine or server to answer when the\n"
    "                 database is created or opened (default 20)\n"
    "  --demo         the built-in demo addresses of all 27 UFs instead of INPUT\n"
    "  --help         this text\n");

// The usage in the user's language.
std::string usageText()
{
    return QCoreApplication::translate("ceptarn-mkdb", kUsage).toStdString();
}

int usage(const std::string& problem)
{
    std::cerr << "ceptarn-mkdb: " << problem << "\n\n" << usageText();
    return 2;
}

struct Command {
    dbbuild::BuildOptions options;
    bool demo = false;
    bool keepCase = false;
    std::string form; // as --from names it; empty: told from INPUT
    std::string input;
    std::string output;
};

// The command line into `command`; an exit status when there is nothing to build (--help, or a
// fault in the command line, told with the usage).
std::optional<int> parseCommand(int argc, char** argv, Command& command)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption writable(QStringLiteral("writable"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption keepCase(QStringLiteral("keep-case"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("FORM"));
    const QCommandLineOption charset(QStringLiteral("charset"), {}, QStringLiteral("C"));
    const QCommandLineOption grantSelect(QStringLiteral("grant-select"), {}, QStringLiteral("USER"));
    const QCommandLineOption attachTimeout(QStringLiteral("attach-timeout"), {}, QStringLiteral("SECONDS"));
    parser.addOptions({help, force, writable, demo, keepCase, from, charset, grantSelect, attachTimeout});
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().front();
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown option \"%1\""),
                              {(name.size() == 1 ? "-" : "--") + name.toStdString()}));
        }
        for (const QCommandLineOption* option : {&from, &charset, &grantSelect, &attachTimeout}) {
            const QString flag = QStringLiteral("--") + option->names().front();
            if (arguments.back() == flag)
                return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "%1 needs a value"),
                                  {flag.toStdString()}));
        }
        return usage(parser.errorText().toStdString());
    }
    if (parser.isSet(help)) {
        std::cout << usageText();
        return 0;
    }
    command.options.replaceExisting = parser.isSet(force);
    command.options.readOnly = !parser.isSet(writable);
    for (const QString& reader : parser.values(grantSelect)) {
        try {
            dbbuild::checkUserName(reader.toStdString());
        } catch (const dbbuild::InputError& e) {
            return usage(e.what());
        }
        command.options.readers.push_back(reader.toStdString());
    }
    command.demo = parser.isSet(demo);
    command.keepCase = parser.isSet(keepCase);
    if (parser.isSet(from)) {
        command.form = parser.value(from).toStdString();
        if (!dbbuild::AddressSource::isForm(command.form))
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown input form \"%1\""),
                              {command.form}));
    }
    if (parser.isSet(charset)) {
        const QString value = parser.value(charset);
        if (value == QLatin1String("WIN1252"))
            command.options.charset = dbbuild::Charset::Win1252;
        else if (value == QLatin1String("UTF8"))
            command.options.charset = dbbuild::Charset::Utf8;
        else if (value == QLatin1String("NONE"))
            command.options.charset = dbbuild::Charset::None;
        else
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown character set \"%1\""),
                              {value.toStdString()}));
    }
    if (parser.isSet(attachTimeout)) {
        bool number = false;
        const int seconds = parser.value(attachTimeout).toInt(&number);
        if (!number || seconds < 1)
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "--attach-timeout takes a whole number "
                                                                          "of seconds, 1 or more, not \"%1\""),
                              {parser.value(attachTimeout).toStdString()}));
        command.options.attachTimeout = std::chrono::seconds(seconds);
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != (command.demo ? 1 : 2))
        return usage((command.demo
                          ? QCoreApplication::translate("ceptarn-mkdb", "--demo takes only OUTPUT")
                          : QCoreApplication::translate("ceptarn-mkdb", "INPUT and OUTPUT are needed"))
                         .toStdString());
    command.output = QFile::encodeName(files.back()).toStdString();
    command.input = command.demo ? std::string("demo") : QFile::encodeName(files.front()).toStdString();
    return std::nullopt;
}

void printSummary(std::size_t rows, double seconds, const Command& command,
                  const dbbuild::ImportReport& report, const dbbuild::RowSpool& spool)
{
    // Tenths of a second, with the decimal point of the user's language.
    const auto tenths = static_cast<long long>(seconds * 10);
    const std::string time = std::to_string(tenths / 10) +
                             QCoreApplication::translate("ceptarn-mkdb", ".", "decimal point").toStdString() +
                             std::to_string(tenths % 10);
    const int count = static_cast<int>(std::min<std::size_t>(rows, INT_MAX)); // picks the plural form
    std::cout << "ceptarn-mkdb: "
              << dbbuild::fill(
                     QCoreApplication::translate(
                         "ceptarn-mkdb", "wrote %1 addresses to %2 in %3 s (%4 rows/s)", nullptr, count),
                     {dbbuild::withThousands(rows), command.output, time,
                      dbbuild::withThousands(seconds > 0 ? static_cast<std::size_t>(rows / seconds) : rows)})
              << "\n";
    report.print(std::cout);
    std::cout << QCoreApplication::translate("ceptarn-mkdb", "Column widths (characters):").toStdString();
    for (std::size_t c = 0; c < dbbuild::kColumnCount; ++c)
        std::cout << (c ? ", " : " ") << dbbuild::kColumnNames[c] << " "
                  << std::max<std::size_t>(spool.widths()[c], 1);
    std::cout << "\n";
}

// Every row of the input through the normalizer into the spool, then the database from the spool.
int build(Command& command)
{
    dbbuild::checkOutput(command.output, command.options);
    if (!command.demo && command.form.empty()) {
        command.form = dbbuild::AddressSource::formOf(command.input);
        if (command.form.empty())
            return usage(dbbuild::fill(
                QCoreApplication::translate("ceptarn-mkdb",
                                            "cannot tell what \"%1\" holds (neither the directory's "
                                            "tables nor the dump's files); give --from"),
                {command.input}));
    }

    const auto start = std::chrono::steady_clock::now();
    dbbuild::ImportReport report;
    dbbuild::Progress progress(dbbuild::Progress::stderrIsTerminal());
    command.options.progress = &progress;
    dbbuild::RowSpool spool;
    dbbuild::RowNormalizer normalizer(command.keepCase, command.options.charset, report);
    const auto source = command.demo
                            ? dbbuild::AddressSource::demo(report, &progress)
                            : dbbuild::AddressSource::open(command.form, command.input, report, &progress);
    source->read([&](dbbuild::AddressRow& row, const dbbuild::Place& place) {
        if (!normalizer.apply(row, place)) return;
        spool.add(row);
        report.taken(place.kind);
    });

    // A new file is built on a lock folder of the build's own: nobody else opens it while it is
    // built, and a lock that another process left held in the shared folder cannot hang the build.
    std::optional<QTemporaryDir> lockFolder;
    if (!addressdb::isServerPath(QString::fromStdString(command.output)) && dbbuild::privateLockFolders()) {
        lockFolder.emplace(QDir::tempPath() + QStringLiteral("/ceptarn-mkdb-lock-XXXXXX"));
        if (lockFolder->isValid()) {
            command.options.lockFolder = QDir::toNativeSeparators(lockFolder->path()).toStdU16String();
            dbbuild::buildstop::setLockFolder(command.options.lockFolder);
        }
    }
    const std::size_t rows = dbbuild::writeDatabase(command.output, command.options, spool);
    progress.clear();
    printSummary(rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 command, report, spool);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread, the engine's among them: see installHandlers.
    dbbuild::buildstop::installHandlers();
    // The application object only carries the translation; the command line is read below.
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication app(qtArgc, argv);
    i18n::installTranslations();
    dbbuild::useUtf8Console();
    Command command;
    if (const std::optional<int> status = parseCommand(argc, argv, command)) return *status;
    dbbuild::buildstop::setOutput(command.output);
    std::string failure;
    try {
        return build(command);
    } catch (const dbbuild::InputError& e) {
        failure = command.input + ": " + e.what();
    } catch (const dbbuild::EngineSilent& e) {
        // A thread waits inside the engine for good: the process cannot end the ordinary way.
        dbbuild::buildstop::endNow(1, e.what());
    } catch (const std::bad_alloc&) {
        // What was read is let go of by now, so the message has the memory it needs.
        const std::string place = dbbuild::RecordReader::placeBeingRead();
        failure = place.empty()
                      ? QCoreApplication::translate("ceptarn-mkdb", "the memory ran out while the database was written")
                            .toStdString()
                      : dbbuild::fill(QCoreApplication::translate("ceptarn-mkdb", "the memory ran out while reading %1"),
                                      {command.input + ": " + place});
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A build stopped from outside fails on its way out; what it says is that it was stopped.
    if (dbbuild::buildstop::requested())
        dbbuild::buildstop::endNow(dbbuild::buildstop::requestedStatus(),
                                   dbbuild::buildstop::stoppedMessage(command.output));
    std::cerr << "ceptarn-mkdb: " << failure << "\n";
    return 1;
}
