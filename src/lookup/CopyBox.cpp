#include "lookup/CopyBox.h"

#include "addressdb/rows/HouseNumbers.h"

#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace lookup {

void CopyBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu opening, or another program taking the focus for a while, is not leaving the box.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
    showUnedited();
}

void CopyBox::showUnedited()
{
    // Left as it was placed last: placed again, it would be painted again.
    if (m_placed && !hasFocus() && cursorPosition() == m_placedAt && width() == m_placedWidth &&
        text() == m_placedText)
        return;
    place();
    m_placed = !hasFocus();
    m_placedAt = cursorPosition();
    m_placedWidth = width();
    m_placedText = text();
}

void CopyBox::place()
{
    if (cursorPosition() != 0) setCursorPosition(0);
    if (!m_showsStretch || hasFocus()) return;
    const QString shown = text();
    const QByteArray utf8 = shown.toUtf8();
    const std::size_t end =
        addressdb::nameEnd(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (end == static_cast<std::size_t>(utf8.size()) || fits(shown)) return;
    // Its end in view, then its stretch's start, where the stretch alone is longer than the box.
    const auto stretch = QString::fromUtf8(utf8.constData(), static_cast<qsizetype>(end)).size() + 1;
    setCursorPosition(static_cast<int>(shown.size()));
    setCursorPosition(static_cast<int>(stretch));
}

bool CopyBox::fits(const QString& shown) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    constexpr int kMargins = 2 * 2; // the line edit's own, on either side of its text
    return fontMetrics().horizontalAdvance(shown) <= area.width() - kMargins;
}

} // namespace lookup
