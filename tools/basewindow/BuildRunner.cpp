/*
 * Runs a build on a worker thread and reports through signals that are emitted there and queued to
 * the thread the runner lives on. start joins the previous thread before setting up a new one,
 * cancel only passes a request to the shared progress object, and wait joins and deletes the
 * thread. The running flag is changed by start and by a queued handler, not by the worker.
 */
#include "basewindow/BuildRunner.h"

#include "dbbuild/Translated.h"
#include "dbbuild/WriterPlatform.h"

#include <QThread>

namespace basewindow {

BuildRunner::BuildRunner(QObject* parent) : QObject(parent)
{
    // Told on the window's thread, before the window hears of the end.
    connect(this, &BuildRunner::finished, this, [this] { m_running = false; });
}

BuildRunner::~BuildRunner()
{
    cancel();
    wait();
}

void BuildRunner::start(dbbuild::BuildRequest request)
{
    // The old thread holds a raw pointer to the current Progress, so it must have ended before
    // that object is replaced.
    wait();
    m_progress = std::make_unique<dbbuild::Progress>(false);
    m_progress->setObserver([this](const dbbuild::Progress::State& state) {
        Q_EMIT progressed(QString::fromStdString(state.step), state.read, state.written, state.total);
    });
    m_running = true;
    dbbuild::Progress* progress = m_progress.get();
    m_thread = QThread::create([this, progress, request = std::move(request)] {
        QString summary, error;
        bool ok = false, cancelled = false;
        try {
            summary = QString::fromStdString(dbbuild::summaryText(dbbuild::runBuild(request, *progress)));
            ok = true;
        } catch (const dbbuild::Cancelled&) {
            cancelled = true;
        } catch (const dbbuild::InputError& e) {
            // As the command says it: the input, then what is wrong with it.
            const std::filesystem::path& input = request.input.empty() ? request.output : request.input;
            error = QString::fromStdString(dbbuild::fill(
                QCoreApplication::translate("ceptarn-mkdb", "%1: %2"), {dbbuild::pathText(input), e.what()}));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        Q_EMIT finished(ok, cancelled, summary, error);
    });
    m_thread->start();
}

void BuildRunner::cancel()
{
    if (m_progress) m_progress->cancel();
}

void BuildRunner::wait()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace basewindow
