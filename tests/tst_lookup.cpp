// The lookup window driven as a user drives it: UF, digits and street text typed into the boxes.

#include "addressdb/database/UfLoader.h"
#include "addressdb/rows/FilteredRows.h"
#include "dbbuild/DatabaseWriter.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/CepText.h"
#include "lookup/ErrorBox.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "lookup/Program.h"
#include "lookup/UfRows.h"
#include "support/RecordingPort.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::copyBoxes;
using testsupport::gridColumn;
using testsupport::settingsFor;
using testsupport::ShownError;
using testsupport::typeIn;
using testsupport::typeUf;

// Presses the named keys, and types any other text, into whatever control has the focus; waits for
// the rows of a search after each, as a user would.
void press(TCepTarnFor& w, const QStringList& keys)
{
    static const QHash<QString, Qt::Key> named = {
        {"Enter", Qt::Key_Return},    {"KeypadEnter", Qt::Key_Enter},
        {"Esc", Qt::Key_Escape},      {"Down", Qt::Key_Down},
        {"Up", Qt::Key_Up},           {"Tab", Qt::Key_Tab},
        {"Home", Qt::Key_Home},       {"End", Qt::Key_End},
        {"PgDn", Qt::Key_PageDown},   {"PgUp", Qt::Key_PageUp},
        {"Backtab", Qt::Key_Backtab}, {"Backspace", Qt::Key_Backspace}};
    for (const QString& key : keys) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, qPrintable(key));
        if (named.contains(key))
            QTest::keyClick(focus, named.value(key));
        else
            QTest::keyClicks(focus, key);
        QCoreApplication::processEvents(); // what the window leaves for the loop, as between keys
        QVERIFY(testsupport::settle(w));
    }
}

