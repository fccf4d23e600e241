#pragma once

// A link between a desk and an office's server, on loopback: a TCP port that forwards to a
// server's, each way delayed and capped in bandwidth as a slow network would be (the cap shared by
// all the connections over it), counting the bytes it carries. The bandwidth is shared fairly (each
// connection sends a little in turn) or, as an ordinary router does, in the order the bytes came:
// what one connection was given waits behind all that the others were given before it.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class LinkProxy {
public:
    struct Shape {
        std::chrono::milliseconds delay{0}; // one way, added to each direction
        double bitsPerSecond = 0; // each direction, all connections together; 0: as fast as loopback
        // The link's own queue: what arrives is sent whole, in the order it came, rather than a
        // slice of each connection in turn.
        bool queueing = false;
    };

    // Listens on 127.0.0.1 (a port of the system's choosing) and forwards to 127.0.0.1:`target`.
    LinkProxy(quint16 target, Shape shape);
    // Cuts every connection and waits for its threads.
    ~LinkProxy();
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    quint16 port() const { return m_port; } // 0 when it could not listen
    // "127.0.0.1/port:file", the database `file` reached through the link.
    QString remotePath(const QString& file) const;

    // Cuts every connection it carries now, as a network that drops them; it goes on taking new ones.
    void cut();
    // Connections taken since the start, refused ones too (each attach of a desk is one).
    int accepted() const { return m_connections.load(); }

    // Bytes carried since the start or the last reset: from the server, to the server.
    quint64 bytesToClient() const { return m_toClient.load(); }
    quint64 bytesToServer() const { return m_toServer.load(); }
    void resetCounts();

    // The connections made through the link so far, and what may happen to one of them (0: the
    // first made): cut, as a network that drops it; held, as one whose packets stop coming (each
    // way, for as long as the link lives).
    int connections() const;
    void cut(int connection);
    void hold(int connection);
    // The `nth` connection taken from now on (0: the next) held for `time` from its start, each way,
    // as one whose first packets are lost on a far link and sent again later.
    void holdAtStart(int nth, std::chrono::milliseconds time);

private:
    struct Line;
    struct Pump;
    void acceptLoop();

    const quint16 m_target;
    const Shape m_shape;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<quint64> m_toClient{0};
    std::atomic<quint64> m_toServer{0};
    std::atomic<int> m_connections{0};
    int m_holdAt = -1; // under m_mutex: the connection to hold at its start (by m_connections), and how long
    std::chrono::milliseconds m_holdFor{0};
    std::unique_ptr<Line> m_down; // to the desk
    std::unique_ptr<Line> m_up;   // to the server
    std::thread m_acceptor;
    mutable std::mutex m_mutex; // guards m_pumps
    std::vector<std::unique_ptr<Pump>> m_pumps;
};

} // namespace testsupport
