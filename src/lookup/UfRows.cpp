#include "lookup/UfRows.h"

#include "addressdb/database/UfLoader.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace lookup {

UfRows::UfRows(const addressdb::ConnectionParams& params, QObject* parent)
    : QObject(parent), m_loader(new addressdb::UfLoader(params, this))
{
    m_proposal.setSingleShot(true);
    m_proposal.setInterval(kProposalMs);
    connect(&m_proposal, &QTimer::timeout, this, [this] {
        ufBoxHolds(m_proposedUf); // a proposal that stays is what the box holds
        load(m_proposedUf);
    });
    connect(m_loader, &addressdb::UfLoader::loaded, this, &UfRows::loaded);
    connect(m_loader, &addressdb::UfLoader::failed, this, &UfRows::loadFailed);
    connect(m_loader, &addressdb::UfLoader::progress, this, &UfRows::progress);
    connect(m_loader, &addressdb::UfLoader::fetched, this, &UfRows::fetched);
    connect(m_loader, &addressdb::UfLoader::notKept, this, [this](const QString& why) { m_notKept = why; });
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

QString UfRows::withNotice(const QString& note)
{
    if (m_notKept.isEmpty() || !m_waiting) return note;
    m_notKeptShown = true;
    return note + QLatin1Char('\n') + m_notKept;
}

UfRows::~UfRows()
{
    // A load still running is cancelled now, before anything it reports to is gone.
    delete m_loader;
    m_loader = nullptr;
    endWait();
}

UfRows::State UfRows::state(const QString& uf) const
{
    if (uf == m_uf && m_state != State::None) return m_state;
    if (m_proposal.isActive() && uf == m_proposedUf) return State::Asked;
    if (uf == m_shownUf) return State::Shown;
    return State::None;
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
    load(uf);
}

void UfRows::ufBoxHolds(const QString& text)
{
    if (!m_shownUf.isEmpty() && text != m_shownUf) m_shownLeft = true;
}

// Rows loaded ahead for another UF and never shown are kept as if they had been.
void UfRows::load(const QString& uf)
{
    if (uf == m_uf && (m_state == State::Loading || m_state == State::Arrived)) return;
    if (m_arrived) m_loader->recycle(std::move(*std::exchange(m_arrived, std::nullopt)));
    m_uf = uf;
    m_state = State::Loading;
    m_loader->load(uf);
}

std::optional<addressdb::LoadedRows> UfRows::take(const QString& uf)
{
    if (uf != m_uf || m_state != State::Arrived) {
        load(uf);
        return std::nullopt;
    }
    m_state = State::None;
    m_shownUf = uf;
    m_shownLeft = false;
    return std::exchange(m_arrived, std::nullopt);
}

std::optional<addressdb::LoadedRows> UfRows::takeArrived()
{
    if (m_state != State::Arrived) return std::nullopt;
    return take(m_uf);
}

void UfRows::recycle(addressdb::LoadedRows rows)
{
    if (rows.uf == m_shownUf) {
        m_shownUf.clear();
        m_shownLeft = false;
    }
    m_loader->recycle(std::move(rows));
}

void UfRows::wait()
{
    if (std::exchange(m_waiting, true)) return;
    Q_EMIT waitStarted();
}

void UfRows::endWait()
{
    if (!m_waiting) return;
    m_waiting = false;
    if (std::exchange(m_notKeptShown, false)) m_notKept.clear(); // said once
    Q_EMIT waitEnded();
}

// Rows loaded ahead stay here until a search takes them; a search that waits is told they are in.
void UfRows::loaded()
{
    std::optional<addressdb::LoadedRows> rows = m_loader->takeLoaded();
    if (!rows) return;
    if (rows->uf != m_uf) { // not asked for here: kept
        m_loader->recycle(std::move(*rows));
        return;
    }
    m_state = State::Arrived;
    m_arrived = std::move(rows);
    if (!m_waiting) return;
    endWait();
    Q_EMIT arrived();
}

void UfRows::loadFailed(const QString& uf, const QString& message)
{
    if (uf == m_uf) m_state = State::Failed;
    if (!m_waiting) return;
    endWait();
    Q_EMIT failed(message);
}

} // namespace lookup
