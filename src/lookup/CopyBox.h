#pragma once

#include <QLineEdit>

namespace lookup {

// A copy box: filled by the program from the current row, and the user's to select, copy or type
// in. Whenever it is not being edited it shows the start of its text, however it was left (entered
// with Tab it selects its text, which scrolls a long one to its end).
class CopyBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CopyBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace lookup
