/*
 * Lets a user pick an input and builds or updates the address database from it without blocking
 * the window. A target worked out from the settings fixes where the result goes, and the chosen
 * path is classified by what it holds. Both feed refresh, the one place that decides whether a
 * build may start and which controls are on. A build runs in BuildRunner, whose signals drive the
 * progress display and then finished, which looks at the database again. That look runs on a
 * second thread and posts its result back, so widgets are touched on the window's thread alone.
 */
#include "basewindow/BaseWindow.h"

#include "addressdb/database/Settings.h"
#include "basewindow/BuildRunner.h"
#include "dbbuild/BuildJob.h"
#include "dbbuild/DirectoryDelta.h"
#include "dbbuild/DirectoryReader.h"
#include "dbbuild/DumpReader.h"
#include "dbbuild/SourceFiles.h"
#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

namespace basewindow {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// A std::exception from the settings is not passed on: it becomes the target's problem, and a
// target with a problem keeps refresh from enabling a build. A name given by the caller wins over
// the one in the settings, but the settings are loaded even then, because the client library comes
// from them.
Target targetFor(const QString& programFolder, const QString& named)
{
    Target target;
    try {
        const addressdb::AppSettings settings =
            addressdb::loadSettings(addressdb::findSettings(programFolder));
        target.clientLibrary = settings.connection.vendorLib;
        target.database = named.isEmpty() ? settings.connection.database : named;
        if (!named.isEmpty())
            target.origin =
                QCoreApplication::translate("CepTarnBase", "The database Consulta CEP looks for.");
        else if (settings.databaseNamed)
            target.origin = QCoreApplication::translate(
                                "CepTarnBase", "Named by Database in [Database] of the settings file \"%1\".")
                                .arg(native(settings.place.file));
        else
            target.origin = QCoreApplication::translate(
                "CepTarnBase", "The place Consulta CEP looks in when no settings file names another.");
        if (addressdb::isServerPath(target.database))
            target.problem = QCoreApplication::translate(
                "CepTarnBase", "This database is on a Firebird server. It is built on the server, by whoever "
                               "looks after it, with ceptarn-mkdb (see its --help): not from this window.");
    } catch (const std::exception& e) {
        target.problem =
            QCoreApplication::translate(
                "CepTarnBase",
                "The settings of Consulta CEP cannot be read, so it is not known where its database goes: %1")
                .arg(QString::fromUtf8(e.what()));
    }
    return target;
}

// Classifies by content, except that a plain file that is not a zip is taken as TSV unread.
// Directory, update and dump are tried in that order and the first match wins. A std::exception
// does not reach the caller: its text comes back with the form Unknown, and refresh shows it as
// the reason the build is off.
InputKind inputKindOf(const QString& path)
{
    InputKind kind;
    const std::filesystem::path input = dbbuild::pathFrom(path);
    const QString name = QFileInfo(path).fileName();
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(input, ec) && !dbbuild::SourceFiles::isZip(input)) {
            if (!QFileInfo(path).isFile()) {
                // Opened to say, in the builder's own words, that it is not there and where it was looked
                // for.
                dbbuild::SourceFiles::open(input);
            }
            kind.form = InputKind::Tsv;
            kind.text =
                QCoreApplication::translate(
                    "CepTarnBase", "%1: a TSV file of addresses (CEP, LOGRADOURO, BAIRRO, CIDADE, UF).")
                    .arg(name);
            return kind;
        }
        const auto files = dbbuild::SourceFiles::open(input);
        // The month is looked for in the chosen name and in the names held inside, so a folder
        // called "download" can still yield one from a file in it.
        std::vector<std::string> names{name.toStdString()};
        names.insert(names.end(), files->names().begin(), files->names().end());
        if (dbbuild::DirectoryReader::recognizes(files.get())) {
            kind.form = InputKind::Directory;
            kind.month = dbbuild::monthIn(names, dbbuild::kFullEditionName);
            kind.text =
                kind.month.empty()
                    ? QCoreApplication::translate(
                          "CepTarnBase", "%1: the postal directory (its edition is not in the name).")
                          .arg(name)
                    : QCoreApplication::translate("CepTarnBase", "%1: the postal directory, edition %2.")
                          .arg(name, QString::fromStdString(dbbuild::monthText(kind.month)));
        } else if (dbbuild::DirectoryDelta::recognizes(files.get())) {
            kind.form = InputKind::Update;
            kind.month = dbbuild::monthIn(names, dbbuild::kDeltaName);
            kind.text =
                kind.month.empty()
                    ? QCoreApplication::translate(
                          "CepTarnBase",
                          "%1: a monthly update of the postal directory (its month is not in the name).")
                          .arg(name)
                    : QCoreApplication::translate("CepTarnBase",
                                                  "%1: the monthly update of %2 of the postal directory.")
                          .arg(name, QString::fromStdString(dbbuild::monthText(kind.month)));
        } else if (dbbuild::DumpReader::recognizes(files.get())) {
            kind.form = InputKind::Dump;
            kind.text = QCoreApplication::translate("CepTarnBase", "%1: the open CEP dump.").arg(name);
        } else {
            kind.text =
                QCoreApplication::translate(
                    "CepTarnBase",
                    "%1 holds neither the postal directory's tables, nor its monthly update, nor the open "
                    "CEP dump's files.")
                    .arg(name);
        }
    } catch (const std::exception& e) {
        // The form may have been set before a later call threw, for example while the month was
        // being looked for, so it is put back to Unknown to keep a half-classified input from
        // being built.
        kind.form = InputKind::Unknown;
        kind.text = QString::fromUtf8(e.what());
    }
    return kind;
}

