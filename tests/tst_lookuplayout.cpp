// The lookup window's look: what it shows at the start, where each control lives and what the
// captions say, that the places hold together, and the grid's look.

#include "addressdb/rows/FilteredRows.h"
#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "lookup/LinkLabel.h"
#include "lookup/MaskEdit.h"
#include "support/LookupTest.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QAbstractItemView>
#include <QtTest>

using testsupport::gridColumn;
using testsupport::settingsFor;
using testsupport::typeIn;
using testsupport::typeUf;

// The tests look at a window from different sides: its state before any input, the parent and
// caption of each control, how the places relate to each other, and the grid's fonts, widths and
// colours. Most places are checked by relation (inside the panel, no overlap, caption above its
// box), so a control may move without a change here as long as those relations hold. Each test
// builds its own window from m_sample.
class TestLookupLayout : public testsupport::LookupTest {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startSample(); }
    // Errors are collected in a member that outlives each test, so it is emptied before every
    // function and data row.
    void init() { m_errors.clear(); }

    // Covers the state before any input: the query is closed, the grid has no rows and the boxes
    // are empty.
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
        // The positions fit an order by the states' full names, not by their codes: Amapá (AP)
        // precedes Amazonas (AM), which puts AM at 3 where code order would give 2, and São Paulo
        // at 24, ahead of Sergipe (SE).
        QCOMPARE(w.UFTarn->itemText(3), QStringLiteral("AM"));
        QCOMPARE(w.UFTarn->itemText(24), QStringLiteral("SP"));
        // The list is filled but nothing is chosen in it until the user picks or types a state.
        QCOMPARE(w.UFTarn->currentText(), QString());
        QCOMPARE(w.EditCep->maskedText(), QStringLiteral("     -   "));
        // isHidden() is about the control itself, whether or not its parents are on screen.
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
        // The width is 1000 less 3 on each side, 994; the height is 600 less 44 above and 3 below,
        // 553.
        QCOMPARE(w.TelaCep->geometry(), QRect(3, 44, 994, 553));
        QCOMPARE(w.EditCep->geometry(), cepBox);
        // The grid keeps its size although the panel around it has grown.
        QCOMPARE(w.DBGridCep->geometry(), QRect(9, 85, 785, 170));
    }

    // Where each control lives and what the fixed captions say; the places themselves are checked
    // for what goes wrong with them (below), not copied from the layout.
    void layout_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        // The row's name is also the control's object name, which layout() reads back to find it.
        // Captions are read as UTF-8 because of letters like the ç in "Endereço"; one left empty
        // is not checked.
        auto row = [](const char* name, const char* parent, const char* caption = "") {
            QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromUtf8(caption);
        };
        row("Panel1", "CepTarnFor");
        row("Label9", "Panel1", "O melhor sistema para representante comercial clique :");
        // No caption is given here because the label's text is markup, which windowAtStart()
        // compares.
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
    // Runs once per control named in layout_data().
    void layout()
    {
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        TCepTarnFor w(settingsFor(m_sample));
        w.show();
        // findChild() searches the whole tree below the window, so finding the control says
        // nothing about its panel; the parent is compared separately.
        auto* control = w.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        // Read as a property, so labels and buttons can be treated alike without casting to their
        // types.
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
        // Otherwise the visibility filter below would leave this label out of the checks.
        count->show(); // as once there are rows
        for (QWidget* panel : {w.Panel1, w.TelaCep}) {
            // Direct children only, so that all the rectangles compared are in the panel's own
            // coordinates. Hidden controls such as SpeedButton1 and Memo1 are left out, as they
            // cannot cover anything.
            QList<QWidget*> shown;
            for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisible()) shown << child;
            for (QWidget* a : shown) {
                const QString name = a->objectName();
                QVERIFY2(panel->rect().contains(a->geometry()), qPrintable(name));
                // The size hint is the width the text needs in the current font; a narrower label
                // would cut it.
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
            // bottom() is the last pixel row inside the label, so a caption directly against its
            // box still passes: at y 10 and 13 high its bottom is 22, and a box at 23 is below it.
            QVERIFY2(label->geometry().bottom() < box->geometry().top(), qPrintable(label->objectName()));
            // Up to 3 pixels of offset still count as the same left edge.
            QVERIFY2(std::abs(label->x() - box->x()) <= 3, qPrintable(label->objectName()));
        }
    }

    // Checks the grid's fixed look first, without rows, and then loads some for the click on a
    // title.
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
        // Only the three wide columns are pinned, 231 + 175 + 253 = 659 pixels; the CEP and UF
        // columns are free to change.
        QCOMPARE(grid->columnWidth(1), 231);
        QCOMPARE(grid->columnWidth(2), 175);
        QCOMPARE(grid->columnWidth(3), 253);
        QVERIFY(grid->verticalHeader()->isHidden());
        QVERIFY(!grid->showGrid()); // vertical lines are drawn per cell, no row lines
        QVERIFY(!grid->isSortingEnabled());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(Qt::white));
        // The cells, the grid widget and the header each have a font size of their own, so
        // changing one must not carry over to the others.
        QCOMPARE(grid->cellFont().pixelSize(), 13);
        QCOMPARE(grid->font().pixelSize(), 16);
        QCOMPARE(grid->horizontalHeader()->font().pixelSize(), 15);
        // The selected row must look the same when another window is the active one.
        QCOMPARE(grid->palette().color(QPalette::Inactive, QPalette::Highlight),
                 grid->palette().color(QPalette::Active, QPalette::Highlight));

        // A title click sorts nothing.
        typeUf(w, QStringLiteral("SP"));
        // Rows have to be loaded before the click, since an empty grid would look the same sorted
        // or not.
        QVERIFY(typeIn(w, w.EditCep, QStringLiteral("0")));
        const QStringList before = gridColumn(w, 0);
        QHeaderView* header = grid->horizontalHeader();
        // Mouse events go to the header's viewport, and the section's position is in its
        // coordinates. Ten pixels in from the left edge lands on the title itself, away from the
        // border where a drag resizes columns.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCOMPARE(gridColumn(w, 0), before);
    }
};

// Supplies main() and the QApplication that the windows need before they can be built.
QTEST_MAIN(TestLookupLayout)
#include "tst_lookuplayout.moc"
