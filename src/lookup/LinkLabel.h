#pragma once

#include <QLabel>

namespace lookup {

// A label that is a link as a whole: a click on it, or Enter or Space while it has the focus,
// activates it, and it shows the focus with the style's dotted focus frame.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lookup
