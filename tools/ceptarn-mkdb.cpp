// ceptarn-mkdb: creates the address database from the postal directory, the open CEP dump,
// tab-separated text, or the demo data set.

#include "Utf8Console.h"
#include "addressdb/database/Settings.h"
#include "dbbuild/AddressSource.h"
#include "dbbuild/BuildJob.h"
#include "dbbuild/BuildStop.h"
#include "dbbuild/DatabaseWriter.h"
#include "dbbuild/Progress.h"
#include "dbbuild/RecordReader.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"
#include "i18n/Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>

namespace {

using dbbuild::fill;

// The only help text there is: the options in parseCommand carry no descriptions, so an option
// added there has to be described here too. QT_TRANSLATE_NOOP leaves the literal untouched and
// marks it for translation, because this constant is initialized before a translation can be
// installed; usageText looks it up when it is needed, under the same context name.
const char* const kUsage = QT_TRANSLATE_NOOP(
    "ceptarn-mkdb",
    "usage: ceptarn-mkdb [OPTIONS] [--from directory|dump|tsv] INPUT OUTPUT.FDB\n"
    "       ceptarn-mkdb [OPTIONS] --demo OUTPUT.FDB\n"
    "       ceptarn-mkdb --update eDNE_Delta_Basico_YYMM.zip DATABASE.FDB [UPDATED.FDB]\n"
    "       ceptarn-mkdb --info DATABASE.FDB\n"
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
    "The database records what it holds (the table CEPTARN_EDITION): the directory's edition, the\n"
    "month YYMM of eDNE_Basico_YYMM.zip, and the last monthly update applied; the open dump, the\n"
    "demo or TSV. A database built from the directory also keeps the directory's tables, deflated,\n"
    "for the monthly updates (the table CEPTARN_DIRECTORY, about a sixth of the database's size).\n"
    "\n"
    "--update applies a month's update of the directory (eDNE_Delta_Basico_YYMM.zip, or the folder it\n"
    "unpacks to) to a database built from the directory: the result holds the rows the next edition\n"
    "built whole would, with the database's character set, case, read-only mark and readers, and\n"
    "replaces DATABASE.FDB once complete (programs loading from it read the old rows until their next\n"
    "load), or goes to UPDATED.FDB. The updates apply month after month; one already applied, one\n"
    "older than the database, one that leaves a month out, and a database built from another source\n"
    "are refused, the database left as it was.\n"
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
    "  --update       apply the monthly update INPUT to DATABASE.FDB (see above)\n"
    "  --info         say what DATABASE.FDB holds, as it records it\n"
    "  --help         this text\n");

// The usage in the user's language.
std::string usageText()
{
    return QCoreApplication::translate("ceptarn-mkdb", kUsage).toStdString();
}

// For faults in the command line: the problem and the whole usage go to standard error, so
// standard output stays free for results. The 2 is handed back for the caller to return, which
// sets it apart from the 1 of a build that failed.
int usage(const std::string& problem)
{
    std::cerr << "ceptarn-mkdb: " << problem << "\n\n" << usageText();
    return 2;
}

// What parseCommand fills and build carries out. info stands beside the request because asking
// what a database holds is not a kind of build; the request then carries the database in output,
// and the options for opening it.
struct Command {
    dbbuild::BuildRequest request;
    bool info = false;
};

// The command line into `command`; an exit status when there is nothing to build (--help, or a
// fault in the command line, told with the usage).
std::optional<int> parseCommand(int argc, char** argv, Command& command)
{
    const QStringList arguments = dbbuild::commandArguments(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption writable(QStringLiteral("writable"));
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption keepCase(QStringLiteral("keep-case"));
    const QCommandLineOption update(QStringLiteral("update"));
    const QCommandLineOption info(QStringLiteral("info"));
    const QCommandLineOption from(QStringLiteral("from"), {}, QStringLiteral("FORM"));
    const QCommandLineOption charset(QStringLiteral("charset"), {}, QStringLiteral("C"));
    const QCommandLineOption grantSelect(QStringLiteral("grant-select"), {}, QStringLiteral("USER"));
    const QCommandLineOption attachTimeout(QStringLiteral("attach-timeout"), {}, QStringLiteral("SECONDS"));
    parser.addOptions({help, force, writable, demo, keepCase, update, info, from, charset, grantSelect, attachTimeout});
    // parse only reports a failure, where process would print and exit by itself, so each fault
    // can be told in this program's form with status 2.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // Only the first unknown name is told, with dashes put back by its length: "x" becomes
            // -x, "bogus" becomes --bogus. Qt reads -xy as the two options x and y, so it is
            // reported as -x.
            const QString name = parser.unknownOptionNames().front();
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown option \"%1\""),
                              {(name.size() == 1 ? "-" : "--") + name.toStdString()}));
        }
        // A value can be missing only at the very end, because otherwise the next word is taken as
        // the value: "IN OUT --charset" is told that --charset needs a value, while "--charset IN
        // OUT" takes IN as the character set and is refused further down.
        for (const QCommandLineOption* option : {&from, &charset, &grantSelect, &attachTimeout}) {
            const QString flag = QStringLiteral("--") + option->names().front();
            if (arguments.back() == flag)
                return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "%1 needs a value"),
                                  {flag.toStdString()}));
        }
        return usage(parser.errorText().toStdString());
    }
    // Looked at before the options are checked against each other, so --help works beside a
    // combination that would be refused. It was asked for, so it goes to standard output with
    // status 0.
    if (parser.isSet(help)) {
        std::cout << usageText();
        return 0;
    }
    dbbuild::BuildRequest& request = command.request;
    dbbuild::BuildOptions& options = request.options;
    options.replaceExisting = parser.isSet(force);
    options.readOnly = !parser.isSet(writable);
    // A bad name is caught here to end as a usage fault with status 2; let through, main would
    // report it as a fault of the input, with status 1.
    for (const QString& reader : parser.values(grantSelect)) {
        try {
            dbbuild::checkUserName(reader.toStdString());
        } catch (const dbbuild::InputError& e) {
            return usage(e.what());
        }
        options.readers.push_back(reader.toStdString());
    }
    // Counted rather than compared in pairs: --demo with --info gives 2 and is refused, while 0
    // means an ordinary build from INPUT.
    const int kinds = int(parser.isSet(demo)) + int(parser.isSet(update)) + int(parser.isSet(info));
    if (kinds > 1)
        return usage(QCoreApplication::translate("ceptarn-mkdb", "--demo, --update and --info go alone")
                         .toStdString());
    request.kind = parser.isSet(demo)     ? dbbuild::BuildRequest::Kind::Demo
                   : parser.isSet(update) ? dbbuild::BuildRequest::Kind::Update
                                          : dbbuild::BuildRequest::Kind::Input;
    command.info = parser.isSet(info);
    request.keepCase = parser.isSet(keepCase);
    if (parser.isSet(from)) {
        request.form = parser.value(from).toStdString();
        if (!dbbuild::AddressSource::isForm(request.form))
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown input form \"%1\""),
                              {request.form}));
    }
    if (parser.isSet(charset)) {
        const QString value = parser.value(charset);
        if (value == QLatin1String("WIN1252"))
            options.charset = dbbuild::Charset::Win1252;
        else if (value == QLatin1String("UTF8"))
            options.charset = dbbuild::Charset::Utf8;
        else if (value == QLatin1String("NONE"))
            options.charset = dbbuild::Charset::None;
        else
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "unknown character set \"%1\""),
                              {value.toStdString()}));
    }
    if (parser.isSet(attachTimeout)) {
        // toInt clears number for text such as "2.5" or a value too large for int; 0 and negative
        // numbers convert, and the second test refuses them. Without the option the timeout in the
        // options is left as it is.
        bool number = false;
        const int seconds = parser.value(attachTimeout).toInt(&number);
        if (!number || seconds < 1)
            return usage(fill(QCoreApplication::translate("ceptarn-mkdb", "--attach-timeout takes a whole number "
                                                                          "of seconds, 1 or more, not \"%1\""),
                              {parser.value(attachTimeout).toStdString()}));
        command.request.options.attachTimeout = std::chrono::seconds(seconds);
    }
    const QStringList files = parser.positionalArguments();
    if (command.info) {
        if (files.size() != 1)
            return usage(
                QCoreApplication::translate("ceptarn-mkdb", "--info takes only DATABASE").toStdString());
        request.output = dbbuild::pathFrom(files.front());
        return std::nullopt;
    }
    // The order is the update, the database, then optionally the file for the result. updatedInto
    // is set only when there is a third name; with two the database itself is replaced.
    if (request.kind == dbbuild::BuildRequest::Kind::Update) {
        if (files.size() != 2 && files.size() != 3)
            return usage(QCoreApplication::translate("ceptarn-mkdb", "--update takes the update and DATABASE")
                             .toStdString());
        request.input = dbbuild::pathFrom(files[0]);
        request.output = dbbuild::pathFrom(files[1]);
        if (files.size() == 3) request.updatedInto = dbbuild::pathFrom(files[2]);
        return std::nullopt;
    }
    const bool demoBuild = request.kind == dbbuild::BuildRequest::Kind::Demo;
    if (files.size() != (demoBuild ? 1 : 2))
        return usage((demoBuild ? QCoreApplication::translate("ceptarn-mkdb", "--demo takes only OUTPUT")
                                : QCoreApplication::translate("ceptarn-mkdb", "INPUT and OUTPUT are needed"))
                         .toStdString());
    // OUTPUT is the last name in both forms. INPUT is read only for a build that has one, since
    // with --demo the first name and the last are the same.
    request.output = dbbuild::pathFrom(files.back());
    if (!demoBuild) request.input = dbbuild::pathFrom(files.front());
    return std::nullopt;
}

