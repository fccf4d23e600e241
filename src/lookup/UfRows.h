#pragma once

#include "addressdb/database/Settings.h"
#include "addressdb/rows/LoadedRows.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <optional>

namespace addressdb {
class UfLoader;
}

namespace lookup {

// The rows of the UFs the lookup window searches, on their way from the address database: the one
// place that knows where the rows of a UF are. They are loaded on a thread of their own as soon
// as the UF box names a UF, so that they are usually in by the first keystroke; a search that
// needs them before waits, and takes them once the signal says they are in. Holds what the window
// would otherwise keep between events: whether a search waits, the UF whose rows it shows (handed
// over and not yet given back), and for how long a UF the box only proposes must stay before it
// loads.
class UfRows : public QObject {
    Q_OBJECT
public:
    // Where the rows of a UF are. Asked: the UF box proposes it, its load starts if it stays;
    // Loading: on their way (from the database or from the rows kept of it); Arrived: in, not yet
    // shown; Shown: handed to the window; Failed: their last load failed (a search tries again).
    enum class State { None, Asked, Loading, Arrived, Shown, Failed };
    Q_ENUM(State)

    // The rows come without the forgiving search's index, which the rows shown make themselves.
    explicit UfRows(const addressdb::ConnectionParams& params, QObject* parent = nullptr);
    ~UfRows() override;

    State state(const QString& uf) const;

    // The UF box names `uf`, a UF whose rows are not shown, or (empty) nothing to load. `proposed`:
    // its inline completion only offers it (the rest of the text selected); then it loads if the box
    // says nothing else for a moment.
    void ufNamed(const QString& uf, bool proposed);
    // The UF box holds `text`, not merely proposed. Once it has held another UF than the rows shown
    // (or something that is no UF), those rows are left: should the box come back to their UF,
    // they are not searched again as they are, but taken back through a load, which checks them
    // against the database's build as every UF chosen again is (a database rebuilt or swapped
    // meanwhile gives its new rows).
    void ufBoxHolds(const QString& text);
    bool shownLeft() const { return m_shownLeft; }

    // The rows of `uf` for a search, handed over when they are in (they are shown from now on);
    // nullopt until then, and their load is started if it is not under way.
    std::optional<addressdb::LoadedRows> take(const QString& uf);
    // The rows `arrived` tells of, handed over as take does; nullopt once taken.
    std::optional<addressdb::LoadedRows> takeArrived();
    // Rows shown until now, no longer (they say whose): kept for their UF's next time, or their
    // buffers lent to the next load.
    void recycle(addressdb::LoadedRows rows);

    // A search waits for the rows it could not take.
    void wait();
    void endWait();
    bool isWaiting() const { return m_waiting; }

    // The wait for a UF a user names before it loads: how long its proposal must stay.
    static constexpr int kProposalMs = 300;

    // What the grid says while the rows of `uf` load: how many are in and, when the number to
    // expect is known (`expected` > 0), the share of it; after a lost link (`lostAtRows` >= 0), when
    // it was lost and how far the load had come, and that it started again.
    static QString loadingNote(const QString& uf, int rows = 0, int expected = -1, int lostAtRows = -1,
                               QTime lostAt = {});
    // What the grid says once all `rows` of `uf` are in and are being made ready for the search.
    static QString preparingNote(const QString& uf, int rows);
    // `note` as the grid shows it while a search waits: with, for the length of one wait, why the
    // rows loaded are not kept for the next start, when the loader said so.
    QString withNotice(const QString& note);

Q_SIGNALS:
    void waitStarted();
    void waitEnded();
    // The rows a search waited for are in (the wait has ended): takeArrived hands them over.
    void arrived();
    // Their load failed (the wait has ended). A load ahead that fails is tried again by the search.
    void failed(const QString& message);
    // How far the load of `uf` has come (a few times a second while rows come), see loadingNote.
    void progress(const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt);
    // Every row of `uf` is in; they are made ready for the search before `arrived`.
    void fetched(const QString& uf, int rows);

private:
    void load(const QString& uf);
    void loaded();
    void loadFailed(const QString& uf, const QString& message);

    addressdb::UfLoader* m_loader;
    QTimer m_proposal;
    QString m_proposedUf;
    bool m_waiting = false;
    // The UF on its way (or whose last load failed) and, once in and not yet shown, its rows.
    QString m_uf;
    State m_state = State::None;
    std::optional<addressdb::LoadedRows> m_arrived;
    QString m_shownUf;        // the UF whose rows the window shows
    bool m_shownLeft = false; // the UF box has named another UF since they were shown
    QString m_notKept; // why the rows loaded are not kept, until a wait has shown it
    bool m_notKeptShown = false;
};

} // namespace lookup
