#pragma once

#include <QLineEdit>

namespace lookup {

// A line edit with an input mask whose text keeps the mask's literals and gives unfilled
// positions as blanks ("     -   " for an empty "00000-000" mask), where QLineEdit::text() drops
// the unfilled positions.
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    QString maskedText() const;
};

} // namespace lookup
