#pragma once

#include "dbbuild/BuildJob.h"
#include "dbbuild/Progress.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace basewindow {

// Runs one build at a time on a thread of its own, so that the window goes on answering: its
// progress and its end come back as signals, taken on the window's thread.
class BuildRunner : public QObject {
    Q_OBJECT
public:
    explicit BuildRunner(QObject* parent = nullptr);
    ~BuildRunner() override; // a build under way is cancelled and waited for

    void start(dbbuild::BuildRequest request);
    // The build stops at its next row or step; nothing of it is kept.
    void cancel();
    bool running() const { return m_running; }
    // Until the build's thread has ended.
    void wait();

Q_SIGNALS:
    // The step (in the user's language), the rows read, and the rows written of `total` (0 until
    // the writing starts).
    void progressed(const QString& step, qulonglong read, qulonglong written, qulonglong total);
    // `summary`: what the command would print; `error`: why it failed, the input named.
    void finished(bool ok, bool cancelled, const QString& summary, const QString& error);

private:
    std::unique_ptr<dbbuild::Progress> m_progress;
    QThread* m_thread = nullptr;
    bool m_running = false;
};

} // namespace basewindow
