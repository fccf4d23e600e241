// The hand-off: its steps against a recording port, and the X11 port against windows on a private
// Xvfb server, read back by a receiver connection as the receiving application would.

#include "links/HandOff.h"
#include "links/HandOffX11.h"
#include "support/RecordingPort.h"

#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using testsupport::RecordingPort;

namespace {

// Runs links::sendHandOff against two kinds of port. steps() gives it a RecordingPort and compares
// the whole list of calls, while x11Port() gives it a real X11 port and compares the client
// messages that an XReceiver on the same server gets. Both are table-driven, and both write the
// address as `<text>` in their expected lines. The X server is started by the first row that needs
// it and shared by later rows through m_display, until cleanupTestCase stops it. Within an x11Port
// row the receiver's windows must exist before the hand-off looks for them.
const std::u16string kAddress = u"01310-100\r\nAVENIDA PAULISTA\r\nBELA VISTA\r\nSÃO PAULO\r\nSP\r\n";

// The recorded calls are compared as a vector of std::string, so the expected list is converted to
// the same type, as UTF-8.
std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// One receiving connection with top-level windows of given classes; reads the client messages sent
// to them and names their atoms.
class XReceiver {
public:
    explicit XReceiver(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XReceiver() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c); }

    // A top-level window with WM_CLASS "receiver", `cls`; with `framed` it sits inside a frame
    // window without a class, as a window manager places clients.
    xcb_window_t addWindow(const std::string& cls, bool framed = false)
    {
        // With `framed` the class sits one level further down the window tree, on a child of the
        // frame, and the frame itself has no WM_CLASS to match.
        xcb_window_t parent = m_root;
        if (framed) parent = createWindow(m_root);
        const xcb_window_t window = createWindow(parent);
        // WM_CLASS holds two strings, instance then class, each ended by a NUL. The NULs are
        // appended as characters because one inside a literal would end it early: for TRepFo002
        // the value is 8 + 1 + 9 + 1 = 19 bytes, and the format of 8 below makes the length count
        // bytes.
        const std::string value = std::string("receiver") + '\0' + cls + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(value.size()), value.data());
        // Remembered here so that received() can name a message's window by its class without
        // asking the server.
        m_classOf[window] = cls;
        // The port searches from another connection, and the server keeps no order between
        // connections. Waiting here makes sure the window and its class exist before addWindow
        // returns.
        xcb_aux_sync();
        return window;
    }

    // "class message parameter-name text-name" for every client message queued so far.
    QStringList received()
    {
        // Drains the queue, so a second call reports just what came since the first. Lines stand
        // in order of arrival, which lets a test check the order of sending.
        QStringList lines;
        xcb_flush(m_c);
        // The reply to this round trip comes after the events the server had already sent to this
        // connection, so they are in xcb's queue when the loop polls. xcb_poll_for_event does not
        // wait, it returns null once the queue is empty.
        xcb_aux_sync();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The server sets the top bit of the type on events that come from SendEvent, so a
            // client message arrives as 33 + 128 = 161. The mask brings it back to 33.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // The two names go through one arg() call, so a percent marker inside the first
                // cannot be filled by the second.
                lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(QString::fromStdString(m_classOf[message->window]))
                             .arg(message->data.data32[0])
                             .arg(atomName(message->data.data32[1]), atomName(message->data.data32[2]));
                // A wrong type adds a line that no expected list holds, so the comparison in
                // x11Port fails and shows the name.
                if (atomName(message->type) != QLatin1String("CEPTARN_HANDOFF"))
                    lines << QStringLiteral("wrong message type ") + atomName(message->type);
            }
            // xcb hands over events allocated with malloc, and the caller frees them.
            std::free(event);
        }
        return lines;
    }

    // Asks the server for the name, one round trip a call. Just the sample address is shortened to
    // `<text>`; other names come back whole, which the row of 255 characters relies on.
    QString atomName(xcb_atom_t atom)
    {
        // Atom 0 is X11's None and has no name to ask for. It is what a message carries in the
        // text's place when the text got no atom.
        if (atom == 0) return QStringLiteral("0");
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
        if (!reply) return QStringLiteral("?");
        // The name lies inside the reply and has no closing NUL, so it is copied by its length
        // before the reply is freed.
        QString name = QString::fromUtf8(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name == QString::fromStdU16String(kAddress) ? QStringLiteral("<text>") : name;
    }

private:
    xcb_window_t createWindow(xcb_window_t parent)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        // The value mask is 0, so the window selects no events. X11 then delivers a sent event to
        // the window's creator, this connection, if the sender gave an empty event mask; with
        // another mask it would not arrive here.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    // A throwaway request with a reply: the server answers a connection's requests in order, so
    // once the reply is here the earlier ones have been handled.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    std::map<xcb_window_t, std::string> m_classOf;
};

} // namespace

class TestHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        const QString address = QString::fromStdU16String(kAddress);
        // The parameter's atom is added once and lives around both targets, while the text's atom
        // is added and deleted anew for each. The order matters: an atom must still exist when its
        // message is sent.
        QTest::newRow("both targets") << QStringList{"TRepFo002", "TRepFo003"} << address
                                      << QStringList{"add Parametro",  "add <text>",
                                                     "find TRepFo002", "send TRepFo002 1025 Parametro <text>",
                                                     "delete <text>",  "add <text>",
                                                     "find TRepFo003", "send TRepFo003 1025 Parametro <text>",
                                                     "delete <text>",  "delete Parametro"};
        QTest::newRow("only the second") << QStringList{"TRepFo003"} << address
                                         << QStringList{"add Parametro",
                                                        "add <text>",
                                                        "find TRepFo002 = none",
                                                        "delete <text>",
                                                        "add <text>",
                                                        "find TRepFo003",
                                                        "send TRepFo003 1025 Parametro <text>",
                                                        "delete <text>",
                                                        "delete Parametro"};
        // Even without a window the text's atom is added before the search and deleted after it,
        // for each of the two classes.
        QTest::newRow("no target") << QStringList{} << address
                                   << QStringList{"add Parametro", "add <text>",      "find TRepFo002 = none",
                                                  "delete <text>", "add <text>",      "find TRepFo003 = none",
                                                  "delete <text>", "delete Parametro"};
        // Adding a text of 256 characters gives 0. The message still goes out with 0 in the text's
        // place, and no delete follows, since there is no atom to delete.
        QTest::newRow("256 characters: lParam 0")
            << QStringList{"TRepFo002"} << QString(256, QLatin1Char('A'))
            << QStringList{"add Parametro",   "add <text> = 0",
                           "find TRepFo002",  "send TRepFo002 1025 Parametro 0",
                           "add <text> = 0",  "find TRepFo003 = none",
                           "delete Parametro"};
        QTest::newRow("255 characters still go") << QStringList{"TRepFo003"} << QString(255, QLatin1Char('A'))
                                                 << QStringList{"add Parametro",
                                                                "add <text>",
                                                                "find TRepFo002 = none",
                                                                "delete <text>",
                                                                "add <text>",
                                                                "find TRepFo003",
                                                                "send TRepFo003 1025 Parametro <text>",
                                                                "delete <text>",
                                                                "delete Parametro"};
    }

    void steps()
    {
        QFETCH(QStringList, windows);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        RecordingPort port;
        for (const QString& w : windows)
            port.windows.insert(w.toStdU16String());
        port.text = text.toStdU16String();
        links::sendHandOff(port, port.text);
        // Whole lists are compared, so an extra, missing or swapped call fails as well as a wrong
        // one.
        QCOMPARE(port.calls, toStd(calls));
        QVERIFY(port.liveAtoms.empty()); // every atom added was deleted once
    }

    void x11Port_data()
    {
        QTest::addColumn<QStringList>("windows"); // "class" or "class framed"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("received");
        const QString address = QString::fromStdU16String(kAddress);
        // The windows are made in the opposite order to the expected messages, so the order seen
        // is the sender's and not that of creation. "Other" must get nothing.
        QTest::newRow("both targets, in order")
            << QStringList{"TRepFo003", "TRepFo002", "Other"} << address
            << QStringList{"TRepFo002 1025 Parametro <text>", "TRepFo003 1025 Parametro <text>"};
        QTest::newRow("only the second")
            << QStringList{"TRepFo003"} << address << QStringList{"TRepFo003 1025 Parametro <text>"};
        QTest::newRow("inside a window manager's frame")
            << QStringList{"TRepFo002 framed"} << address << QStringList{"TRepFo002 1025 Parametro <text>"};
        QTest::newRow("no target") << QStringList{"Other"} << address << QStringList{};
        QTest::newRow("256 characters: lParam 0") << QStringList{"TRepFo002"} << QString(256, QChar(u'Ã'))
                                                  << QStringList{"TRepFo002 1025 Parametro 0"};
        // Each of these letters takes two bytes in UTF-8, so 255 of them make 510 bytes and still
        // go: the limit counts characters, not bytes.
        QTest::newRow("255 characters still go")
            << QStringList{"TRepFo002"} << QString(255, QChar(u'Ã'))
            << QStringList{"TRepFo002 1025 Parametro " + QString(255, QChar(u'Ã'))};
    }

    void x11Port()
    {
        QFETCH(QStringList, windows);
        QFETCH(QString, text);
        QFETCH(QStringList, received);
        startServer();
        XReceiver receiver(m_display);
        QVERIFY(receiver.ok());
        // "TRepFo002 framed" splits into the class TRepFo002 and framed = true; a name without the
        // suffix makes a plain top-level window.
        for (const QString& w : windows)
            receiver.addWindow(w.section(QLatin1Char(' '), 0, 0).toStdString(),
                               w.endsWith(QLatin1String(" framed")));

        std::unique_ptr<links::HandOffPort> port = links::makeX11HandOffPort(m_display.constData());
        QVERIFY(port);
        links::sendHandOff(*port, text.toStdU16String());
        QCOMPARE(receiver.received(), received);
    }

    void noDisplayMeansNoWindows()
    {
        // The X11 maker returns null when it cannot connect, whereas the system maker below still
        // returns a port, one that finds no windows. Callers of the latter need no null check for
        // this case.
        QVERIFY(!links::makeX11HandOffPort(":none-such-display"));
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4242");
        std::unique_ptr<links::HandOffPort> port = links::makeSystemHandOffPort();
        // DISPLAY is restored before the checks, since a failing QVERIFY leaves the function at
        // once. A null value means the variable was unset, which is not the same as set but empty.
        if (saved.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", saved);
        QVERIFY(port);
        QCOMPARE(port->findWindow(u"TRepFo002"), links::WindowId(0));
        links::sendHandOff(*port, kAddress); // does nothing, and returns
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

private:
    // A private X server for this test program, started on first use.
    void startServer()
    {
        // A filled m_display doubles as the mark that the server is already up.
        if (!m_display.isEmpty()) return;
        // With -displayfd 1 the server picks a free display number itself and writes it to
        // standard output once it is ready. With -noreset it does not reset when its last client
        // leaves, as happens between the rows of x11Port.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("640x480x24")});
        QVERIFY2(m_server.waitForStarted(10000), "Xvfb is not installed (./test.sh installs it)");
        QElapsedTimer t;
        t.start();
        // A read may bring part of a line, so the loop waits for a whole one, for about 15 seconds
        // at the longest. "99\n" then becomes ":99".
        while (!m_server.canReadLine() && t.elapsed() < 15000)
            m_server.waitForReadyRead(500);
        const QByteArray number = m_server.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not report its display");
        m_display = ":" + number;
    }

    QProcess m_server;
    QByteArray m_display;
};

// No QGuiApplication is made, so the test program needs no display of its own; it speaks to the
// private server through xcb directly.
QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_handoff.moc"