// What the database records of itself.
int printInfo(const Command& command)
{
    // A failure here is left to main. No input is set with --info, so an InputError is told there
    // with the database's own path.
    const dbbuild::ExistingDatabase existing =
        dbbuild::readExisting(command.request.output, command.request.options.clientLibrary, false);
    std::cout << fill(QCoreApplication::translate("ceptarn-mkdb", "%1 holds %2."),
                      {dbbuild::pathText(command.request.output),
                       existing.edition.source.empty()
                           ? QCoreApplication::translate("ceptarn-mkdb",
                                                         "addresses whose source it does not record")
                                 .toStdString()
                           : dbbuild::editionText(existing.edition)})
              << "\n";
    std::cout << (existing.readOnly
                      ? QCoreApplication::translate("ceptarn-mkdb", "It is marked read-only.")
                      : QCoreApplication::translate("ceptarn-mkdb", "It is writable (not marked read-only)."))
                     .toStdString()
              << "\n";
    if (!existing.readers.empty()) {
        std::string readers;
        for (const std::string& r : existing.readers)
            readers += (readers.empty() ? "" : ", ") + r;
        std::cout << fill(QCoreApplication::translate("ceptarn-mkdb", "Users granted select: %1"), {readers})
                  << "\n";
    }
    return 0;
}

