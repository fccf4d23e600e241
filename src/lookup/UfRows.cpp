#include "lookup/UfRows.h"

#include "addressdb/database/UfLoader.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace lookup {

UfRows::UfRows(const addressdb::ConnectionParams& params, QObject* parent)
    : QObject(parent), m_loader(new addressdb::UfLoader(params, this))
{
    m_proposal.setSingleShot(true);
    m_proposal.setInterval(kProposalMs);
    connect(&m_proposal, &QTimer::timeout, this, [this] { m_loader->load(m_proposedUf); });
    connect(m_loader, &addressdb::UfLoader::loaded, this, &UfRows::loaded);
    connect(m_loader, &addressdb::UfLoader::failed, this,
            [this](const QString&, const QString& message) { loadFailed(message); });
    connect(m_loader, &addressdb::UfLoader::progress, this, &UfRows::progress);
    connect(m_loader, &addressdb::UfLoader::fetched, this, &UfRows::fetched);
}

// The loading notes are sentences about what the program is doing (and a lost link), as its
// messages are: they translate. The count under the grid and the captions are the window's own
// words and do not (FoundCount.cpp).
namespace {

// Numbers grouped as the language of the texts groups them: 300,850 or 300.850.
QLocale numbers()
{
    return QLocale(QCoreApplication::translate("UfRows", "en_US", "the locale of the notes' numbers"));
}

} // namespace

QString UfRows::loadingNote(const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt)
{
    QString note = QCoreApplication::translate("UfRows", "Loading the addresses of %1…").arg(uf);
    const QLocale locale = numbers();
    // The count starts again from nothing after a lost link: the note says why.
    if (lostAtRows >= 0)
        note += QLatin1Char(' ') +
                (rows > 0 ? QCoreApplication::translate(
                                "UfRows", "The connection dropped at %1 with %2 received; starting again:")
                          : QCoreApplication::translate(
                                "UfRows", "The connection dropped at %1 with %2 received; starting again…"))
                    .arg(lostAt.toString(QStringLiteral("HH:mm:ss")), locale.toString(lostAtRows));
    if (rows <= 0) return note;
    if (expected <= 0)
        return note + QLatin1Char(' ') +
               QCoreApplication::translate("UfRows", "%1 received").arg(locale.toString(rows));
    // The UF may have grown since its last load: the share stops short of the end until it is in.
    const int percent = std::min(99, static_cast<int>(100LL * rows / expected));
    return note + QLatin1Char(' ') +
           QCoreApplication::translate("UfRows", "%1 of %2 (%3%)")
               .arg(locale.toString(rows), locale.toString(expected))
               .arg(percent);
}

QString UfRows::preparingNote(const QString& uf, int rows)
{
    return QCoreApplication::translate("UfRows", "Addresses of %1 received (%2); preparing the search…")
        .arg(uf, numbers().toString(rows));
}

UfRows::~UfRows()
{
    // A load still running is cancelled now, before anything it reports to is gone.
    delete m_loader;
    m_loader = nullptr;
    endWait();
}

void UfRows::ufNamed(const QString& uf, bool proposed)
{
    m_proposal.stop();
    if (uf.isEmpty()) return;
    if (proposed) {
        m_proposedUf = uf;
        m_proposal.start();
        return;
    }
    m_loader->load(uf);
}

std::optional<addressdb::LoadedRows> UfRows::take(const QString& uf)
{
    std::optional<addressdb::LoadedRows> rows = m_loader->take(uf);
    if (!rows) m_loader->load(uf); // nothing when it is under way already
    return rows;
}

void UfRows::recycle(addressdb::LoadedRows rows)
{
    m_loader->recycle(std::move(rows));
}

void UfRows::wait(const QString& field)
{
    const bool started = !m_waitingField;
    m_waitingField = field;
    if (started) Q_EMIT waitStarted();
}

void UfRows::endWait()
{
    if (!m_waitingField) return;
    m_waitingField.reset();
    Q_EMIT waitEnded();
}

// Rows loaded ahead stay with the loader until a search takes them.
void UfRows::loaded()
{
    if (!m_waitingField) return;
    const QString field = *m_waitingField;
    endWait();
    Q_EMIT arrived(field);
}

void UfRows::loadFailed(const QString& message)
{
    if (!m_waitingField) return;
    endWait();
    Q_EMIT failed(message);
}

} // namespace lookup
