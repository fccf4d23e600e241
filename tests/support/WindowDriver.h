#pragma once

// Driving the lookup window in tests as a user does, and recording its error boxes.

#include "lookup/AddressGridModel.h"
#include "lookup/CepTarnUni.h"
#include "lookup/ErrorBox.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <vector>

namespace testsupport {

struct ShownError {
    QString title;
    QString text;
};

// Puts a recorder in place of the error box for the life of the object.
class ErrorRecorder {
public:
    ErrorRecorder()
    {
        lookup::setErrorBox([this](QWidget*, const QString& title, const QString& text) {
            errors.push_back({title, text});
        });
    }
    ~ErrorRecorder() { lookup::setErrorBox({}); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<ShownError> errors;
};

inline addressdb::AppSettings settingsFor(const QString& database)
{
    addressdb::AppSettings s;
    s.connection = embeddedParams(database);
    s.webAddress = QStringLiteral("example.invalid");
    return s;
}

// Replaces the UF box's text by typing (an empty text deletes it).
inline void typeUf(TCepTarnFor& w, const QString& text)
{
    QLineEdit* box = w.UFTarn->lineEdit();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// Waits, as a user does, until a search that waits for the rows of its UF has them.
[[nodiscard]] inline bool settle(TCepTarnFor& w, int timeoutMs = 60000)
{
    return QTest::qWaitFor([&] { return !w.isWaitingForRows(); }, timeoutMs);
}

// Types `text` into a box of the window, then waits for the search it starts: false if it did not
// end.
[[nodiscard]] inline bool typeIn(TCepTarnFor& w, QWidget* box, const QString& text)
{
    QTest::keyClicks(box, text);
    return settle(w);
}

inline QStringList gridColumn(TCepTarnFor& w, int column)
{
    QStringList values;
    for (int row = 0; row < w.DSCEP->rowCount(); ++row)
        values << w.DSCEP->index(row, column).data().toString();
    return values;
}

inline QStringList copyBoxes(TCepTarnFor& w)
{
    return {w.CepCop->text(), w.LougCop->text(), w.BaiCop->text(), w.CidCop->text(), w.UfCop->text()};
}

} // namespace testsupport