// layOut comes before the connections because it creates the widgets they name, and it checks
// fromInput while nothing listens yet. The look at the database starts after them, since its
// result is written into those widgets.
BaseWindow::BaseWindow(Target target, QWidget* parent)
    : QWidget(parent), runner(new BuildRunner(this)), m_target(std::move(target))
{
    setWindowTitle(QCoreApplication::translate("CepTarnBase", "Address database"));
    layOut();
    connect(runner, &BuildRunner::progressed, this, &BaseWindow::progressed);
    connect(runner, &BuildRunner::finished, this, &BaseWindow::finished);
    // Two radio buttons with the same parent exclude each other, so this one's toggled covers a
    // switch in either direction and fromDemo needs no connection.
    connect(fromInput, &QRadioButton::toggled, this, &BaseWindow::refresh);
    connect(replaceExisting, &QCheckBox::toggled, this, &BaseWindow::refresh);
    // Fires on Return and when the field loses focus; going through chooseInput classifies typed
    // paths just as picked ones.
    connect(inputPath, &QLineEdit::editingFinished, this, [this] { chooseInput(inputPath->text()); });
    connect(zipButton, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this,
            QCoreApplication::translate("CepTarnBase",
                                        "The postal directory, its monthly update, or the open CEP dump"),
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
            QCoreApplication::translate("CepTarnBase", "Zip files (*.zip *.ZIP);;All files (*)"));
        if (!file.isEmpty()) chooseInput(file);
    });
    connect(folderButton, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this,
            QCoreApplication::translate(
                "CepTarnBase", "The folder the postal directory, its update or the CEP dump was unpacked to"),
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        if (!folder.isEmpty()) chooseInput(folder);
    });
    connect(buildButton, &QPushButton::clicked, this, &BaseWindow::startBuild);
    connect(cancelButton, &QPushButton::clicked, runner, &BuildRunner::cancel);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    inspectDatabase();
    refresh();
}

// Waits for both threads before the widgets go. The runner is cancelled first so that the wait
// need not last a whole build, while the look at the database has no cancel and is waited out. A
// result the inspector has already posted finds its QPointer null and is dropped.
BaseWindow::~BaseWindow()
{
    runner->cancel();
    runner->wait();
    if (m_inspector) {
        m_inspector->wait();
        delete m_inspector;
    }
}

