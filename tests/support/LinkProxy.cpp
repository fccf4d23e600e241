#include "support/LinkProxy.h"

#include <QString>

#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Turns off Nagle's algorithm, which could hold a small write back until earlier data is
// acknowledged and so add a delay that the Shape did not ask for.
void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

// One direction of the link, shared by every connection over it as a real link's bandwidth is:
// when it has sent what it was given so far.
struct LinkProxy::Line {
    std::mutex mutex;
    Clock::time_point free = Clock::now();

    // The time `bytes` more are through, queued behind what the other connections were given.
    Clock::time_point take(std::size_t bytes, double bitsPerSecond)
    {
        std::lock_guard lock(mutex);
        free = std::max(free, Clock::now()) + timeOf(bytes, bitsPerSecond);
        return free;
    }
    static Clock::duration timeOf(std::size_t bytes, double bitsPerSecond)
    {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) * 8 / bitsPerSecond));
    }
};

// One direction of one connection: a reader that takes the bytes as they come, stamped with
// their arrival, and a writer that passes them on once the delay is over, no faster than the cap.
struct LinkProxy::Pump {
    struct Chunk {
        Clock::time_point arrived;
        std::vector<char> bytes; // empty: the sender has closed its side
    };

    Pump(int from, int to, const Shape& shape, Line& line, std::atomic<quint64>& counter,
         Clock::time_point heldUntil = {})
        : m_from(from), m_to(to), m_shape(shape), m_line(line), m_counter(counter), m_heldUntil(heldUntil)
    {
        m_reader = std::thread([this] { read(); });
        m_writer = std::thread([this] { write(); });
    }
    ~Pump()
    {
        cut();
        m_reader.join();
        m_writer.join();
    }
    void cut()
    {
        ::shutdown(m_from, SHUT_RDWR);
        ::shutdown(m_to, SHUT_RDWR);
        std::lock_guard lock(m_mutex);
        m_cut = true;
        m_ready.notify_all();
    }

    void read()
    {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::recv(m_from, buffer.data(), buffer.size(), 0);
            // Locked only after recv returns, so a reader waiting for bytes does not keep the
            // writer from the queue.
            std::lock_guard lock(m_mutex);
            // An error counts as a close. The empty chunk goes through the queue like data, so the
            // close arrives after the bytes sent before it and just as late.
            m_queue.push_back({Clock::now(), n > 0 ? std::vector<char>(buffer.data(), buffer.data() + n)
                                                   : std::vector<char>()});
            m_ready.notify_all();
            if (n <= 0) return;
        }
    }

    void write()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_cut || !m_queue.empty(); });
                if (m_cut) return;
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::this_thread::sleep_until(std::max(chunk.arrived + m_shape.delay, m_heldUntil));
            if (chunk.bytes.empty()) {
                ::shutdown(m_to, SHUT_WR); // the other end sees the close, as it would the server's
                return;
            }
            // Slices small enough for a smooth rate at the slowest links tested. A queueing link
            // takes the whole chunk's turn at once, and sends its slices one after the other in it.
            const std::size_t slice = m_shape.bitsPerSecond > 0 ? 1024 : chunk.bytes.size();
            Clock::time_point turn;
            if (m_shape.bitsPerSecond > 0 && m_shape.queueing)
                turn = m_line.take(chunk.bytes.size(), m_shape.bitsPerSecond) -
                       Line::timeOf(chunk.bytes.size(), m_shape.bitsPerSecond);
            for (std::size_t at = 0; at < chunk.bytes.size(); at += slice) {
                const std::size_t n = std::min(slice, chunk.bytes.size() - at);
                while (m_held && !m_cut)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (m_shape.bitsPerSecond > 0 && m_shape.queueing)
                    std::this_thread::sleep_until(turn + Line::timeOf(at + n, m_shape.bitsPerSecond));
                else if (m_shape.bitsPerSecond > 0)
                    std::this_thread::sleep_until(m_line.take(n, m_shape.bitsPerSecond));
                if (::send(m_to, chunk.bytes.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) {
                    ::shutdown(m_from, SHUT_RDWR); // the receiver is gone: so is the sender's way in
                    return;
                }
                m_counter += n;
            }
        }
    }

    const int m_from;
    const int m_to;
    const Shape m_shape;
    Line& m_line;
    std::atomic<quint64>& m_counter;
    const Clock::time_point m_heldUntil;
    std::atomic<bool> m_held{false};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Chunk> m_queue;
    std::atomic<bool> m_cut{false};
    std::thread m_reader;
    std::thread m_writer;
};

LinkProxy::LinkProxy(quint16 target, Shape shape)
    : m_target(target), m_shape(shape), m_down(std::make_unique<Line>()), m_up(std::make_unique<Line>())
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LinkProxy::~LinkProxy()
{
    m_stopping = true;
    if (m_listener >= 0) ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable()) m_acceptor.join();
    cut();
    if (m_listener >= 0) ::close(m_listener);
}

void LinkProxy::cut()
{
    std::vector<std::unique_ptr<Pump>> pumps;
    {
        std::lock_guard lock(m_mutex);
        pumps.swap(m_pumps);
    }
    for (auto& pump : pumps)
        pump->cut();
    std::vector<int> fds;
    for (auto& pump : pumps)
        fds.push_back(pump->m_from);
    pumps.clear(); // joins; each socket is the reading end of one pump
    for (int fd : fds)
        ::close(fd);
}

QString LinkProxy::remotePath(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(file);
}

int LinkProxy::connections() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_pumps.size() / 2);
}

void LinkProxy::cut(int connection)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < 2; ++i)
        m_pumps.at(static_cast<std::size_t>(connection) * 2 + i)->cut();
}

void LinkProxy::hold(int connection)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < 2; ++i)
        m_pumps.at(static_cast<std::size_t>(connection) * 2 + i)->m_held = true;
}

void LinkProxy::holdAtStart(int nth, std::chrono::milliseconds time)
{
    std::lock_guard lock(m_mutex);
    m_holdAt = m_connections.load() + nth;
    m_holdFor = time;
}

void LinkProxy::resetCounts()
{
    m_toClient = 0;
    m_toServer = 0;
}

void LinkProxy::acceptLoop()
{
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            if (m_stopping) return;
            continue;
        }
        const int taken = m_connections++;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_target);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // Nothing listens there (a server restarting): the desk sees its connection closed.
            if (server >= 0) ::close(server);
            ::close(client);
            continue;
        }
        noDelay(client);
        noDelay(server);
        std::lock_guard lock(m_mutex);
        const Clock::time_point heldUntil =
            taken == m_holdAt ? Clock::now() + m_holdFor : Clock::time_point();
        m_pumps.push_back(std::make_unique<Pump>(server, client, m_shape, *m_down, m_toClient, heldUntil));
        m_pumps.push_back(std::make_unique<Pump>(client, server, m_shape, *m_up, m_toServer, heldUntil));
    }
}

} // namespace testsupport
