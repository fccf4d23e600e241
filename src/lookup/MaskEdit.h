#pragma once

#include <QLineEdit>

namespace lookup {

// The focus comes from the keyboard (Tab, Shift+Tab, Enter, Esc) or the program moves it: a box
// entered that way has its whole text selected, so that typing replaces it. A click places the
// cursor where it was made, and a window or popup that gives the focus back leaves the box as it
// was.
bool selectsAllOnFocus(Qt::FocusReason reason);

// A line edit with an input mask whose text keeps the mask's literals and gives unfilled
// positions as blanks ("     -   " for an empty "00000-000" mask), where QLineEdit::text() drops
// the unfilled positions.
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    QString maskedText() const;

protected:
    // Entered from the keyboard, the whole text is selected: QLineEdit puts the cursor on the
    // first unfilled position of a mask instead, and new digits would keep the old tail.
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace lookup
