#pragma once

// The lookup window's colours and fonts, shared by its layout and its focus handlers.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace lookup {

inline const QColor kNavy(0, 0, 128);
inline const QColor kFieldGrey(243, 243, 243);
inline const QColor kFocusYellow(255, 255, 140);
inline const QColor kPanelGrey(209, 209, 209);
inline constexpr int kTypedMax = 80;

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
