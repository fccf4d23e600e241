#include "lookup/CopyBox.h"

#include <QFocusEvent>

namespace lookup {

void CopyBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu opening, or another program taking the focus for a while, is not leaving the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    setCursorPosition(0);
}

} // namespace lookup