// Creates the widgets the public pointers refer to, so it must run once and before anything uses
// them. Texts and states that depend on the input or the database are set later, by
// inspectDatabase and refresh.
void BaseWindow::layOut()
{
    auto* top = new QVBoxLayout(this);

    auto* where = new QGroupBox(QCoreApplication::translate("CepTarnBase", "Where the database goes"), this);
    auto* whereLayout = new QVBoxLayout(where);
    databaseLabel = new QLabel(native(m_target.database), where);
    databaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = databaseLabel->font();
    bold.setBold(true);
    databaseLabel->setFont(bold);
    auto* origin = new QLabel(m_target.problem.isEmpty() ? m_target.origin : m_target.problem, where);
    origin->setWordWrap(true);
    databaseState = new QLabel(where);
    databaseState->setWordWrap(true);
    whereLayout->addWidget(databaseLabel);
    whereLayout->addWidget(origin);
    whereLayout->addWidget(databaseState);
    top->addWidget(where);

    auto* what = new QGroupBox(QCoreApplication::translate("CepTarnBase", "What to build it from"), this);
    auto* grid = new QGridLayout(what);
    fromInput = new QRadioButton(
        QCoreApplication::translate(
            "CepTarnBase", "From a &file or folder: the postal directory (eDNE_Basico_YYMM.zip), its "
                           "monthly update (eDNE_Delta_Basico_YYMM.zip), or the open CEP dump"),
        what);
    fromInput->setChecked(true);
    inputPath = new QLineEdit(what);
    zipButton = new QPushButton(QCoreApplication::translate("CepTarnBase", "&Zip file…"), what);
    folderButton = new QPushButton(QCoreApplication::translate("CepTarnBase", "F&older…"), what);
    inputKind = new QLabel(what);
    inputKind->setWordWrap(true);
    fromDemo = new QRadioButton(
        QCoreApplication::translate("CepTarnBase", "The &demo addresses: made up, to try the program"), what);
    grid->addWidget(fromInput, 0, 0, 1, 3);
    grid->addWidget(inputPath, 1, 0);
    grid->addWidget(zipButton, 1, 1);
    grid->addWidget(folderButton, 1, 2);
    grid->addWidget(inputKind, 2, 0, 1, 3);
    grid->addWidget(fromDemo, 3, 0, 1, 3);
    top->addWidget(what);

    replaceExisting = new QCheckBox(
        QCoreApplication::translate(
            "CepTarnBase", "&Replace the database that is there (only once the new one is complete)"),
        this);
    top->addWidget(replaceExisting);

    auto* buttons = new QHBoxLayout;
    buildButton = new QPushButton(QCoreApplication::translate("CepTarnBase", "&Build"), this);
    buildButton->setDefault(true);
    cancelButton = new QPushButton(QCoreApplication::translate("CepTarnBase", "Ca&ncel"), this);
    closeButton = new QPushButton(QCoreApplication::translate("CepTarnBase", "&Close"), this);
    buttons->addWidget(buildButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    top->addLayout(buttons);

    stepLabel = new QLabel(this);
    progressBar = new QProgressBar(this);
    // A range of 0 to 1 at value 0 draws an empty, still bar. startBuild switches to 0 to 0, which
    // Qt draws as a busy indicator, until the number of rows to write is known.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    countsLabel = new QLabel(this);
    statusLabel = new QLabel(this);
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    report = new QPlainTextEdit(this);
    report->setReadOnly(true);
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    report->setMinimumHeight(180);
    top->addWidget(stepLabel);
    top->addWidget(progressBar);
    top->addWidget(countsLabel);
    top->addWidget(statusLabel);
    top->addWidget(report, 1);
    resize(760, 620);
}

void BaseWindow::setFromFirstRun(bool fromFirstRun)
{
    m_fromFirstRun = fromFirstRun;
}

// Asks the disk at each call, since a build can create the file while the window is open; an empty
// path gives false.
bool BaseWindow::databaseExists() const
{
    return !m_target.database.isEmpty() && QFileInfo::exists(m_target.database);
}

// What the database there records of itself, read on a thread of its own: an attach, quick but
// the engine's.
void BaseWindow::inspectDatabase()
{
    // Forgotten first, so that refresh does not judge an update by what an earlier database
    // recorded.
    m_existing.reset();
    if (!m_target.problem.isEmpty() || !databaseExists()) {
        databaseState->setText(
            m_target.problem.isEmpty()
                ? QCoreApplication::translate("CepTarnBase", "There is no database there yet.")
                : QString());
        refresh();
        Q_EMIT inspected();
        return;
    }
    databaseState->setText(
        QCoreApplication::translate("CepTarnBase", "Looking at the database that is there…"));
    const QString modified =
        QLocale().toString(QFileInfo(m_target.database).lastModified(), QLocale::ShortFormat);
    // One look at a time: the earlier thread is joined, not abandoned, before its pointer is
    // reused. It has posted its result by then, so the newer result arrives after it and is the
    // one that stays.
    if (m_inspector) {
        m_inspector->wait();
        delete m_inspector;
        m_inspector = nullptr;
    }
    // The thread itself works from copies. Only the lambda posted to qApp uses the guarded
    // pointer, on the thread that also destroys the window, so a deletion cannot fall between the
    // null test and the use.
    QPointer<BaseWindow> window(this);
    const std::filesystem::path database = dbbuild::pathFrom(m_target.database);
    const QString clientLibrary = m_target.clientLibrary;
    QThread* thread = QThread::create([window, database, clientLibrary, modified] {
        std::optional<dbbuild::Edition> edition;
        QString text;
        try {
            // When this throws, edition stays empty, and refresh then skips the month check
            // instead of comparing with a month nobody read.
            edition = dbbuild::readExisting(database, clientLibrary, false).edition;
            text =
                edition->source.empty()
                    ? QCoreApplication::translate(
                          "CepTarnBase",
                          "A database is there (written %1), from a build that does not record its source.")
                          .arg(modified)
                    : QCoreApplication::translate("CepTarnBase",
                                                  "A database is there (written %1): it holds %2.")
                          .arg(modified, QString::fromStdString(dbbuild::editionText(*edition)));
        } catch (const std::exception& e) {
            text = QCoreApplication::translate("CepTarnBase",
                                               "A database is there (written %1), but it cannot be read: %2")
                       .arg(modified, QString::fromUtf8(e.what()));
        }
        QMetaObject::invokeMethod(qApp, [window, edition, text] {
            if (!window) return;
            window->m_existing = edition;
            window->databaseState->setText(text);
            window->refresh();
            Q_EMIT window->inspected();
        });
    });
    m_inspector = thread;
    thread->start();
}

// Sets the shown path and the classification together, since startBuild takes the path from the
// field and the form from m_input. An empty path resets to Unknown with no text, and refresh then
// asks for a choice.
void BaseWindow::chooseInput(const QString& path)
{
    // A new choice: what the window says is about it, no longer about the last build.
    statusLabel->setProperty("result", QString());
    statusLabel->setStyleSheet(QString());
    fromInput->setChecked(true);
    inputPath->setText(native(path));
    m_input = path.isEmpty() ? InputKind{} : inputKindOf(path);
    refresh();
}

void BaseWindow::chooseDemo()
{
    // The empty result lets refresh write its reasons into statusLabel again; finished fills it to
    // keep the outcome on show.
    statusLabel->setProperty("result", QString());
    statusLabel->setStyleSheet(QString());
    fromDemo->setChecked(true);
    refresh();
}

// What the buttons may do now, and why not.
void BaseWindow::refresh()
{
    const bool running = runner->running();
    const bool update = fromInput->isChecked() && m_input.form == InputKind::Update;
    QString why;
    // The first reason found is the one told. An empty why is what enables the build, so a new
    // condition has to leave a text here. With a database present and a directory zip chosen, for
    // example, why asks for the Replace tick; ticking it calls refresh again, why stays empty and
    // Build comes on.
    if (!m_target.problem.isEmpty()) {
        why = m_target.problem;
    } else if (fromInput->isChecked() && inputPath->text().isEmpty()) {
        why = QCoreApplication::translate("CepTarnBase", "Choose the zip or the folder to build from.");
    } else if (fromInput->isChecked() && m_input.form == InputKind::Unknown) {
        why = m_input.text;
    } else if (update) {
        // An update works on the database that is there, so this branch needs one to exist and
        // does not ask for the Replace tick. The months are compared only when both are known;
        // while the look is still under way, or the name carries no month, no objection is raised
        // here.
        if (!databaseExists())
            why = QCoreApplication::translate(
                "CepTarnBase",
                "An update applies to a database built from the postal directory: there is none here yet.");
        else if (m_existing && !m_input.month.empty())
            why = QString::fromStdString(dbbuild::refusedUpdate(*m_existing, m_input.month));
    } else if (databaseExists() && !replaceExisting->isChecked()) {
        why = QCoreApplication::translate(
            "CepTarnBase", "A database is there already: tick \"Replace\" to build a new one in its place.");
    }
    inputKind->setText(fromInput->isChecked() ? m_input.text : QString());
    replaceExisting->setVisible(databaseExists() && !update);
    buildButton->setText(update ? QCoreApplication::translate("CepTarnBase", "Apply the &update")
                                : QCoreApplication::translate("CepTarnBase", "&Build"));
    buildButton->setEnabled(!running && why.isEmpty());
    buildButton->setToolTip(why);
    cancelButton->setEnabled(running);
    fromInput->setEnabled(!running);
    fromDemo->setEnabled(!running);
    inputPath->setEnabled(!running);
    zipButton->setEnabled(!running);
    folderButton->setEnabled(!running);
    replaceExisting->setEnabled(!running);
    // A build's outcome outranks a reason: after a success the database exists and Replace is
    // unticked, so why is set, and without this test the advice to tick "Replace" would overwrite
    // "Done".
    if (!running && !why.isEmpty() && statusLabel->property("result").toString().isEmpty())
        statusLabel->setText(why);
}

void BaseWindow::startBuild()
{
    // The button's state is the single record of whether a build may start, so a direct call obeys
    // the same rules as a click.
    if (!buildButton->isEnabled()) return;
    dbbuild::BuildRequest request;
    request.output = dbbuild::pathFrom(m_target.database);
    request.options.clientLibrary =
        m_target.clientLibrary.isEmpty() ? dbbuild::defaultClientLibrary() : m_target.clientLibrary;
    request.options.readOnly = true;
    request.options.replaceExisting = replaceExisting->isChecked();
    if (fromDemo->isChecked()) {
        request.kind = dbbuild::BuildRequest::Kind::Demo;
        request.demoScale = m_demoScale;
    } else {
        request.input = dbbuild::pathFrom(QDir::fromNativeSeparators(inputPath->text()));
        switch (m_input.form) {
        case InputKind::Update:
            request.kind = dbbuild::BuildRequest::Kind::Update;
            break;
        case InputKind::Directory:
            request.form = "directory";
            break;
        case InputKind::Dump:
            request.form = "dump";
            break;
        default:
            request.form = "tsv";
            break;
        }
    }
    statusLabel->setProperty("result", QString());
    statusLabel->setStyleSheet(QString());
    statusLabel->setText(request.kind == dbbuild::BuildRequest::Kind::Update
                             ? QCoreApplication::translate("CepTarnBase", "Applying the update…")
                             : QCoreApplication::translate("CepTarnBase", "Building the database…"));
    report->clear();
    stepLabel->clear();
    countsLabel->clear();
    progressBar->setRange(0, 0);
    // progressed keeps the highest count seen, so the last build's would otherwise show in this
    // one.
    m_readAtLast = 0;
    // Shown first, so that the controls are off before the thread's first word.
    runner->start(std::move(request));
    // start has set running before it returns, and the thread's signals are queued to this thread,
    // so this runs ahead of progressed and finished.
    refresh();
}

void BaseWindow::progressed(const QString& step, qulonglong read, qulonglong written, qulonglong total)
{
    stepLabel->setText(step);
    // The count may fall back in a later report but the display does not: 1,200 followed by 0
    // still reads 1,200.
    m_readAtLast = std::max<std::size_t>(m_readAtLast, read);
    const QString readText = QString::fromStdString(dbbuild::withThousands(m_readAtLast));
    if (total > 0) {
        progressBar->setTextVisible(true);
        // QProgressBar counts in int, so both numbers are capped: a total of 3,000,000,000 gives a
        // range up to 2,147,483,647, while countsLabel shows it in full.
        progressBar->setRange(0, static_cast<int>(std::min<qulonglong>(total, INT_MAX)));
        progressBar->setValue(static_cast<int>(std::min<qulonglong>(written, INT_MAX)));
        countsLabel->setText(QCoreApplication::translate("CepTarnBase", "%1 rows read; %2 of %3 written")
                                 .arg(readText, QString::fromStdString(dbbuild::withThousands(written)),
                                      QString::fromStdString(dbbuild::withThousands(total))));
    } else {
        progressBar->setTextVisible(false);
        progressBar->setRange(0, 0);
        countsLabel->setText(QCoreApplication::translate("CepTarnBase", "%1 rows read").arg(readText));
    }
}

// Runs after BuildRunner's own handler, connected earlier, has cleared running, so refresh and
// close below see no build under way. On a cancel the report stays empty as startBuild left it; on
// a failure it holds the error and some advice.
void BaseWindow::finished(bool ok, bool cancelled, const QString& summary, const QString& error)
{
    progressBar->setRange(0, 1);
    progressBar->setValue(ok ? 1 : 0);
    progressBar->setTextVisible(ok);
    stepLabel->clear();
    const QString database = native(m_target.database);
    const bool there = databaseExists();
    QString status;
    if (ok) {
        status = QCoreApplication::translate("CepTarnBase", "Done: the database is at \"%1\".").arg(database);
        if (m_fromFirstRun)
            status += QLatin1Char(' ') + QCoreApplication::translate(
                                             "CepTarnBase", "Close this window: Consulta CEP opens on it.");
        report->setPlainText(summary);
        statusLabel->setStyleSheet(QString());
    } else {
        const QString left =
            there ? QCoreApplication::translate("CepTarnBase", "The database at \"%1\" is as it was.")
                        .arg(database)
                  : QCoreApplication::translate("CepTarnBase", "No database was made.");
        if (cancelled) {
            status = QCoreApplication::translate("CepTarnBase", "Cancelled.") + QLatin1Char(' ') + left;
        } else {
            status = QCoreApplication::translate("CepTarnBase", "The database could not be built.") +
                     QLatin1Char(' ') + left;
            report->setPlainText(error + QStringLiteral("\n\n") +
                                 QCoreApplication::translate(
                                     "CepTarnBase",
                                     "Check that the file or folder is the one the postal service or the CEP "
                                     "dump gives, as downloaded (a zip that did not download whole cannot be "
                                     "read: download it again), and build again."));
        }
        statusLabel->setStyleSheet(QStringLiteral("color: #a00000"));
    }
    // Stored before the tick is cleared: unticking fires refresh, which leaves statusLabel alone
    // only when a result is set.
    statusLabel->setProperty("result", status);
    statusLabel->setText(status);
    replaceExisting->setChecked(false);
    // closeEvent put the close off until now. No new look at the database is started for a window
    // that is going.
    if (m_closeWhenDone) {
        close();
        return;
    }
    inspectDatabase();
    // inspectDatabase refreshes at once only when there is nothing to read; this call turns the
    // controls back on while the thread is still reading.
    refresh();
}

// A running build turns the close into a cancel: the event is refused, the window stays, and
// finished closes it for real. If the build completes before the cancel takes hold, finished still
// closes it.
void BaseWindow::closeEvent(QCloseEvent* event)
{
    if (!runner->running()) {
        event->accept();
        return;
    }
    // Closed once the build has stopped and left nothing of itself.
    m_closeWhenDone = true;
    runner->cancel();
    event->ignore();
}

} // namespace basewindow
