#pragma once

#include <QImage>

namespace lookup {

// The program's icon at `size` x `size` pixels: a magnifier over a navy tile, drawn for each
// size. packaging/linux holds the same drawing as SVG.
QImage drawAppIcon(int size);

} // namespace lookup