// Every row of the input through the normalizer into the spool, then the database from the spool.
int build(Command& command)
{
    // Comes first, since nothing below applies: there is no progress to show and no lock folder to
    // make, and the request's kind says Input although there is none.
    if (command.info) return printInfo(command);
    dbbuild::Progress progress(dbbuild::Progress::stderrIsTerminal());
    dbbuild::BuildRequest& request = command.request;
    // A new file is built on a lock folder of the build's own: nobody else opens it while it is
    // built, and a lock that another process left held in the shared folder cannot hang the build.
    // Not for an update, which reads the database it updates as the programs reading it do.
    std::optional<QTemporaryDir> lockFolder;
    // A server path is left out as well: the engine at work there is another process, on which a
    // folder of this one has no bearing.
    if (request.kind != dbbuild::BuildRequest::Kind::Update && dbbuild::privateLockFolders() &&
        !addressdb::isServerPath(QString::fromStdString(dbbuild::pathText(request.output)))) {
        // The optional is declared outside this block so that the folder lives until build
        // returns; its destructor then removes the folder and what is in it, when an exception
        // passes through as after a success. Qt replaces the XXXXXX with characters that make the
        // name unique, so builds side by side do not share one.
        lockFolder.emplace(QDir::tempPath() + QStringLiteral("/ceptarn-mkdb-lock-XXXXXX"));
        if (lockFolder->isValid()) {
            request.options.lockFolder = dbbuild::pathFrom(QDir::toNativeSeparators(lockFolder->path()));
            dbbuild::buildstop::setLockFolder(request.options.lockFolder);
        }
    }
    dbbuild::BuildResult result;
    try {
        result = dbbuild::runBuild(request, progress);
    } catch (const dbbuild::UsageError& e) {
        progress.clear();
        // Faults in the request that only the build finds end like those in the command line, with
        // the usage and status 2; other exceptions pass on to main.
        return usage(e.what());
    }
    progress.clear();
    std::cout << "ceptarn-mkdb: " << dbbuild::summaryText(result);
    return 0;
}

