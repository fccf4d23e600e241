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

// The rows of the UFs the lookup window searches, on their way from the address database: loaded
// on a thread of their own as soon as the UF box names a UF, so that they are usually in by the
// first keystroke, and waited for by a search that needs them before they are. Holds what the
// window would otherwise keep between events: which search waits, and for how long a UF the box
// only proposes must stay before it loads.
class UfRows : public QObject {
    Q_OBJECT
public:
    // The rows come without the forgiving search's forms, which the rows shown make themselves.
    explicit UfRows(const addressdb::ConnectionParams& params, QObject* parent = nullptr);
    ~UfRows() override;

    // The UF box names `uf`, a UF whose rows are not shown, or (empty) nothing to load. `proposed`:
    // its inline completion only offers it (the rest of the text selected); then it loads if the box
    // says nothing else for a moment.
    void ufNamed(const QString& uf, bool proposed);

    // The rows of `uf` once they are in, handed over once; until then nullopt, and their load is
    // started if it is not under way.
    std::optional<addressdb::LoadedRows> take(const QString& uf);
    // Rows no longer shown: kept for their UF's next time, or their buffers lent to the next load.
    void recycle(addressdb::LoadedRows rows);

    // A search from the box `field` ("CEP" or "LOGRADOURO") waits for the rows it could not take.
    void wait(const QString& field);
    void endWait();
    bool isWaiting() const { return m_waitingField.has_value(); }

    // The wait for a UF a user names before it loads: how long its proposal must stay.
    static constexpr int kProposalMs = 300;

    // What the grid says while the rows of `uf` load: how many are in and, when the number to
    // expect is known (`expected` > 0), the share of it; after a lost link (`lostAtRows` >= 0), when
    // it was lost and how far the load had come, and that it started again.
    static QString loadingNote(const QString& uf, int rows = 0, int expected = -1, int lostAtRows = -1,
                               QTime lostAt = {});
    // What the grid says once all `rows` of `uf` are in and are being made ready for the search.
    static QString preparingNote(const QString& uf, int rows);

Q_SIGNALS:
    void waitStarted();
    void waitEnded();
    // The rows a search waited for are in (the wait has ended): the search of `field` runs again.
    void arrived(const QString& field);
    // Their load failed (the wait has ended). A load ahead that fails is tried again by the search.
    void failed(const QString& message);
    // How far the load of `uf` has come (a few times a second while rows come), see loadingNote.
    void progress(const QString& uf, int rows, int expected, int lostAtRows, QTime lostAt);
    // Every row of `uf` is in; they are made ready for the search before `arrived`.
    void fetched(const QString& uf, int rows);

private:
    void loaded();
    void loadFailed(const QString& message);

    addressdb::UfLoader* m_loader;
    QTimer m_proposal;
    QString m_proposedUf;
    std::optional<QString> m_waitingField;
};

} // namespace lookup
