// The lookup window's hand-off of the current address to the receiving program, and the
// vendor's link.

#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "support/LookupTest.h"
#include "support/RecordingPort.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QDesktopServices>
#include <QtTest>

using testsupport::copyBoxes;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

namespace {

// Stands in for the browser: records the addresses it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // A list rather than a flag, so that an address opened twice, or a second address, fails the
    // comparison.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object, so it must remain a slot taking
    // a QUrl, and its name must match the "open" given to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Each test builds its own window from the shared m_sample, so nothing typed in one reaches the
// next. sendCommand swaps in a recording port to see what goes out; sendCommandWithoutDisplay
// leaves the window's own port in place; the link tests catch the opened address with a
// UrlRecorder.
class TestLookupHandOff : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    // Runs before every data row as well as every test function, so the closing check on m_errors
    // counts the errors of one row only.
    void init() { m_errors.clear(); }

    // An empty cep means that no search is made; windows are the class names the port knows; memo
    // is the expected text with CRLF line ends; sent lists the expected sends in order.
    void sendCommand_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("sent");
        const QString paulista =
            "01310-100\r\nAVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR\r\nBELA VISTA\r\n"
            "SÃO PAULO\r\nSP\r\n";
        QTest::newRow("both targets")
            << "01310100" << QStringList{"TRepFo002", "TRepFo003"} << paulista
            << QStringList{"send TRepFo002 1025 Parametro <text>", "send TRepFo003 1025 Parametro <text>"};
        QTest::newRow("only TRepFo003") << "01310100" << QStringList{"TRepFo003"} << paulista
                                        << QStringList{"send TRepFo003 1025 Parametro <text>"};
        // Without a receiver the memo is still filled and the window still closes; only the sends
        // are missing.
        QTest::newRow("no target") << "01310100" << QStringList{} << paulista << QStringList{};
        // Five copy boxes with one space each give five lines of a space and CRLF.
        QTest::newRow("boxes after an error") << "" << QStringList{"TRepFo002"} << " \r\n \r\n \r\n \r\n \r\n"
                                              << QStringList{"send TRepFo002 1025 Parametro <text>"};
    }
    void sendCommand()
    {
        QFETCH(QString, cep);
        QFETCH(QStringList, windows);
        QFETCH(QString, memo);
        QFETCH(QStringList, sent);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        auto recording = std::make_unique<testsupport::RecordingPort>();
        // Taken before the pointer is moved into the window, which owns the port from then on; the
        // reference holds only as long as the window keeps that port.
        testsupport::RecordingPort& port = *recording;
        for (const QString& cls : windows)
            port.windows.insert(cls.toStdU16String());
        port.text = memo.toStdU16String();
        w.setHandOffPort(std::move(recording));
        if (cep.isEmpty()) {
            w.AtualizaCopia(); // no rows: a space in each box
        } else {
            typeUf(w, QStringLiteral("SP"));
            QVERIFY(typeIn(w, w.EditCep, cep));
        }
        w.SpeedButton1->click(); // hidden, yet its command works
        // toPlainText() ends its lines with a bare LF, so they are turned into CRLF before the
        // comparison.
        QCOMPARE(w.Memo1->toPlainText().replace('\n', QStringLiteral("\r\n")), memo);
        QStringList sends;
        // rfind with position 0 can match only at the start, which makes it a prefix test;
        // whatever else the port recorded is left out.
        for (const std::string& call : port.calls)
            if (call.rfind("send ", 0) == 0) sends << QString::fromStdString(call);
        QCOMPARE(sends, sent);
        // Checked for every row: no atom may be left over, whether two messages were sent, one or
        // none.
        QVERIFY(port.liveAtoms.empty());
        QVERIFY(!w.isVisible()); // the window closes afterwards
        QCOMPARE(m_errors.size(), 0u);
    }

    // With no display to reach, the command must still close the window and report no error.
    void sendCommandWithoutDisplay()
    {
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4242"); // no X server there
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        w.SpeedButton1->click();
        // Put back before the checks, since a failing QVERIFY returns at once and would leave the
        // wrong display to later tests. An unset variable reads as a null array and has to be
        // unset again, not set to an empty string.
        if (saved.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", saved);
        QVERIFY(!w.isVisible());
        QCOMPARE(m_errors.size(), 0u);
    }

    // Opening the link minimises the window; restoring it must bring back the same search, row and
    // copy boxes.
    void vendorLink()
    {
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0131")));
        // Moves from row 0 to row 1, so that the later check can tell a kept row from a grid that
        // went back to its first.
        QTest::keyClick(w.DBGridCep, Qt::Key_Down);
        const QStringList boxes = copyBoxes(w);

        // The link is drawn in the system highlight colour.
        const QImage drawn = w.LinkLabel1->grab().toImage();
        // Each comparison adds 0 or 1. Only exact matches count, so the blended edges of the
        // letters are left out.
        int highlighted = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                highlighted += drawn.pixelColor(x, y) == w.palette().color(QPalette::Highlight);
        QVERIFY2(highlighted > 50, qPrintable(QString::number(highlighted)));

        QTest::mouseClick(w.LinkLabel1, Qt::LeftButton, {}, QPoint(10, 10));
        // The handler is registered for the whole process while browser is local to this function,
        // so it is removed before the checks that follow.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid"))});
        QVERIFY(w.windowState() & Qt::WindowMinimized);

        w.showNormal();
        QVERIFY(!(w.windowState() & Qt::WindowMinimized));
        // The mask has five places, a dash and three places; the four typed digits leave the fifth
        // and the last three blank.
        QCOMPARE(w.EditCep->maskedText(), QStringLiteral("0131 -   "));
        // The sample's CEPs beginning with 0131 are 01310-100, 01310-200 and 01311-000.
        QCOMPARE(w.DSCEP->rowCount(), 3);
        QCOMPARE(w.DBGridCep->currentIndex().row(), 1);
        QCOMPARE(copyBoxes(w), boxes);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The link is the last Tab stop: it shows that it has the focus, and Enter or Space opens it.
    void vendorLinkFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        // The two Enter keys have different key codes, so each needs its own row.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void vendorLinkFromTheKeyboard()
    {
        QFETCH(int, key);
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        // A widget has the keyboard focus only in the active window; being shown is not enough.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Grabbed before the focus moves, as the reference for the comparison after the Tab.
        const QImage unfocused = w.LinkLabel1->grab().toImage();
        // UfCop is the stop just before the link, so a single Tab has to reach it.
        w.UfCop->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.UfCop, Qt::Key_Tab);
        QTRY_VERIFY(w.LinkLabel1->hasFocus());
        QVERIFY(w.LinkLabel1->grab().toImage() != unfocused);
        QTest::keyClick(w.LinkLabel1, Qt::Key(key));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid"))});
        QCOMPARE(m_errors.size(), 0u);
    }
};

// The Q_OBJECT classes are defined in this source file, one of them in an unnamed namespace, so
// their moc output has to be included below them.
QTEST_MAIN(TestLookupHandOff)
#include "tst_lookuphandoff.moc"
