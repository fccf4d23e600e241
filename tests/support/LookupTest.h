#pragma once

// What the lookup window's test programs share: the sample database (with enough rows of MG for
// the grid to scroll by pages), the error boxes recorded, keys pressed as a user presses them, and
// what the window shows of its controls (whose classes come with it).

#include "lookup/AddressGrid.h"
#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/CepText.h"
#include "lookup/ErrorBox.h"
#include "lookup/MaskEdit.h"
#include "support/TestDatabase.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace testsupport {

// Presses the named keys, and types any other text, into whatever control has the focus; waits for
// the rows of a search after each, as a user would.
inline void press(TCepTarnFor& w, const QStringList& keys)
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

inline QString focusedControl()
{
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

// The count's strip: the bottom of the grid's place in the client panel, the grid above it.
inline const QRect kCountPlace(9, 255, 785, 18);

// The fields of the grid's current row, as the copy boxes show them.
inline QStringList currentRow(TCepTarnFor& w)
{
    QStringList fields;
    const int row = w.DBGridCep->currentIndex().row();
    for (int column = 0; column < w.DSCEP->columnCount(); ++column)
        fields << w.DSCEP->index(row, column).data().toString();
    fields[0] = lookup::formatCep(fields[0]);
    return fields;
}

inline bool isYellow(QWidget* w)
{
    return w->palette().color(QPalette::Base) == QColor(255, 255, 140);
}

// The fixture of a lookup window's test program: startSample() in its initTestCase, m_errors
// cleared in its init.
class LookupTest : public QObject {
protected:
    static constexpr int kMgRows = 40;

    void startSample()
    {
        QCoreApplication::setApplicationName(QStringLiteral("CepTarnCon"));
        lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
            m_errors.push_back({title, text});
        });
        m_db = std::make_unique<TestDatabase>();
        std::vector<Row> rows = sampleRows();
        for (int i = 0; i < kMgRows; ++i)
            rows.push_back({QStringLiteral("301100%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                            QStringLiteral("RUA %1").arg(i).toStdString(), "CENTRO", "BELO HORIZONTE", "MG"});
        m_sample = m_db->build(rows);
    }

    std::unique_ptr<TestDatabase> m_db;
    QString m_sample;
    std::vector<ShownError> m_errors;
};

} // namespace testsupport