// Qt's own warnings go to standard error as they would, but for the one a session without a
// runtime folder (cron, a plain ssh login) gets each time the engine's set-up is looked for: the
// fallback it names serves as well.
void quietRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Matched by type and by the start of the text, so other warnings, and this one at another
    // severity, still come through.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    std::cerr << qFormatLogMessage(type, context, text).toStdString() << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object is made, so that warnings its construction may give pass
    // through the handler too.
    qInstallMessageHandler(quietRuntimeFolderWarning);
    // Before any thread, the engine's among them: see installHandlers.
    dbbuild::buildstop::installHandlers();
    // The application object only carries the translation; the command line is read below.
    int qtArgc = argc > 0 ? 1 : 0;
    // The application keeps a reference to qtArgc, which therefore has to be a variable that
    // outlives it, not a temporary.
    QCoreApplication app(qtArgc, argv);
    // Needed before the command line is read, because its error messages and the usage are
    // translated as they are produced.
    i18n::installTranslations();
    dbbuild::useUtf8Console();
    Command command;
    if (const std::optional<int> status = parseCommand(argc, argv, command)) return *status;
    dbbuild::buildstop::setOutput(command.request.output);
    std::string failure;
    try {
        // A return here skips what follows the catch clauses, so a stop is asked about only when
        // something failed; a build that completed keeps its status. The 2 that build gives for a
        // UsageError leaves this way too.
        return build(command);
    } catch (const dbbuild::InputError& e) {
        // --demo and --info have no input, so the output is named in its place: with --info X.FDB
        // the message begins with "X.FDB: ".
        const std::filesystem::path& input =
            command.request.input.empty() ? command.request.output : command.request.input;
        failure = dbbuild::pathText(input) + ": " + e.what();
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
                                      {dbbuild::pathText(command.request.input) + ": " + place});
    } catch (const std::exception& e) {
        // This clause stands last because it names the base class, which would catch
        // std::bad_alloc as well if it stood first.
        failure = e.what();
    }
    // A build stopped from outside fails on its way out; what it says is that it was stopped.
    if (dbbuild::buildstop::requested())
        dbbuild::buildstop::endNow(dbbuild::buildstop::requestedStatus(),
                                   dbbuild::buildstop::stoppedMessage(command.request.output));
    // Common end of the failures above that set a text: one message on standard error and status
    // 1, without the usage, since the command line itself could be read.
    std::cerr << "ceptarn-mkdb: " << failure << "\n";
    return 1;
}
