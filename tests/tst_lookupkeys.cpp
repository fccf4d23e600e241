// The lookup window from the keyboard and the mouse: the Tab order, key sequences, the cursor
// placed by a click, the copy boxes following the grid, the grid's copy keys, the yellow of the
// box with the focus.

#include "addressdb/rows/FilteredRows.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "support/LookupTest.h"
#include "support/RecordingPort.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QClipboard>
#include <QtTest>

using testsupport::copyBoxes;
using testsupport::currentRow;
using testsupport::focusedControl;
using testsupport::isYellow;
using testsupport::kCountPlace;
using testsupport::press;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

class TestLookupKeys : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    void init() { m_errors.clear(); }

    void tabOrder()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.UFTarn->hasFocus()); // the first control in tab order
        QStringList visited;
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            visited << (f && f->parentWidget() == w.UFTarn ? w.UFTarn->objectName()
                        : f                                ? f->objectName()
                                                           : QString());
        }
        QCOMPARE(visited, (QStringList{"EditCep", "EditLogradouro", "DBGridCep", "LougCop", "CepCop",
                                       "BaiCop", "CidCop", "UfCop", "LinkLabel1", "UFTarn"}));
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
        // The copy boxes not being edited show the start of their text; the street's, its stretch
        // when it is too long for the box.
        for (QLineEdit* box : {w.CepCop, w.LougCop, w.BaiCop, w.CidCop, w.UfCop})
            if (!box->hasFocus())
                QVERIFY2(box->cursorPosition() == 0 ||
                             (box == w.LougCop && box->cursorPosition() == box->text().indexOf(" - ") + 1),
                         qPrintable(box->objectName()));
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
        for (QLineEdit* box :
             std::initializer_list<QLineEdit*>{w.EditCep, w.UFTarn->lineEdit(), w.EditLogradouro}) {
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
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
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
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("TRAV")));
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

    // The street's copy box, not being edited, shows a street's stretch when the whole does not
    // fit, and its start when it does; the grid's street cell has the whole as its tooltip.
    void streetBoxShowsTheStretch()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        press(w, {"SP", "Enter", "01310100"});
        const QString paulista = QStringLiteral("AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR");
        QCOMPARE(w.LougCop->text(), paulista);
        QVERIFY(w.LougCop->fontMetrics().horizontalAdvance(paulista) > w.LougCop->width());
        const int stretch = static_cast<int>(paulista.indexOf(QStringLiteral("- DE")));
        QCOMPARE(w.LougCop->cursorPosition(), stretch);
        QVERIFY(w.LougCop->rect().contains(w.LougCop->inputMethodQuery(Qt::ImCursorRectangle).toRect()));
        QCOMPARE(w.DSCEP->index(0, 1).data(Qt::ToolTipRole).toString(), paulista);
        QVERIFY(!w.DSCEP->index(0, 2).data(Qt::ToolTipRole).isValid());

        // Entered, it is the user's as before (Tab selects it all); left, the stretch again.
        w.LougCop->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.LougCop->hasFocus());
        w.LougCop->selectAll();
        w.CepCop->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!w.LougCop->hasFocus());
        QCOMPARE(w.LougCop->cursorPosition(), stretch);

        // A street that fits shows from its start.
        QVERIFY(typeIn(w, w.EditLogradouro, QStringLiteral("TRAV")));
        QCOMPARE(w.LougCop->text(), QStringLiteral("TRAVESSA 100% SANT'ANA"));
        QCOMPARE(w.LougCop->cursorPosition(), 0);
        QCOMPARE(m_errors.size(), 0u);
    }

    // The boxes show the database's text as stored; the upper case rule is for typing only.
    void copyBoxesShowTheStoredText()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        typeUf(w, QStringLiteral("SP"));
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0201")));
        QCOMPARE(copyBoxes(w), (QStringList{"02010-000", "rua minúscula", "SANTANA", "SÃO PAULO", "SP"}));
        // And so does the hand-off.
        auto recording = std::make_unique<testsupport::RecordingPort>();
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
        if (!cep.isEmpty()) QVERIFY(typeIn(w, w.EditCep, cep));
        if (!street.isEmpty()) QVERIFY(typeIn(w, w.EditLogradouro, street));
        w.DBGridCep->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(w.DBGridCep, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), cepCopied);
        QTest::keyClick(w.DBGridCep, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), addressCopied);
        QCOMPARE(w.DBGridCep->currentIndex().row(), 0); // nothing else moved
    }

    // The UF box is yellow while it has the focus, also when the first thing done is opening its list.
    void ufBoxYellowAfterItsListWithTheMouse()
    {
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.UFTarn, Qt::LeftButton, {},
                          QPoint(w.UFTarn->width() - 5, w.UFTarn->height() / 2));
        QTRY_VERIFY(w.UFTarn->view()->isVisible());
        QVERIFY(isYellow(w.UFTarn->lineEdit()));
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
};

QTEST_MAIN(TestLookupKeys)
#include "tst_lookupkeys.moc"
