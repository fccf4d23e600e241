#include "UfRows.h"

#include "UfLoader.h"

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

QString UfRows::loadingNote(const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt)
{
    QString note = QStringLiteral("Carregando os endereços de %1…").arg(uf);
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // The count starts again from nothing after a lost link: the note says why.
    if (lostAtRows >= 0)
        note += QStringLiteral(" A ligação caiu às %1 com %2 recebidos; recomeçando%3")
                    .arg(lostAt.toString(QStringLiteral("HH:mm:ss")), brazil.toString(lostAtRows),
                         rows > 0 ? QStringLiteral(":") : QStringLiteral("…"));
    if (rows <= 0) return note;
    if (expected <= 0) return note + QStringLiteral(" %1 recebidos").arg(brazil.toString(rows));
    // The UF may have grown since its last load: the share stops short of the end until it is in.
    const int percent = std::min(99, static_cast<int>(100LL * rows / expected));
    return note + QStringLiteral(" %1 de %2 (%3%)")
                      .arg(brazil.toString(rows), brazil.toString(expected))
                      .arg(percent);
}

QString UfRows::preparingNote(const QString& uf, int rows)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("Endereços de %1 recebidos (%2); preparando a pesquisa…")
        .arg(uf, brazil.toString(rows));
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
