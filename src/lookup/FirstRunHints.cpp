#include "lookup/FirstRunHints.h"

#include "lookup/ErrorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace lookup {

namespace {

} // namespace

FirstRunBox::FirstRunBox(const QString& text, const QString& database, QString program, QStringList arguments,
                         QWidget* parent)
    : QDialog(parent), m_text(text), m_database(database), m_program(std::move(program)),
      m_arguments(std::move(arguments))
{
    // The program's start-up errors keep this title (the window's own words).
    setWindowTitle(QStringLiteral("Application Error"));
    // The commands apart from the rest, each on one line as it is typed.
    const QString builder = builderCommand();
    QStringList prose, lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(builder))
            lines << line.trimmed();
        else
            prose << line;
    }
    while (!prose.isEmpty() && prose.back().trimmed().isEmpty())
        prose.removeLast();

    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    message = new QLabel(prose.join(QLatin1Char('\n')), this);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setMinimumWidth(520);
    head->addWidget(icon);
    head->addWidget(message, 1);
    top->addLayout(head);

    commands = new QPlainTextEdit(lines.join(QLatin1Char('\n')), this);
    commands->setReadOnly(true);
    commands->setLineWrapMode(QPlainTextEdit::NoWrap);
    commands->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int lineHeight = commands->fontMetrics().lineSpacing();
    commands->setFixedHeight(lineHeight * static_cast<int>(std::max<qsizetype>(lines.size(), 1)) +
                             lineHeight + commands->horizontalScrollBar()->sizeHint().height());
    commands->setVisible(!lines.isEmpty());
    top->addWidget(commands);

    status = new QLabel(this);
    status->setWordWrap(true);
    top->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buildButton =
        new QPushButton(QCoreApplication::translate("FirstRunBox", "&Make the address database…"), this);
    buildButton->setDefault(true);
    copyButton = new QPushButton(QCoreApplication::translate("FirstRunBox", "C&opy the commands"), this);
    copyButton->setVisible(!lines.isEmpty());
    copyButton->setAutoDefault(false); // Enter goes on making the database after a copy
    closeButton = new QPushButton(QCoreApplication::translate("FirstRunBox", "&Close"), this);
    buttons->addWidget(buildButton);
    buttons->addWidget(copyButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    top->addLayout(buttons);

    connect(copyButton, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(commands->toPlainText() + QLatin1Char('\n'));
        status->setText(QCoreApplication::translate(
            "FirstRunBox", "The commands are on the clipboard: paste them into cmd (or a terminal)."));
    });
    connect(buildButton, &QPushButton::clicked, this, &FirstRunBox::openBuilder);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    buildButton->setFocus();
}

FirstRunBox::~FirstRunBox()
{
    if (!m_builder) return;
    // Ended from outside (a signal) while the builder's window is open: it is asked to close, and
    // its build, if any, stops as a cancelled one does.
    m_builder->disconnect(this);
    m_builder->terminate();
    if (!m_builder->waitForFinished(5000)) m_builder->kill();
    m_builder->waitForFinished(1000);
}

void FirstRunBox::reject()
{
    if (m_builder) return;
    QDialog::reject();
}

void FirstRunBox::keyPressEvent(QKeyEvent* event)
{
    // The whole text, as the program's other error boxes copy theirs.
    if (event->matches(QKeySequence::Copy) && !commands->textCursor().hasSelection()) {
        QGuiApplication::clipboard()->setText(windowTitle() + QLatin1Char('\n') + m_text);
        return;
    }
    QDialog::keyPressEvent(event);
}

void FirstRunBox::openBuilder()
{
    if (m_builder) return;
    m_builder = new QProcess(this);
    // Its own window, as the user would start it; its words go where the program's go.
    m_builder->setProcessChannelMode(QProcess::ForwardedChannels);
    buildButton->setEnabled(false);
    closeButton->setEnabled(false);
    status->setText(QCoreApplication::translate(
        "FirstRunBox", "The address database's window is open: build the database there, then close it."));
    connect(m_builder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        status->setText(QCoreApplication::translate(
                            "FirstRunBox",
                            "The address database's window (%1) could not be started: %2. The commands above "
                            "make the database as well.")
                            .arg(QDir::toNativeSeparators(m_program), m_builder->errorString()));
        m_builder->deleteLater();
        m_builder = nullptr;
        buildButton->setEnabled(true);
        closeButton->setEnabled(true);
    });
    connect(m_builder, &QProcess::finished, this, [this] {
        m_builder->deleteLater();
        m_builder = nullptr;
        if (QFileInfo::exists(m_database)) {
            accept();
            return;
        }
        buildButton->setEnabled(true);
        closeButton->setEnabled(true);
        status->setText(QCoreApplication::translate("FirstRunBox", "No database was made at \"%1\".")
                            .arg(QDir::toNativeSeparators(m_database)));
    });
    m_builder->start(m_program, m_arguments);
}

bool offerToBuildDatabase(const addressdb::AppSettings& settings, const QString& text)
{
    if (errorBoxReplaced()) {
        showErrorBox(nullptr, QStringLiteral("Application Error"), text);
        return false;
    }
    const QString database = settings.connection.database;
    FirstRunBox box(
        text, database, builderWindowProgram(),
        {QStringLiteral("--first-run"), QStringLiteral("--database"), QDir::toNativeSeparators(database)});
    return box.exec() == QDialog::Accepted && QFileInfo::exists(database);
}

} // namespace lookup
