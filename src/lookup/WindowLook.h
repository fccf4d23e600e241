#pragma once

// The lookup window's colours, fonts and grid, shared by its layout, its focus handlers and the
// benchmarks that paint its grid.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace lookup {

inline const QColor kNavy(0, 0, 128);
inline const QColor kFieldGrey(243, 243, 243);
inline const QColor kFocusYellow(255, 255, 140);
inline const QColor kPanelGrey(209, 209, 209);
inline constexpr int kTypedMax = 80;

// The grid's place on the panel, shared with a strip at its foot for the count of rows found, so
// that the count never covers a row.
inline constexpr QRect kGridPlace(9, 85, 785, 188);
inline constexpr int kCountStrip = 18;
inline constexpr QSize kGridSize(kGridPlace.width(), kGridPlace.height() - kCountStrip);
// CEP and UF as wide as their eight and two characters and their titles need.
inline constexpr int kGridColumnWidths[] = {70, 231, 175, 253, 30};

inline QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

inline void setColors(QWidget* w, const QColor& text, const QColor& background,
                      QPalette::ColorRole backgroundRole)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(backgroundRole, background);
    w->setPalette(p);
}

inline void setBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// Labels size themselves to their caption: wider where the font needs it, never narrower.
inline void fitWidth(QLabel* label)
{
    const int needed = label->sizeHint().width();
    if (needed > label->width()) label->resize(needed, label->height());
}

} // namespace lookup
