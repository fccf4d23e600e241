// Writes the program's icon as PNG at the sizes desktops ask for:
//   make_icons FOLDER SIZE...   (FOLDER/SIZE.png for each)

#include "lookup/AppIcon.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons FOLDER SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(size);
        if (size < 1 || !lookup::drawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