// Climbs from the widget with the focus to the nearest one that has an object name, so that an
// unnamed inner part counts as the control it belongs to. Empty if nothing has the focus or no
// ancestor is named.
QString focusedControl()
{
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// The count's strip: the bottom of the grid's place in the client panel, the grid above it.
const QRect kCountPlace(9, 255, 785, 18);

// The fields of the grid's current row, as the copy boxes show them.
QStringList currentRow(TCepTarnFor& w)
{
    QStringList fields;
    const int row = w.DBGridCep->currentIndex().row();
    for (int column = 0; column < w.DSCEP->columnCount(); ++column)
        fields << w.DSCEP->index(row, column).data().toString();
    fields[0] = lookup::formatCep(fields[0]);
    return fields;
}

// Compares the Base colour exactly, so a highlight of a slightly different shade counts as not
// yellow. The colour is that of the palette group the widget is in at the moment.
bool isYellow(QWidget* w)
{
    return w->palette().color(QPalette::Base) == QColor(255, 255, 140);
}

// Stands in for the browser: records the addresses it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // In the order they were asked for. The tests compare the whole list, so an address opened
    // twice fails them just as one not opened at all does.
    QList<QUrl> opened;
public Q_SLOTS:
    // Called by name: the tests hand the string "open" to QDesktopServices::setUrlHandler(). It
    // must stay a slot taking a QUrl, and a new name has to be changed there too, as the compiler
    // will not notice the mismatch.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
            m_errors.push_back({title, text});
        });
        m_db = std::make_unique<testsupport::TestDatabase>();
        // The sample, and enough rows of MG for the grid to scroll by pages.
        std::vector<testsupport::Row> rows = testsupport::sampleRows();
        for (int i = 0; i < kMgRows; ++i)
            rows.push_back({QStringLiteral("301100%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                            QStringLiteral("RUA %1").arg(i).toStdString(), "CENTRO", "BELO HORIZONTE", "MG"});
        m_sample = m_db->build(rows);
    }

    // Qt Test calls this before each test and before each data row, so the error counts that the
    // tests check start from zero each time.
    void init() { m_errors.clear(); }

    // The box text is nine characters wide, as the mask gives it: five positions, the dash and
    // three positions, with a space for each position not filled.
    void cepSearchText_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("digits");
        QTest::newRow("empty box") << "     -   "
                                   << "";
        QTest::newRow("first digit") << "0    -   "
                                     << "0";
        QTest::newRow("five digits") << "01310-   "
                                     << "01310";
        QTest::newRow("all eight") << "01310-100"
                                   << "01310100";
        QTest::newRow("gaps close up") << " 1 2 - 3 "
                                       << "123";
        QTest::newRow("only the last position") << "     -  9"
                                                << "9";
        // A dot can stand where a digit would: of "01.31-0  " the dot, the dash and the two spaces
        // go, which leaves 01310.
        QTest::newRow("dot removed once") << "01.31-0  "
                                          << "01310";
    }

    void cepSearchText()
    {
        QFETCH(QString, boxText);
        QFETCH(QString, digits);
        QCOMPARE(lookup::cepSearchText(boxText), digits);
    }

    void windowAtStart()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("CONSULTA CEP"));
        QCOMPARE(w.size(), QSize(805, 426));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w.UFTarn->count(), 27);
        QCOMPARE(w.UFTarn->itemText(0), QStringLiteral("AC"));
        QCOMPARE(w.UFTarn->itemText(3), QStringLiteral("AM"));
        QCOMPARE(w.UFTarn->itemText(24), QStringLiteral("SP"));
        QCOMPARE(w.UFTarn->currentText(), QString());
        QCOMPARE(w.EditCep->maskedText(), QStringLiteral("     -   "));
        QVERIFY(w.SpeedButton1->isHidden());
        QVERIFY(w.Memo1->isHidden());
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QVERIFY(!w.QCEP->isOpen());
        QCOMPARE(w.UfFil, QString());
        QCOMPARE(w.JaFezCepTarn, 0);
        for (QLineEdit* box : {w.CepCop, w.LougCop, w.BaiCop, w.CidCop, w.UfCop})
            QCOMPARE(box->text(), QString());
        QCOMPARE(w.LinkLabel1->text(), QStringLiteral("<a href=\"http://example.invalid\">SistemasTarn</a>"));

        // Only the client panel follows the window's size.
        const QRect cepBox = w.EditCep->geometry();
        w.resize(1000, 600);
        QCOMPARE(w.TelaCep->geometry(), QRect(3, 44, 994, 553));
        QCOMPARE(w.EditCep->geometry(), cepBox);
        QCOMPARE(w.DBGridCep->geometry(), QRect(9, 85, 785, 170));
    }

    // Where each control lives and what the fixed captions say; the places themselves are checked
    // for what goes wrong with them (below), not copied from the layout.
    void layout_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        auto row = [](const char* name, const char* parent, const char* caption = "") {
            QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromUtf8(caption);
        };
        row("Panel1", "CepTarnFor");
        row("Label9", "Panel1", "O melhor sistema para representante comercial clique :");
        row("LinkLabel1", "Panel1");
        row("TelaCep", "CepTarnFor");
        row("Label65", "TelaCep", "Escolha a U.F.");
        row("Label63", "TelaCep", "C.e.p.");
        row("Label64", "TelaCep", "Endereço");
        row("UFTarn", "TelaCep");
        row("EditCep", "TelaCep");
        row("EditLogradouro", "TelaCep");
        row("DBGridCep", "TelaCep");
        row("LabelEncontrados", "TelaCep");
        row("Label2", "TelaCep", "CEP (copiar)");
        row("Label1", "TelaCep", "Loug. (copiar)");
        row("Label4", "TelaCep", "Bair (copiar)");
        row("Label6", "TelaCep", "Cid. (copiar)");
        row("Label8", "TelaCep", "Uf (copiar)");
        row("CepCop", "TelaCep");
        row("LougCop", "TelaCep");
        row("BaiCop", "TelaCep");
        row("CidCop", "TelaCep");
        row("UfCop", "TelaCep");
        row("SpeedButton1", "TelaCep", "ENVIA DADOS CEP");
        row("Memo1", "TelaCep");
    }

    void layout()
    {
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        auto* control = w.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        if (!caption.isEmpty()) QCOMPARE(control->property("text").toString(), caption);
    }

    // What a wrong place shows as: a caption cut short or run into its neighbour, a control out of
    // its panel, a caption over another box than its own.
    void layoutHoldsTogether()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* count = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(count);
        count->show(); // as once there are rows
        for (QWidget* panel : {w.Panel1, w.TelaCep}) {
            QList<QWidget*> shown;
            for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisible()) shown << child;
            for (QWidget* a : shown) {
                const QString name = a->objectName();
                QVERIFY2(panel->rect().contains(a->geometry()), qPrintable(name));
                if (auto* label = qobject_cast<QLabel*>(a))
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
                for (QWidget* b : shown)
                    if (a != b)
                        QVERIFY2(!a->geometry().intersects(b->geometry()),
                                 qPrintable(name + QLatin1Char('/') + b->objectName()));
            }
        }
        // Each caption stands above its own box, at its left edge.
        const std::pair<QLabel*, QWidget*> captioned[] = {
            {w.Label65, w.UFTarn}, {w.Label63, w.EditCep}, {w.Label64, w.EditLogradouro},
            {w.Label2, w.CepCop},  {w.Label1, w.LougCop},  {w.Label4, w.BaiCop},
            {w.Label6, w.CidCop},  {w.Label8, w.UfCop}};
        for (const auto& [label, box] : captioned) {
            QVERIFY2(label->geometry().bottom() < box->geometry().top(), qPrintable(label->objectName()));
            QVERIFY2(std::abs(label->x() - box->x()) <= 3, qPrintable(label->objectName()));
        }
    }

    void tabOrder()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        // Focus belongs to the active window. Without this the first control would not report that
        // it has the focus, and the Tab keys would have no widget to go to.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.UFTarn->hasFocus()); // the first control in tab order
        QStringList visited;
        // There are ten stops, so ten presses from the UF box have to end on it again, which shows
        // that the ring closes and holds nothing else.
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            // An editable combo box has a line edit inside; should that be the widget with the
            // focus, it is written down as the UF box.
            visited << (f && f->parentWidget() == w.UFTarn ? w.UFTarn->objectName()
                        : f                                ? f->objectName()
                                                           : QString());
        }
        // The order is not that of the places on the screen: the street's copy box comes before
        // the CEP's, though it stands to the right of it.
        QCOMPARE(visited, (QStringList{"EditCep", "EditLogradouro", "DBGridCep", "LougCop", "CepCop",
                                       "BaiCop", "CidCop", "UfCop", "LinkLabel1", "UFTarn"}));
    }

    // Goes through the two search boxes on one window, where each step builds on the text the last
    // one left. The UF is loaded whole by its statement; what is typed changes the filter over
    // those rows, and the box typed into last decides which filter it is.
    void searchNarrowsTheGrid()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("sp"));
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        QCOMPARE(w.DSCEP->rowCount(), 0); // choosing the UF alone loads nothing

        typeIn(w, w.EditCep, QStringLiteral("0"));
        // The statement names the UF alone. The digits are not part of it, which is why further
        // digits need no new load.
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = 'SP')"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0%')"));
        // The digits are looked for anywhere in the CEP, not just at its start: 13010000 passes
        // for its later zeros.
        QCOMPARE(gridColumn(w, 0), (QStringList{"01001000", "01310100", "01310200", "01311000", "02010000",
                                                "13010000", "13010100", "13010200"}));
        // Added to the 0 already in the box, which makes 0131. One more 0 makes 01310, and
        // 01311000 drops out.
        typeIn(w, w.EditCep, QStringLiteral("131"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200", "01311000"}));
        typeIn(w, w.EditCep, QStringLiteral("0"));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200"}));
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));

        // The street box replaces the CEP filter; an apostrophe is doubled in the literal.
        typeIn(w, w.EditLogradouro, QStringLiteral("rua d'a"));
        QCOMPARE(w.EditLogradouro->text(), QStringLiteral("RUA D'A"));
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(LOGRADOURO like '%RUA D''A%')"));
        QCOMPARE(gridColumn(w, 1), QStringList{"RUA D'AVILA"});
        // Three characters go from "RUA D'A", which leaves "RUA " with its space. With the text
        // typed next the box holds "RUA %_O": % stands for any run of characters and _ for exactly
        // one.
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        QTest::keyClick(w.EditLogradouro, Qt::Key_Backspace);
        typeIn(w, w.EditLogradouro, QStringLiteral("%_O"));
        QCOMPARE(gridColumn(w, 1), (QStringList{"RUA SÃO JOÃO"})); // wildcards typed act as wildcards

        // Back in the CEP box: its filter wins although the street box keeps its text.
        QTest::keyClick(w.EditCep, Qt::Key_Backspace);
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%0131%')"));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        QCOMPARE(w.EditLogradouro->text(), QStringLiteral("RUA %_O"));

        // An empty CEP box passes every SP row with a CEP.
        w.EditCep->clear();
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(CEP like '%%')"));
        // The same eight rows as for the single 0 at the start. RUA SÃO JOÃO, which the street
        // search found, is not among them: its CEP is NULL, and NULL is not like any pattern, not
        // even '%%'.
        QCOMPARE(w.DSCEP->rowCount(), 8);
        QCOMPARE(m_errors.size(), 0u);
    }

    // Counts the loads by the signal the row set sends for each. A load belongs to a change of UF,
    // not to a key: the digits 013 cost one load, the RJ rows a second, and the two searches with
    // an empty UF box one each, four in all.
    void ufIsLoadedOncePerChange()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QSignalSpy loads(w.QCEP.get(), &addressdb::FilteredRows::loaded);
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("013"));
        QCOMPARE(loads.size(), 1);
        QCOMPARE(w.UfFil, QStringLiteral("SP"));
        // Goes to 1 with a load that succeeded. After a failed one it stays at 0, as
        // failedLoadShowsErrorAndRetries() checks, and the next search then loads again.
        QCOMPARE(w.JaFezCepTarn, 1);

        typeUf(w, QStringLiteral("RJ"));
        QCOMPARE(loads.size(), 1); // not until the next search
        typeIn(w, w.EditLogradouro, QStringLiteral("A"));
        QCOMPARE(loads.size(), 2);
        QCOMPARE(w.UfFil, QStringLiteral("RJ"));
        QCOMPARE(gridColumn(w, 4), (QStringList{"RJ", "RJ"}));
        typeIn(w, w.EditLogradouro, QStringLiteral("V"));
        QCOMPARE(loads.size(), 2);

        // With the UF box empty every search loads again, and finds nothing.
        typeUf(w, QString());
        // Two calls with a letter each make two searches, and the count goes from 2 to 4. A UF of
        // '' matches no row, so the grid stays empty without an error.
        typeIn(w, w.EditLogradouro, QStringLiteral("E"));
        typeIn(w, w.EditLogradouro, QStringLiteral("N"));
        QCOMPARE(loads.size(), 4);
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = '')"));
        QCOMPARE(w.DSCEP->rowCount(), 0);

        // A UF outside the list is used as typed, quoted as an SQL literal.
        typeUf(w, QStringLiteral("S'P"));
        // The apostrophe is doubled in the statement, so it cannot end the literal early. The load
        // runs like any other and gives no rows.
        typeIn(w, w.EditCep, QStringLiteral("1"));
        QCOMPARE(addressdb::UfLoader::ufStatement(w.UfFil),
                 QStringLiteral("select * from CEPTARN \n WHERE (UF = 'S''P')"));
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(m_errors.size(), 0u);
    }

    // A UF's rows, in already or waited for, take the place of the rows shown in one pass: one
    // change of the grid's rows (after the grid emptied, for rows waited for), filtered as the box
    // that searched says, the grid on their first row and the copy boxes filled from it.
    void aUfsRowsComeInOneChange_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("in already") << true;
        QTest::newRow("waited for") << false;
    }
    void aUfsRowsComeInOneChange()
    {
        QFETCH(bool, ahead);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0131"));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        w.DBGridCep->setCurrentIndex(w.DSCEP->index(2, 3)); // the user's row, in another column
        QCOMPARE(w.QCEP->currentRow(), 2);

        typeUf(w, QStringLiteral("RJ"));
        if (ahead)
            QTRY_COMPARE_WITH_TIMEOUT(w.ConecCep->state(QStringLiteral("RJ")), lookup::UfRows::State::Arrived,
                                      30000);
        QSignalSpy changes(w.QCEP.get(), &addressdb::FilteredRows::rowsChanged);
        typeIn(w, w.EditLogradouro, QStringLiteral("A"));
        QCOMPARE(changes.size(), ahead ? 1 : 2);
        QCOMPARE(w.UfFil, QStringLiteral("RJ"));
        QCOMPARE(w.JaFezCepTarn, 1);
        QCOMPARE(w.QCEP->filter(), QStringLiteral("(LOGRADOURO like '%A%')"));
        QCOMPARE(gridColumn(w, 4), (QStringList{"RJ", "RJ"}));
        QCOMPARE(w.DBGridCep->currentIndex(), w.DSCEP->index(0, 0));
        QCOMPARE(w.QCEP->currentRow(), 0);
        QCOMPARE(copyBoxes(w), currentRow(w));
        QCOMPARE(m_errors.size(), 0u);
    }

    // The count under the grid says whose rows it counts and, while the UF box names another UF
    // than the rows', that the next search loads it (the rows stay until then).
    void theCountSaysWhoseRows_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("count");
        const QString of = QStringLiteral("6 endereços de SP");
        const QStringList sp = {"SP", "Enter", "Enter", "A"};
        QTest::newRow("the rows' UF") << sp << of;
        QTest::newRow("Down in the UF box: SE")
            << sp + QStringList{"Esc", "Esc", "Down"} << of + " — SE: type a CEP or a street to search it";
        QTest::newRow("another UF typed")
            << sp + QStringList{"Esc", "Esc", "RJ"} << of + " — RJ: type a CEP or a street to search it";
        QTest::newRow("a UF proposed")
            << sp + QStringList{"Esc", "Esc", "R"} << of + " — RJ: type a CEP or a street to search it";
        QTest::newRow("the UF box emptied")
            << sp + QStringList{"Esc", "Esc", "Backspace"} << of + " — no UF in the UF box: choose one";
        QTest::newRow("no UF in the UF box")
            << sp + QStringList{"Esc", "Esc", "XX"} << of + " — XX is not a UF";
        QTest::newRow("back to the rows' UF")
            << sp + QStringList{"Esc", "Esc", "RJ", "Backspace", "Backspace", "SP"} << of;
        QTest::newRow("the next search loads the other UF")
            << sp + QStringList{"Esc", "Esc", "RJ", "Enter", "2"} << "2 endereços de RJ";
        QTest::newRow("a search with no rows") << QStringList{"RJ", "Enter", "9"} << "nenhum endereço de RJ";
    }
    void theCountSaysWhoseRows()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, count);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, keys);
        const auto* strip = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(strip && strip->isVisible());
        QCOMPARE(strip->text(), count);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The database rebuilt at its place while SP is shown; the UF box then names another UF and
    // comes back to SP without a search in between. SP's rows come back as those of any UF chosen
    // again: checked against the database's build (a read-only build's kept rows given only when
    // it is the same), never the old build's.
    void rowsShownAgainAreOfTheBuildInPlace_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QStringList>("ufKeys"); // typed into the UF box after SP is shown
        QTest::addColumn<QString>("firstCep");
        const QStringList viaRj = {"RJ", "Backspace", "Backspace", "SP"};
        const QStringList viaDown = {"Down", "Up"};
        QTest::newRow("read-only, rebuilt, via RJ") << true << true << viaRj << "01999000";
        QTest::newRow("read-only, rebuilt, Down and Up") << true << true << viaDown << "01999000";
        QTest::newRow("writable, rebuilt, via RJ") << false << true << viaRj << "01999000";
        QTest::newRow("read-only, same build") << true << false << viaRj << "01001000";
        // The UF box alone unchanged: keystrokes search the rows in memory, as ever.
        QTest::newRow("read-only, rebuilt, UF box untouched") << true << true << QStringList{} << "01001000";
    }
    void rowsShownAgainAreOfTheBuildInPlace()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, rebuilt);
        QFETCH(QStringList, ufKeys);
        QFETCH(QString, firstCep);
        testsupport::TestDatabase db;
        dbbuild::BuildOptions options;
        options.readOnly = readOnly;
        const QString file = testsupport::buildDatabaseAt(db.path(QStringLiteral("CEPTARN.FDB")),
                                                          testsupport::sampleRows(), options);
        TCepTarnFor w(settingsFor(file));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, {"SP", "Enter", "0"});
        QCOMPARE(gridColumn(w, 0).value(0), QStringLiteral("01001000"));

        if (rebuilt) {
            std::vector<testsupport::Row> rows = {
                {"01999000", "RUA DA NOVA EDIÇÃO", "CENTRO", "SÃO PAULO", "SP"}};
            const QString next =
                testsupport::buildDatabaseAt(db.path(QStringLiteral("NEXT.FDB")), rows, options);
            QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0);
        }
        w.UFTarn->setFocus(Qt::TabFocusReason);
        press(w, ufKeys);
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        w.EditCep->setFocus(Qt::TabFocusReason);
        press(w, {"1"});
        QCOMPARE(gridColumn(w, 0).value(0), firstCep);
        QCOMPARE(w.CepCop->text(), lookup::formatCep(firstCep));
        if (readOnly && !rebuilt && !ufKeys.isEmpty()) {
            const auto* loader = w.ConecCep->findChild<addressdb::UfLoader*>();
            QVERIFY(loader);
            QCOMPARE(loader->lastSource(), addressdb::UfLoader::Source::Memory); // checked, not fetched
        }
        QCOMPARE(m_errors.size(), 0u);
    }

    // A UF the box only proposes (inline completion: S offers SC) and then one named outright (SP):
    // the proposal's wait ends with it, so SC is never loaded and SP's rows, once in, stay.
    void aProposalEndsWhenAUfIsNamed()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClicks(w.UFTarn->lineEdit(), QStringLiteral("S"));
        QTRY_COMPARE(w.ConecCep->state(QStringLiteral("SC")), lookup::UfRows::State::Asked);
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SC"));
        QTest::keyClicks(w.UFTarn->lineEdit(), QStringLiteral("P"));
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("SP"));
        QTRY_COMPARE_WITH_TIMEOUT(w.ConecCep->state(QStringLiteral("SP")), lookup::UfRows::State::Arrived,
                                  30000);
        QTest::qWait(lookup::UfRows::kProposalMs + 200);
        QCOMPARE(w.ConecCep->state(QStringLiteral("SC")), lookup::UfRows::State::None);
        QCOMPARE(w.ConecCep->state(QStringLiteral("SP")), lookup::UfRows::State::Arrived);
    }

    // Drops the table under a window so that the first search fails, then puts it back and types
    // one more digit. That digit alone has to bring the rows: the window stays open and needs no
    // new choice of UF.
    void failedLoadShowsErrorAndRetries()
    {
        // A database of its own, because its table is dropped. The shared sample has to stay whole
        // for the other tests.
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0"));
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("CepTarnCon"));
        QVERIFY2(m_errors[0].text.contains(QStringLiteral("CEPTARN")), qPrintable(m_errors[0].text));
        QVERIFY(w.isVisible());
        // The UF is noted even though its load failed, while the flag stays 0. The UF alone
        // therefore does not tell whether its rows are in.
        QCOMPARE(w.UfFil, QStringLiteral("SP"));
        QCOMPARE(w.JaFezCepTarn, 0);
        QCOMPARE(w.CepCop->text(), QString()); // the copy boxes were not reached

        db.execute(file,
                   {"create table CEPTARN (CEP varchar(8), LOGRADOURO varchar(120), BAIRRO varchar(80), "
                    "CIDADE varchar(80), UF varchar(2))"});
        db.execute(file, {"insert into CEPTARN values ('01310100', 'AVENIDA PAULISTA', 'BELA VISTA', "
                          "'SAO PAULO', 'SP')"});
        // The box now holds 01. The search loads the UF again, and the error count stays at the
        // one message from before.
        typeIn(w, w.EditCep, QStringLiteral("1"));
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(w.JaFezCepTarn, 1);
        QCOMPARE(gridColumn(w, 0), QStringList{"01310100"});
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));
    }

    // The message box of a failed load is up while the user types on: what they type is not lost,
    // it goes to the box they typed in once the message is closed (by Enter, Esc or Space).
    void digitsTypedIntoAnErrorBoxAreKept_data()
    {
        QTest::addColumn<int>("closeKey");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void digitsTypedIntoAnErrorBoxAreKept()
    {
        QFETCH(int, closeKey);
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"drop table CEPTARN"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        lookup::setErrorBox({}); // the real message box
        const auto recordAgain = qScopeGuard([this] {
            lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
                m_errors.push_back({title, text});
            });
        });
        QString shown;
        bool stayedOpen = false;
        QTimer user;
        connect(&user, &QTimer::timeout, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            user.stop();
            shown = box->text();
            QTest::keyClicks(box, QStringLiteral("131"));
            // The server is back before the message is read.
            db.execute(file, {"create table CEPTARN (CEP varchar(8), LOGRADOURO varchar(120), "
                              "BAIRRO varchar(80), CIDADE varchar(80), UF varchar(2))",
                              "insert into CEPTARN values ('01310100', 'AVENIDA PAULISTA', 'BELA VISTA', "
                              "'SAO PAULO', 'SP')"});
            // Where the user's keys go: the box's button that has the focus.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(closeKey));
            stayedOpen = box->isVisible();
            if (stayedOpen) box->reject(); // so that the test goes on to fail
        });
        user.start(20);
        press(w, {"SP", "Enter", "0"});
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(!stayedOpen);
        QTRY_COMPARE(w.EditCep->maskedText(), QStringLiteral("0131 -   "));
        QVERIFY(testsupport::settle(w));
        QVERIFY2(shown.contains(QStringLiteral("CEPTARN")), qPrintable(shown));
        QCOMPARE(gridColumn(w, 0), QStringList{"01310100"});
        QCOMPARE(w.CepCop->text(), QStringLiteral("01310-100"));
        QVERIFY(w.EditCep->hasFocus());
    }

    // Each message starts with what is wrong: a settings mistake names the settings, the file and
    // the key; a failure of the database's client library says database.
    void startupFailureEndsTheProgram_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing database file") << "Database=%1/none/CEPTARN.FDB\nPassword=s3cr3t-pw"
                                               << "There is no address database at"
                                               << "CEPTARN.FDB";
        QTest::newRow("missing client library")
            << "Database=%1/CEPTARN.FDB\nVendorLib=%1/lib/libfbclient.so.2"
            << "Database error: "
            << "lib/libfbclient.so.2";
        QTest::newRow("a key's value")
            << "Database=%1/CEPTARN.FDB\nPassword=s3cr3t-pw\n[Search]\nForgiving=sim"
            << "Settings error: Forgiving in [Search] of %1/CepTarnCon.ini is not yes or no"
            << "";
        QTest::newRow("a line that is no setting")
            << "Password=s3cr3t-pw\nDatabase %1/CEPTARN.FDB"
            << "Settings error: Line 3 of the settings file \"%1/CepTarnCon.ini\" is not a setting"
            << "";
    }

    void startupFailureEndsTheProgram()
    {
        QFETCH(QString, settings);
        QFETCH(QString, begins);
        QFETCH(QString, expected);
        testsupport::TestDatabase db;
        const QString folder = QDir(db.path(QString())).absolutePath();
        const QString ini = db.path(QStringLiteral("CepTarnCon.ini"));
        QVERIFY(testsupport::writeFile(ini, ("[Database]\n" + settings.arg(folder) + "\n").toUtf8()));
        if (!settings.contains(QLatin1String("none"))) db.build(testsupport::sampleRows());

        QCOMPARE(lookup::runCepTarnCon(ini), 1);
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("Application Error"));
        QVERIFY2(m_errors[0].text.startsWith(QString(begins).replace(QLatin1String("%1"), folder)),
                 qPrintable(m_errors[0].text));
        QVERIFY2(m_errors[0].text.contains(expected), qPrintable(m_errors[0].text));
        QVERIFY(!m_errors[0].text.contains(QStringLiteral("s3cr3t")));
        QCOMPARE(CepTarnFor, nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TCepTarnFor*>(top));
    }

    // A first run: no database where the settings (or the defaults) say. The error says which file,
    // where its name came from, and how to make one.
    void firstRunSaysHowToMakeTheDatabase_data()
    {
        // %1 in the expected lines is the temporary folder. With a settings file the message has
        // to name that file and the entry in it; without one it has to list the places searched
        // and give the default path in the data folder.
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("named by a settings file")
            << true
            << QStringList{"There is no address database at \"%1/elsewhere/CEPTARN.FDB\"",
                           "It is named by Database in [Database] of the settings file \"%1/CepTarnCon.ini\"",
                           "ceptarn-mkdb --demo \"%1/elsewhere/CEPTARN.FDB\""};
        QTest::newRow("no settings file: the default place")
            << false
            << QStringList{"There is no address database at \"%1/data/CEPTARN.FDB\"",
                           "It looked for a settings file at:\n  %1/CepTarnCon.ini\n  %1/user/CepTarnCon.ini",
                           "ceptarn-mkdb eDNE_Basico.zip \"%1/data/CEPTARN.FDB\"",
                           "ceptarn-mkdb cepaberto-folder \"%1/data/CEPTARN.FDB\""};
    }
    void firstRunSaysHowToMakeTheDatabase()
    {
        QFETCH(bool, settingsFile);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // Gives the program its places directly, so that no settings of the machine the test runs
        // on can take part. The file is set only in the case that has one; otherwise it keeps its
        // default.
        addressdb::SettingsPlace place;
        place.searched = QStringList{dir.filePath(QStringLiteral("CepTarnCon.ini")),
                                     dir.filePath(QStringLiteral("user/CepTarnCon.ini"))};
        place.dataFolder = dir.filePath(QStringLiteral("data"));
        if (settingsFile) {
            place.file = place.searched[0];
            // The path is relative. The expected text has it under the folder of the settings
            // file, so that is what it has to be resolved against, not the current directory.
            QVERIFY(testsupport::writeFile(place.file, "[Database]\nDatabase=elsewhere/CEPTARN.FDB\n"));
        }
        QCOMPARE(lookup::runCepTarnCon(place), 1);
        QCOMPARE(m_errors.size(), 1u);
        QCOMPARE(m_errors[0].title, QStringLiteral("Application Error"));
        for (const QString& line : expected)
            QVERIFY2(m_errors[0].text.contains(line.arg(dir.path())), qPrintable(m_errors[0].text));
        QVERIFY(!QFileInfo::exists(place.dataFolder)); // nothing made behind the user's back
    }

    // SIGTERM or SIGINT (a session's end, Ctrl+C) ends the program as closing it does, also while an
    // error box runs its own event loop: the box and the window close, nothing is left loading, and
    // the exit status names the signal.
    void terminationSignalClosesTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("boxOpen");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGTERM, an error box open") << int(SIGTERM) << true;
        QTest::newRow("SIGINT, an error box open") << int(SIGINT) << true;
    }
    void terminationSignalClosesTheWindow()
    {
        QFETCH(int, signal);
        QFETCH(bool, boxOpen);
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        const QString ini = db.writeIni(file);
        if (boxOpen) lookup::setErrorBox({}); // the real message box
        const auto recordAgain = qScopeGuard([this] {
            lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
                m_errors.push_back({title, text});
            });
        });
        bool shown = false;
        QPointer<QMessageBox> box;
        QTimer::singleShot(300, [&] {
            shown = CepTarnFor && CepTarnFor->isVisible();
            if (!boxOpen || !shown) return;
            QFile::remove(file); // the next load fails
            typeUf(*CepTarnFor, QStringLiteral("SP"));
            QTest::keyClicks(CepTarnFor->EditCep, QStringLiteral("0"));
        });
        // Sent once the box is up, from inside its event loop.
        QTimer boxWatch;
        connect(&boxWatch, &QTimer::timeout, this, [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxWatch.stop();
            ::kill(::getpid(), signal);
        });
        // Without a box the signal comes from outside while the event loop waits: it interrupts the
        // loop's poll, and the database engine's own handler would have left the program running.
        std::thread sender;
        if (boxOpen) {
            boxWatch.start(20);
        } else {
            const pthread_t mainThread = ::pthread_self();
            sender = std::thread([mainThread, signal] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                ::pthread_kill(mainThread, signal);
            });
        }
        QTimer::singleShot(20000, [] { QApplication::exit(2); }); // a safety net, never the path taken
        const int status = lookup::runCepTarnCon(ini);
        if (sender.joinable()) sender.join();
        QCOMPARE(status, 128 + signal);
        QVERIFY(shown);
        QCOMPARE(CepTarnFor, nullptr);
        if (boxOpen) QTRY_VERIFY(!box); // closed and gone with its window
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(addressdb::UfLoader::running(), 0);
        QCOMPARE(m_errors.size(), 0u);
    }

    // Key sequences from the first show; afterwards the focused control, the three input boxes,
    // the copy boxes and which of the four highlighted controls are yellow.
    void keyboard_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("yellow");
        const QStringList paulista = {"01310-100", "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR",
                                      "BELA VISTA", "SÃO PAULO", "SP"};
        const QStringList none = {"", "", "", "", ""};

        QTest::newRow("at first show")
            << QStringList{} << "UFTarn" << QStringList{"", "     -   ", ""} << none << QStringList{"UFTarn"};
        QTest::newRow("Enter walks UF, CEP, street, grid")
            << QStringList{"SP", "Enter", "01310", "Enter", "AVENIDA", "KeypadEnter"} << "DBGridCep"
            << QStringList{"SP", "01310-   ", "AVENIDA"} << paulista << QStringList{"DBGridCep"};
        QTest::newRow("Down from the CEP box, then through the rows")
            << QStringList{"SP", "Enter", "0131", "Down", "Down"} << "DBGridCep"
            << QStringList{"SP", "0131 -   ", ""}
            << QStringList{"01310-200", "AVENIDA PAULISTA - DE 1867 AO FIM - LADO ÍMPAR", "BELA VISTA",
                           "SÃO PAULO", "SP"}
            << QStringList{"DBGridCep"};
        QTest::newRow("End, then Up, onto an empty street")
            << QStringList{"SP", "Enter", "0", "Down", "End", "Up"} << "DBGridCep"
            << QStringList{"SP", "0    -   ", ""} << QStringList{"13010-100", "", "CENTRO", "CAMPINAS", "SP"}
            << QStringList{"DBGridCep"};
        QTest::newRow("Page Down, then Home")
            << QStringList{"SP", "Enter", "0", "Down", "PgDn", "Home"} << "DBGridCep"
            << QStringList{"SP", "0    -   ", ""}
            << QStringList{"01001-000", "PRAÇA DA SÉ - LADO ÍMPAR", "SÉ", "SÃO PAULO", "SP"}
            << QStringList{"DBGridCep"};
        QTest::newRow("NULL street and district")
            << QStringList{"SP", "Enter", "1301000"} << "EditCep" << QStringList{"SP", "13010-00 ", ""}
            << QStringList{"13010-000", "", "", "CAMPINAS", "SP"} << QStringList{"EditCep"};
        QTest::newRow("NULL CEP, found by street")
            << QStringList{"SP", "Enter", "Enter", "RUA S"} << "EditLogradouro"
            << QStringList{"SP", "     -   ", "RUA S"}
            << QStringList{"-", "RUA SÃO JOÃO", "CENTRO", "SÃO PAULO", "SP"} << QStringList{"EditLogradouro"};
        QTest::newRow("CEP search without rows")
            << QStringList{"SP", "Enter", "999"} << "EditCep" << QStringList{"SP", "999  -   ", ""}
            << QStringList{"-", "", "", "", ""} << QStringList{"EditCep"};
        // A search that leaves no row, from either box, leaves nothing to copy: not the address of
        // an earlier keystroke, which the grid no longer shows.
        const QStringList noRow = {"-", "", "", "", ""};
        QTest::newRow("street search without rows, after a CEP search")
            << QStringList{"SP", "Enter", "0131", "Enter", "XYZ"} << "EditLogradouro"
            << QStringList{"SP", "0131 -   ", "XYZ"} << noRow << QStringList{"EditLogradouro"};
        QTest::newRow("street search narrowed to no rows")
            << QStringList{"SP", "Enter", "Enter", "AVENIDA", "X"} << "EditLogradouro"
            << QStringList{"SP", "     -   ", "AVENIDAX"} << noRow << QStringList{"EditLogradouro"};
        QTest::newRow("CEP search without rows, after a street search")
            << QStringList{"SP", "Enter", "Enter", "RUA", "Esc", "999"} << "EditCep"
            << QStringList{"SP", "999  -   ", "RUA"} << noRow << QStringList{"EditCep"};
        QTest::newRow("street search without rows, then rows again")
            << QStringList{"SP", "Enter", "Enter", "RUA X", "Backspace", "D"} << "EditLogradouro"
            << QStringList{"SP", "     -   ", "RUA D"}
            << QStringList{"01311-000", "RUA D'AVILA", "BELA VISTA", "SÃO PAULO", "SP"}
            << QStringList{"EditLogradouro"};
        QTest::newRow("Esc from street to CEP to UF keeps the texts")
            << QStringList{"SP", "Enter", "013", "Enter", "RUA", "Esc", "Esc"} << "UFTarn"
            << QStringList{"SP", "013  -   ", "RUA"}
            << QStringList{"01311-000", "RUA D'AVILA", "BELA VISTA", "SÃO PAULO", "SP"}
            << QStringList{"UFTarn"};
        // Back into a box that holds text, from the keyboard: the text is selected and typing
        // replaces it.
        QTest::newRow("Esc back to the UF box, a new UF")
            << QStringList{"SP", "Enter", "0131", "Esc", "RJ", "Enter", "2"} << "EditCep"
            << QStringList{"RJ", "2    -   ", ""}
            << QStringList{"20040-020", "RUA PRIMEIRO DE MARÇO", "CENTRO", "RIO DE JANEIRO", "RJ"}
            << QStringList{"EditCep"};
        QTest::newRow("Esc back to a full CEP box, new digits")
            << QStringList{"SP", "Enter", "01310200", "Enter", "A", "Esc", "013101"} << "EditCep"
            << QStringList{"SP", "01310-1  ", "A"} << paulista << QStringList{"EditCep"};
        QTest::newRow("Enter from the UF box into a filled CEP box")
            << QStringList{"SP", "Enter", "0131", "Esc", "Enter", "1301"} << "EditCep"
            << QStringList{"SP", "1301 -   ", ""} << QStringList{"13010-000", "", "", "CAMPINAS", "SP"}
            << QStringList{"EditCep"};
        QTest::newRow("Shift+Tab back to a full CEP box, fewer digits")
            << QStringList{"SP", "Enter", "01310100", "Enter", "XYZ", "Backtab", "0201"} << "EditCep"
            << QStringList{"SP", "0201 -   ", "XYZ"}
            << QStringList{"02010-000", "rua minúscula", "SANTANA", "SÃO PAULO", "SP"}
            << QStringList{"EditCep"};
        QTest::newRow("Tab from the CEP box into a filled street box")
            << QStringList{"SP", "Enter", "Enter", "XYZ", "Esc", "0131", "Tab", "RUA"} << "EditLogradouro"
            << QStringList{"SP", "0131 -   ", "RUA"}
            << QStringList{"01311-000", "RUA D'AVILA", "BELA VISTA", "SÃO PAULO", "SP"}
            << QStringList{"EditLogradouro"};
        QTest::newRow("Shift+Tab from the grid into the street box")
            << QStringList{"SP", "Enter", "Enter", "RUA", "Down", "Backtab", "AVENIDA"} << "EditLogradouro"
            << QStringList{"SP", "     -   ", "AVENIDA"} << paulista
            << QStringList{"EditLogradouro", "DBGridCep"};
        QTest::newRow("Down into an empty grid")
            << QStringList{"SP", "Enter", "Enter", "XYZ", "Down"} << "DBGridCep"
            << QStringList{"SP", "     -   ", "XYZ"} << noRow << QStringList{"DBGridCep"};
        QTest::newRow("typing in the grid moves nothing")
            << QStringList{"SP", "Enter", "0", "Down", "Down", "13"} << "DBGridCep"
            << QStringList{"SP", "0    -   ", ""}
            << QStringList{"01310-100", "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR", "BELA VISTA",
                           "SÃO PAULO", "SP"}
            << QStringList{"DBGridCep"};
        // Through more rows than the grid shows: the count stays in its strip under them.
        const auto mg = [](int row) {
            return QStringList{QStringLiteral("30110-0%1").arg(row, 2, 10, QLatin1Char('0')),
                               QStringLiteral("RUA %1").arg(row), "CENTRO", "BELO HORIZONTE", "MG"};
        };
        QTest::newRow("Down nine times through many rows")
            << QStringList{"MG",   "Enter", "301",  "Down", "Down", "Down", "Down",
                           "Down", "Down",  "Down", "Down", "Down", "Down"}
            << "DBGridCep" << QStringList{"MG", "301  -   ", ""} << mg(9) << QStringList{"DBGridCep"};
        QTest::newRow("Page Down through many rows")
            << QStringList{"MG", "Enter", "301", "Down", "PgDn"} << "DBGridCep"
            << QStringList{"MG", "301  -   ", ""} << QStringList{} << QStringList{"DBGridCep"};
        QTest::newRow("End of many rows")
            << QStringList{"MG", "Enter", "301", "Down", "End"} << "DBGridCep"
            << QStringList{"MG", "301  -   ", ""} << mg(kMgRows - 1) << QStringList{"DBGridCep"};
        // A copy box entered with Tab selects its text, which shows a long one's end; left, it shows
        // its start again.
        QTest::newRow("Tab through the copy boxes")
            << QStringList{"SP", "Enter", "0131", "Down", "Tab", "Tab", "Tab"} << "BaiCop"
            << QStringList{"SP", "0131 -   ", ""} << paulista << QStringList{"DBGridCep"};
        QTest::newRow("the grid stays yellow, copy boxes never turn")
            << QStringList{"SP", "Enter", "0", "Down", "Tab", "Tab"} << "CepCop"
            << QStringList{"SP", "0    -   ", ""}
            << QStringList{"01001-000", "PRAÇA DA SÉ - LADO ÍMPAR", "SÉ", "SÃO PAULO", "SP"}
            << QStringList{"DBGridCep"};
    }

    void keyboard()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, focus);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, yellow);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, keys);
        QCOMPARE(focusedControl(), focus);
        QCOMPARE((QStringList{w.UFTarn->currentText(), w.EditCep->maskedText(), w.EditLogradouro->text()}),
                 inputs);
        // No boxes given: those of the grid's current row, wherever the keys left it.
        QCOMPARE(copyBoxes(w), boxes.isEmpty() ? currentRow(w) : boxes);
        // The copy boxes not being edited show the start of their text.
        for (QLineEdit* box : {w.CepCop, w.LougCop, w.BaiCop, w.CidCop, w.UfCop})
            if (!box->hasFocus()) QVERIFY2(box->cursorPosition() == 0, qPrintable(box->objectName()));
        // The count, once there is one, sits in its strip under the grid's rows, whatever the scroll.
        const auto* count = w.findChild<QLabel*>(QStringLiteral("LabelEncontrados"));
        QVERIFY(count);
        QCOMPARE(count->isVisible(), w.QCEP->isOpen());
        QCOMPARE(count->parentWidget(), w.TelaCep);
        QCOMPARE(count->geometry(), kCountPlace);
        QVERIFY(!count->geometry().intersects(w.DBGridCep->geometry()));
        QStringList shownYellow;
        for (QWidget* control :
             std::initializer_list<QWidget*>{w.UFTarn, w.EditCep, w.EditLogradouro, w.DBGridCep, w.CepCop,
                                             w.LougCop, w.BaiCop, w.CidCop, w.UfCop})
            if (isYellow(control)) shownYellow << control->objectName();
        QCOMPARE(shownYellow, yellow);
        QCOMPARE(isYellow(w.UFTarn->lineEdit()), yellow.contains("UFTarn"));
        if (!yellow.contains("UFTarn"))
            QCOMPARE(w.UFTarn->palette().color(QPalette::Base), QColor(243, 243, 243));
        QVERIFY(w.isVisible());
        QCOMPARE(m_errors.size(), 0u);
    }

    // A click into a box with text places the cursor where it was made and selects nothing.
    void clickPlacesTheCursor()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, {"SP", "Enter", "01310100", "Enter", "AVENIDA"});
        // The keys leave the focus in the street box. In this order each click therefore lands on
        // a box that does not have the focus yet, which is the case to be tested.
        for (QLineEdit* box :
             std::initializer_list<QLineEdit*>{w.EditCep, w.UFTarn->lineEdit(), w.EditLogradouro}) {
            // Four pixels from the right edge, at half the height.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
            QTRY_VERIFY(box->hasFocus());
            QVERIFY2(!box->hasSelectedText(), qPrintable(box->objectName()));
        }
        QCOMPARE((QStringList{w.UFTarn->currentText(), w.EditCep->maskedText(), w.EditLogradouro->text()}),
                 (QStringList{"SP", "01310-100", "AVENIDA"}));
    }

    void copyBoxesFollowTheGrid()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0"));
        QCOMPARE(w.DBGridCep->currentIndex().row(), 0);
        QVERIFY(w.DBGridCep->selectionModel()->isRowSelected(0, {}));

        // A click on a row makes it current.
        const QRect cell = w.DBGridCep->visualRect(w.DSCEP->index(3, 2));
        QTest::mouseClick(w.DBGridCep->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w.QCEP->currentRow(), 3);
        QCOMPARE(copyBoxes(w), (QStringList{"01311-000", "RUA D'AVILA", "BELA VISTA", "SÃO PAULO", "SP"}));
        QVERIFY(w.DBGridCep->selectionModel()->isRowSelected(3, {}));

        // A new filter shows its first row, and only that: not first the row the grid lands on
        // when the row it was on is filtered out (T, then TRAV).
        QSignalSpy streetShown(w.LougCop, &QLineEdit::textChanged);
        typeIn(w, w.EditLogradouro, QStringLiteral("TRAV"));
        QStringList shown;
        for (const QList<QVariant>& text : streetShown)
            shown << text.at(0).toString();
        QCOMPARE(shown,
                 (QStringList{"AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR", "TRAVESSA 100% SANT'ANA"}));
        QCOMPARE(copyBoxes(w),
                 (QStringList{"13010-200", "TRAVESSA 100% SANT'ANA", "CAMBUÍ", "CAMPINAS", "SP"}));
        QCOMPARE(w.DBGridCep->currentIndex().row(), 0);

        // The boxes stay the user's: upper case, at most 80 typed characters.
        w.CepCop->clear();
        QTest::keyClicks(w.CepCop, QStringLiteral("abc"));
        QCOMPARE(w.CepCop->text(), QStringLiteral("ABC"));
        QTest::keyClicks(w.LougCop, QString(90, QLatin1Char('x')));
        QCOMPARE(w.LougCop->text().size(), 80);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The boxes show the database's text as stored; the upper case rule is for typing only.
    void copyBoxesShowTheStoredText()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0201"));
        QCOMPARE(copyBoxes(w), (QStringList{"02010-000", "rua minúscula", "SANTANA", "SÃO PAULO", "SP"}));
        // And so does the hand-off.
        auto recording = std::make_unique<testsupport::RecordingPort>();
        // The reference is taken before the port is moved into the window, which owns it from then
        // on. It is valid as long as the window is.
        testsupport::RecordingPort& port = *recording;
        port.windows.insert(u"TRepFo002");
        port.text =
            QStringLiteral("02010-000\r\nrua minúscula\r\nSANTANA\r\nSÃO PAULO\r\nSP\r\n").toStdU16String();
        w.setHandOffPort(std::move(recording));
        w.SpeedButton1->click();
        QVERIFY(std::find(port.calls.begin(), port.calls.end(), "send TRepFo002 1025 Parametro <text>") !=
                port.calls.end());
    }

    // Ctrl+C in the grid copies the current row's CEP; Ctrl+Shift+C the whole address on one line.
    void copyKeysInTheGrid_data()
    {
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("cepCopied");
        QTest::addColumn<QString>("addressCopied");
        // The address is street, district, city - UF, CEP, joined by commas. In the rows below a
        // part that is NULL or empty goes together with its comma, so that no two commas meet.
        QTest::newRow("every part")
            << "013101" << QString() << "01310-100"
            << "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR, BELA VISTA, SÃO PAULO - SP, 01310-100";
        QTest::newRow("no street, no district") << "1301000" << QString() << "13010-000"
                                                << "CAMPINAS - SP, 13010-000";
        QTest::newRow("empty street") << "130101" << QString() << "13010-100"
                                      << "CENTRO, CAMPINAS - SP, 13010-100";
        QTest::newRow("no CEP") << QString() << "RUA S" << QString()
                                << "RUA SÃO JOÃO, CENTRO, SÃO PAULO - SP";
    }
    void copyKeysInTheGrid()
    {
        QFETCH(QString, cep);
        QFETCH(QString, street);
        QFETCH(QString, cepCopied);
        QFETCH(QString, addressCopied);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        if (!cep.isEmpty()) typeIn(w, w.EditCep, cep);
        if (!street.isEmpty()) typeIn(w, w.EditLogradouro, street);
        w.DBGridCep->setFocus();
        // A known text, so that what an earlier row copied cannot pass for a result. It matters
        // most for the row without a CEP: there the key has to replace "before" by an empty text,
        // not leave it.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(w.DBGridCep, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), cepCopied);
        QTest::keyClick(w.DBGridCep, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), addressCopied);
        QCOMPARE(w.DBGridCep->currentIndex().row(), 0); // nothing else moved
    }

    // With [Search] Forgiving=yes a street search looks past accents, case and abbreviations; the
    // grid and the boxes still show the text as stored.
    void forgivingSearch()
    {
        // A copy of the settings with one switch changed; the second window below takes them
        // unchanged, on the same database.
        addressdb::AppSettings settings = settingsFor(m_sample);
        settings.forgivingSearch = true;
        TCepTarnFor w(settings);
        w.show();
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditLogradouro, QStringLiteral("AV PAULISTA"));
        QCOMPARE(gridColumn(w, 0), (QStringList{"01310100", "01310200"}));
        // typeIn() adds to what the box holds, so it is emptied before the next text.
        w.EditLogradouro->clear();
        typeIn(w, w.EditLogradouro, QStringLiteral("JOAO"));
        QCOMPARE(gridColumn(w, 1), QStringList{"RUA SÃO JOÃO"});
        w.EditLogradouro->clear();
        typeIn(w, w.EditLogradouro, QStringLiteral("RUA MINUSCULA"));
        QCOMPARE(gridColumn(w, 1), QStringList{"rua minúscula"});
        QCOMPARE(w.LougCop->text(), QStringLiteral("rua minúscula"));
        // The CEP box is as ever.
        typeIn(w, w.EditCep, QStringLiteral("0131"));
        QCOMPARE(w.DSCEP->rowCount(), 3);

        // Without the setting the same text finds only what it spells.
        TCepTarnFor exact(settingsFor(m_sample));
        typeUf(exact, QStringLiteral("SP"));
        typeIn(exact, exact.EditLogradouro, QStringLiteral("AV PAULISTA"));
        QCOMPARE(exact.DSCEP->rowCount(), 0);
    }

    // A street typed while the UF box names no UF searches rows of none: the grid stays empty.
    void forgivingSearchWithoutAUf_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("uf");
        QTest::newRow("UF box left empty") << QStringList{"Tab", "Tab", "R"} << "";
        QTest::newRow("not a UF") << QStringList{"xx", "Enter", "Enter", "R"} << "XX";
        QTest::newRow("letters after a UF") << QStringList{"TO", "mg", "Enter", "Enter", "R", "UA"} << "TOMG";
    }

    void forgivingSearchWithoutAUf()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, uf);
        addressdb::AppSettings settings = settingsFor(m_sample);
        settings.forgivingSearch = true;
        TCepTarnFor w(settings);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, keys);
        QCOMPARE(w.UFTarn->currentText(), uf);
        QCOMPARE(w.DSCEP->rowCount(), 0);
        QCOMPARE(copyBoxes(w), (QStringList{"-", "", "", "", ""}));
        // The same window then searches a UF's rows as ever.
        w.UFTarn->setFocus();
        w.UFTarn->lineEdit()->selectAll();
        press(w, {"SP", "Enter", "Enter", "AV PAULISTA"});
        QCOMPARE(w.DSCEP->rowCount(), 2);
        QVERIFY(w.isVisible());
    }

    // The UF box is yellow while it has the focus, also when the first thing done is opening its list.
    void ufBoxYellowAfterItsListWithTheMouse()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Five pixels from the right edge, where the arrow that opens the list is. The box has not
        // been typed into before.
        QTest::mouseClick(w.UFTarn, Qt::LeftButton, {},
                          QPoint(w.UFTarn->width() - 5, w.UFTarn->height() / 2));
        QTRY_VERIFY(w.UFTarn->view()->isVisible());
        QVERIFY(isYellow(w.UFTarn->lineEdit()));
        // Down moves from the first entry, AC, to the second, and Return takes it: AL.
        QTest::keyClick(w.UFTarn->view(), Qt::Key_Down);
        QTest::keyClick(w.UFTarn->view(), Qt::Key_Return);
        QTRY_VERIFY(!w.UFTarn->view()->isVisible());
        QCOMPARE(w.UFTarn->currentText(), QStringLiteral("AL"));
        QVERIFY(isYellow(w.UFTarn->lineEdit()));
        QVERIFY(isYellow(w.UFTarn));
        // Leaving it for the CEP box still turns it grey.
        QTest::keyClick(w.UFTarn->lineEdit(), Qt::Key_Return);
        QVERIFY(!isYellow(w.UFTarn->lineEdit()));
    }

    void copyBoxesShowSpacesOnError()
    {
        {
            TCepTarnFor w(settingsFor(m_sample));
            // Called directly, without a search. The boxes get a space each, which tells this case
            // from the empty boxes of a new window.
            w.AtualizaCopia(); // no rows yet
            QCOMPARE(copyBoxes(w), (QStringList{" ", " ", " ", " ", " "}));
        }
        // A table without BAIRRO: the grid shows the column empty, the boxes a space each.
        testsupport::TestDatabase db;
        const QString file = db.build(testsupport::sampleRows());
        db.execute(file, {"alter table CEPTARN drop BAIRRO"});
        TCepTarnFor w(settingsFor(file));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0131"));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        // The model still has five columns; the one the table lacks gives no value at all, not an
        // empty text. The rows themselves load without an error.
        QCOMPARE(w.DSCEP->index(0, 2).data(), QVariant());
        // One missing column is enough to put a space in all five boxes, also in those whose value
        // was there.
        QCOMPARE(copyBoxes(w), (QStringList{" ", " ", " ", " ", " "}));
        QCOMPARE(m_errors.size(), 0u);
    }

    void gridLook()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        lookup::AddressGrid* grid = w.DBGridCep;
        QStringList titles;
        for (int c = 0; c < w.DSCEP->columnCount(); ++c)
            titles << w.DSCEP->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"CEP", "LOGRADOURO", "BAIRRO", "CIDADE", "UF"}));
        QCOMPARE(grid->columnWidth(1), 231);
        QCOMPARE(grid->columnWidth(2), 175);
        QCOMPARE(grid->columnWidth(3), 253);
        QVERIFY(grid->verticalHeader()->isHidden());
        QVERIFY(!grid->showGrid()); // vertical lines are drawn per cell, no row lines
        QVERIFY(!grid->isSortingEnabled());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // White as long as the grid has not had the focus. keyboard() covers the yellow it takes
        // on afterwards.
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(Qt::white));
        // Three sizes in one grid: the cells have a font of their own, smaller than that of the
        // widget, and the header has another. Changing the widget's font does not have to change
        // the cells.
        QCOMPARE(grid->cellFont().pixelSize(), 13);
        QCOMPARE(grid->font().pixelSize(), 16);
        QCOMPARE(grid->horizontalHeader()->font().pixelSize(), 15);
        // Keeps the current row looking the same while the focus is in a search box, which is
        // where it is as the user types.
        QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
                 grid->palette().color(QPalette::Active, QPalette::Highlight));

        // A title click sorts nothing.
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0"));
        const QStringList before = gridColumn(w, 0);
        QHeaderView* header = grid->horizontalHeader();
        // Ten pixels into the first section, the title CEP.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCOMPARE(gridColumn(w, 0), before);
    }

    void escInTheUfBoxEndsTheProgram()
    {
        const QString ini = m_db->writeIni(m_sample);
        bool closedByEsc = false;
        // Set up beforehand, because runCepTarnCon() does not return until the program ends; the
        // timer fires inside its event loop.
        QTimer::singleShot(300, [&] {
            if (!CepTarnFor) return;
            QApplication::setActiveWindow(CepTarnFor);
            CepTarnFor->UFTarn->setFocus();
            QTest::keyClicks(CepTarnFor->UFTarn, QStringLiteral("SP"));
            QTest::keyClick(CepTarnFor->UFTarn, Qt::Key_Escape);
            // Read straight after the key, so the window has to be gone by the time the key has
            // been handled, not at some later turn of the loop.
            closedByEsc = !CepTarnFor->isVisible();
        });
        QTimer::singleShot(5000, [] { QApplication::exit(2); }); // a safety net, never the path taken
        QCOMPARE(lookup::runCepTarnCon(ini), 0);
        QVERIFY(closedByEsc);
        QCOMPARE(m_errors.size(), 0u);
    }

    void sendCommand_data()
    {
        // An empty cep means that no search is made and the boxes hold the spaces of an error. The
        // windows are the class names the port will find, the memo is the text to be handed over,
        // and the last column the sends expected, in order.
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
        // The memo is filled although there is nobody to send it to, and the window still closes
        // without an error.
        QTest::newRow("no target") << "01310100" << QStringList{} << paulista << QStringList{};
        // Five lines of one space each: the text is sent as the boxes stand, without a look at
        // whether a search was made.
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
        testsupport::RecordingPort& port = *recording;
        for (const QString& cls : windows)
            port.windows.insert(cls.toStdU16String());
        port.text = memo.toStdU16String();
        w.setHandOffPort(std::move(recording));
        if (cep.isEmpty()) {
            w.AtualizaCopia(); // no rows: a space in each box
        } else {
            typeUf(w, QStringLiteral("SP"));
            typeIn(w, w.EditCep, cep);
        }
        w.SpeedButton1->click(); // hidden, yet its command works
        // The memo gives its lines back with a bare line feed, while the text handed over has CR
        // LF, so the ends are turned before the two are compared.
        QCOMPARE(w.Memo1->toPlainText().replace('\n', QStringLiteral("\r\n")), memo);
        QStringList sends;
        // The port writes down other calls as well; those that begin with "send " are the ones
        // compared.
        for (const std::string& call : port.calls)
            if (call.rfind("send ", 0) == 0) sends << QString::fromStdString(call);
        QCOMPARE(sends, sent);
        // Whatever atoms the port has counted as live have to be released by the end of the
        // command, also when there was no target.
        QVERIFY(port.liveAtoms.empty());
        QVERIFY(!w.isVisible()); // the window closes afterwards
        QCOMPARE(m_errors.size(), 0u);
    }

    void sendCommandWithoutDisplay()
    {
        // Uses the window's own port, not the recording one, with a display that cannot be
        // reached. The command has to end as usual, with the window closed and no error.
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4242"); // no X server there
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        w.SpeedButton1->click();
        // Put back before the checks, as a failed one returns at once and would leave the variable
        // wrong for later tests. isNull() tells a variable that was not set from one that was
        // empty.
        if (saved.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", saved);
        QVERIFY(!w.isVisible());
        QCOMPARE(m_errors.size(), 0u);
    }

    void vendorLink()
    {
        UrlRecorder browser;
        // From here on http addresses opened through QDesktopServices go to the recorder, so no
        // browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeUf(w, QStringLiteral("SP"));
        typeIn(w, w.EditCep, QStringLiteral("0131"));
        // Moves to the second row, so that the checks at the end can tell a grid that kept its
        // place from one that went back to the first row.
        QTest::keyClick(w.DBGridCep, Qt::Key_Down);
        const QStringList boxes = copyBoxes(w);

        // The link is drawn in the system highlight colour.
        const QImage drawn = w.LinkLabel1->grab().toImage();
        int highlighted = 0;
        // Counts exact matches only. The smoothed edges of the letters blend with the background
        // and do not count, hence a low threshold and not an expected number.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                highlighted += drawn.pixelColor(x, y) == w.palette().color(QPalette::Highlight);
        QVERIFY2(highlighted > 50, qPrintable(QString::number(highlighted)));

        QTest::mouseClick(w.LinkLabel1, Qt::LeftButton, {}, QPoint(10, 10));
        // Taken off before the checks, since the recorder lives no longer than this function and a
        // failed check leaves it early.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid"))});
        QVERIFY(w.windowState() & Qt::WindowMinimized);

        // Opening the link minimised the window. Brought back, it has to show the same digits,
        // rows, current row and copy boxes as before.
        w.showNormal();
        QVERIFY(!(w.windowState() & Qt::WindowMinimized));
        QCOMPARE(w.EditCep->maskedText(), QStringLiteral("0131 -   "));
        QCOMPARE(w.DSCEP->rowCount(), 3);
        QCOMPARE(w.DBGridCep->currentIndex().row(), 1);
        QCOMPARE(copyBoxes(w), boxes);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The link is the last Tab stop: it shows that it has the focus, and Enter or Space opens it.
    void vendorLinkFromTheKeyboard_data()
    {
        // The key is kept as an int, a type the data table knows, and turned back into a Qt::Key
        // when it is pressed.
        QTest::addColumn<int>("key");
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
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Taken while the focus is elsewhere, to be compared with the link as drawn once it has
        // the focus.
        const QImage unfocused = w.LinkLabel1->grab().toImage();
        // The stop just before the link in the order tabOrder() checks, so a single Tab has to
        // reach it.
        w.UfCop->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.UfCop, Qt::Key_Tab);
        QTRY_VERIFY(w.LinkLabel1->hasFocus());
        QVERIFY(w.LinkLabel1->grab().toImage() != unfocused);
        QTest::keyClick(w.LinkLabel1, Qt::Key(key));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid"))});
        QCOMPARE(m_errors.size(), 0u);
    }

private:
    static constexpr int kMgRows = 40;
    // Made in initTestCase() and kept for all the tests, since m_sample is a file built through
    // it.
    std::unique_ptr<testsupport::TestDatabase> m_db;
    QString m_sample;
    // Title and text of each message, oldest first. Filled by the function given to setErrorBox(),
    // emptied by init().
    std::vector<ShownError> m_errors;
};

// Makes a QApplication, which the widgets need, and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
