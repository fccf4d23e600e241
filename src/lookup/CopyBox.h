#pragma once

#include <QLineEdit>

namespace lookup {

// A copy box: filled by the program from the current row, and the user's to select, copy or type
// in. Whenever it is not being edited it shows the start of its text, however it was left (entered
// with Tab it selects its text, which scrolls a long one to its end); a box of streets set to show
// their stretch shows, where the whole does not fit, what follows the name (" - DE 1512 A 2132 -
// LADO PAR", ", 1374"), which tells the street's CEPs apart.
class CopyBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CopyBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

    void setShowsStretch(bool on) { m_showsStretch = on; }
    // Places the text as it shows when not being edited.
    void showUnedited();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void place();
    bool fits(const QString& text) const;

    bool m_showsStretch = false;
    // How it was last placed while not being edited.
    bool m_placed = false;
    int m_placedAt = 0, m_placedWidth = 0;
    QString m_placedText;
};

} // namespace lookup
