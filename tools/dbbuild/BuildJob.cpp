/*
 * Runs a build from request to finished database and words the result. Both paths push rows
 * through the normalizer into a spool, and the database is written only once the spool is
 * complete, so an input that fails while being read never reaches the writer. A build from input
 * settles the form first; an update reads the stored directory tables, applies the month's changes
 * to them and reads all rows anew from the outcome. The edition, report and counts gather in one
 * BuildResult, which the summary then prints.
 */
#include "dbbuild/BuildJob.h"

#include "addressdb/database/Settings.h"
#include "dbbuild/AddressSource.h"
#include "dbbuild/DirectoryReader.h"
#include "dbbuild/RowNormalizer.h"
#include "dbbuild/RowSpool.h"
#include "dbbuild/SourceFiles.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <sstream>

namespace dbbuild {

namespace fs = std::filesystem;

namespace {

bool onServer(const fs::path& path)
{
    return addressdb::isServerPath(QString::fromStdString(pathText(path)));
}

// Every row of `source` through the text rules into `spool`.
void spoolRows(AddressSource& source, const Edition& edition, BuildResult& result, RowSpool& spool)
{
    // The edition's case and character set must be filled in before this call, since the
    // normalizer takes them here.
    RowNormalizer normalizer(edition.keepCase, edition.charset, result.report);
    source.read([&](AddressRow& row, const Place& place) {
        // A row the normalizer turns down is neither spooled nor counted as taken.
        if (!normalizer.apply(row, place)) return;
        spool.add(row);
        result.report.taken(place.kind);
    });
}

void buildFromInput(const BuildRequest& request, Progress& progress, BuildResult& result)
{
    // Checked before anything is read, so an unusable output doesn't cost a full read of the input
    // first.
    checkOutput(request.output, request.options);
    Edition& edition = result.edition;
    edition.charset = request.options.charset;
    edition.keepCase = request.keepCase;
    // Declared ahead of the source that records into it, and needed until writeDatabase has
    // returned, because the options point to it.
    DirectorySnapshot snapshot;
    std::unique_ptr<AddressSource> source;
    if (request.kind == BuildRequest::Kind::Demo) {
        edition.source = "demo";
        source = AddressSource::demo(result.report, &progress, request.demoScale);
    } else {
        std::string form = request.form;
        // Only an input without a stated form is examined; a given form skips the check for a
        // monthly update as well.
        if (form.empty()) {
            std::error_code ec;
            std::unique_ptr<SourceFiles> files;
            if (fs::is_directory(request.input, ec) || SourceFiles::isZip(request.input))
                files = SourceFiles::open(request.input);
            // Only an update's tables: a whole edition with a stray update file is read as the edition.
            if (DirectoryDelta::recognizes(files.get()) && !DirectoryReader::recognizes(files.get()))
                throw UsageError(fill(
                    QCoreApplication::translate("ceptarn-mkdb",
                                                "\"%1\" is a monthly update of the postal directory, not "
                                                "a whole one: apply it to the database built from the "
                                                "full edition with --update"),
                    {pathText(request.input)}));
            form = AddressSource::formOf(request.input);
            if (form.empty())
                throw UsageError(
                    fill(QCoreApplication::translate("ceptarn-mkdb",
                                                     "cannot tell what \"%1\" holds (neither the directory's "
                                                     "tables nor the dump's files); give --from"),
                         {pathText(request.input)}));
        }
        edition.source = form;
        if (form == "directory") {
            // The tables are kept as they are read, for the monthly updates.
            auto files = SourceFiles::open(request.input);
            // The input's own name comes first, followed by the names of the files it holds. They
            // are copied here because the files are moved into the reader below.
            std::vector<std::string> names{pathText(request.input.filename())};
            names.insert(names.end(), files->names().begin(), files->names().end());
            edition.month = monthIn(names, kFullEditionName);
            source = std::make_unique<DirectoryReader>(recordedInto(std::move(files), snapshot),
                                                       result.report, &progress);
        } else {
            source = AddressSource::open(form, request.input, result.report, &progress);
        }
    }
    RowSpool spool;
    spoolRows(*source, edition, result, spool);
    // The reader is done once the rows are spooled, so it is released before the database is
    // written.
    source.reset();

    BuildOptions options = request.options;
    options.progress = &progress;
    options.edition = &edition;
    // The snapshot is recorded only while a directory is read; for the other forms a null pointer
    // tells the writer there is none.
    options.snapshot = edition.source == "directory" ? &snapshot : nullptr;
    result.database = request.output;
    result.rows = writeDatabase(request.output, options, spool);
    result.widths = spool.widths();
}

// Applies a month's update by rebuilding the whole database from the changed tables. The cheap
// refusals come first: the target, then the month in the update's name, then whether the
// database's edition accepts that month and holds the tables at all.
void applyUpdate(const BuildRequest& request, Progress& progress, BuildResult& result)
{
    const fs::path target = request.updatedInto.empty() ? request.output : request.updatedInto;
    if (request.updatedInto.empty() && onServer(request.output))
        throw UsageError(QCoreApplication::translate(
                             "ceptarn-mkdb",
                             "a database on a server is not updated in place, where the desks read it: give "
                             "the updated database a new name as a third argument, then point the server's "
                             "alias at it")
                             .toStdString());
    // Only a new name is checked; without one, the target is the very database that is read below.
    if (!request.updatedInto.empty()) checkOutput(request.updatedInto, request.options);

    progress.step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "reading the update"));
    DirectoryDelta delta(request.input, result.report, &progress);
    if (delta.month().empty())
        throw InputError(
            QCoreApplication::translate("ceptarn-mkdb",
                                        "its name does not say which month it updates: the postal service "
                                        "names it eDNE_Delta_Basico_YYMM.zip")
                .toStdString());
    progress.step(QT_TRANSLATE_NOOP("ceptarn-mkdb", "reading the database"));
    ExistingDatabase existing = readExisting(request.output, request.options.clientLibrary, true);
    // The answer is the reason for refusal, and an empty one lets the update go ahead.
    if (const std::string refused = refusedUpdate(existing.edition, delta.month()); !refused.empty())
        throw std::runtime_error(
            fill(QCoreApplication::translate("ceptarn-mkdb", "%1: %2"), {pathText(request.output), refused}));
    if (existing.snapshot.empty())
        throw std::runtime_error(
            fill(QCoreApplication::translate("ceptarn-mkdb",
                                             "%1 does not keep the postal directory's tables, which "
                                             "an update is applied to: build it again from the full "
                                             "edition, then apply the updates after it."),
                 {pathText(request.output)}));

