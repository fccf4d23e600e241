#include "lookup/AppIcon.h"

#include <QPainter>

namespace lookup {

QImage drawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised; without this the corners outside the tile would
    // show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0); // drawn on a 32 x 32 grid
    painter.setBrush(QColor(0, 0, 128));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(QPen(QColor(255, 255, 140), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(6, 6, 14, 14));
    // Starts on the ring's edge: centre 13, radius 7, so 13 + 7 × 0.707 ≈ 18.
    painter.drawLine(QPointF(18, 18), QPointF(26, 26));
    return image;
}

} // namespace lookup
