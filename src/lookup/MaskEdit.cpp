#include "lookup/MaskEdit.h"

#include <QFocusEvent>

namespace lookup {

bool selectsAllOnFocus(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (selectsAllOnFocus(event->reason())) selectAll();
}

QString MaskEdit::maskedText() const
{
    if (inputMask().isEmpty()) return text();
    // The blank character is shown in unfilled positions; only digits can be typed, so every
    // blank character on screen is an unfilled position.
    const QString blankPart = inputMask().section(QLatin1Char(';'), 1, 1);
    const QChar blank = blankPart.isEmpty() ? QLatin1Char(' ') : blankPart.at(0);
    QString shown = displayText();
    shown.replace(blank, QLatin1Char(' '));
    return shown;
}

} // namespace lookup