    DirectorySnapshot updated = delta.applyTo(existing.snapshot);
    existing.snapshot = DirectorySnapshot(); // let go of before the rows are read
    result.changes = delta.counts();

    Edition& edition = result.edition;
    // Starts from the stored edition, so the character set and case that the rows are normalized
    // with below are those of the first build. Only the month of the update is new.
    edition = existing.edition;
    edition.delta = delta.month();
    RowSpool spool;
    {
        // The inner scope ends the reader before the database is written; the updated tables live
        // on, as the writer stores them again for the next update.
        DirectoryReader reader(updated.files(pathText(request.output)), result.report, &progress);
        spoolRows(reader, edition, result, spool);
    }

    // As it was built: its character set and case, read-only or not, and its readers.
    BuildOptions options = request.options;
    options.charset = edition.charset;
    options.readOnly = existing.readOnly;
    options.readers = existing.readers;
    // Set for a new name too, where checkOutput has already judged the target by the caller's own
    // options.
    options.replaceExisting = true;
    options.progress = &progress;
    options.edition = &edition;
    options.snapshot = &updated;
    result.database = target;
    result.rows = writeDatabase(target, options, spool);
    result.widths = spool.widths();
}

} // namespace

// Leaves errors to the caller: when either path throws, no result is returned, and so no partial
// report or row count.
BuildResult runBuild(const BuildRequest& request, Progress& progress)
{
    // A steady clock keeps the duration right even if the system time is changed during the build.
    const auto start = std::chrono::steady_clock::now();
    BuildResult result;
    if (request.kind == BuildRequest::Kind::Update)
        applyUpdate(request, progress, result);
    else
        buildFromInput(request, progress, result);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// Formats the result without changing it. The lines on changes appear only if an update brought
// some.
std::string summaryText(const BuildResult& result)
{
    std::ostringstream out;
    // Tenths of a second, with the decimal point of the user's language.
    const auto tenths = static_cast<long long>(result.seconds * 10);
    // Cut off rather than rounded: 12.37 seconds become 123 tenths and print as 12.3.
    const std::string time = std::to_string(tenths / 10) +
                             QCoreApplication::translate("ceptarn-mkdb", ".", "decimal point").toStdString() +
                             std::to_string(tenths % 10);
    // Qt takes the count as an int, so a larger number is capped; the figure printed comes from
    // the full row count.
    const int count = static_cast<int>(std::min<std::size_t>(result.rows, INT_MAX)); // picks the plural form
    out << fill(QCoreApplication::translate("ceptarn-mkdb", "wrote %1 addresses to %2 in %3 s (%4 rows/s)",
                                            nullptr, count),
                {withThousands(result.rows), pathText(result.database), time,
                 withThousands(result.seconds > 0 ? static_cast<std::size_t>(result.rows / result.seconds)
                                                  : result.rows)})
        << "\n";
    if (!result.changes.empty()) {
        out << fill(QCoreApplication::translate("ceptarn-mkdb", "The update of %1 changed:"),
                    {monthText(result.edition.delta)})
            << "\n";
        for (const DirectoryDelta::Count& c : result.changes)
            out << "  " << c.table << std::string(c.table.size() < 20 ? 20 - c.table.size() : 1, ' ')
                << fill(QCoreApplication::translate("ceptarn-mkdb", "%1 added, %2 changed, %3 removed"),
                        {withThousands(c.inserted), withThousands(c.updated), withThousands(c.deleted)})
                << "\n";
    }
    out << fill(QCoreApplication::translate("ceptarn-mkdb", "The database holds %1."),
                {editionText(result.edition)})
        << "\n";
    result.report.print(out);
    out << QCoreApplication::translate("ceptarn-mkdb", "Column widths (characters):").toStdString();
    // A column that never held text has width 0 and is shown as 1.
    for (std::size_t c = 0; c < kColumnCount; ++c)
        out << (c ? ", " : " ") << kColumnNames[c] << " " << std::max<std::size_t>(result.widths[c], 1);
    out << "\n";
    return out.str();
}

} // namespace dbbuild
