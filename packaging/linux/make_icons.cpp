// Writes the program's icon at the sizes desktops ask for:
//   make_icons FOLDER SIZE...          FOLDER/SIZE.png for each
//   make_icons --ico FILE.ico SIZE...  one Windows icon holding each size (PNG images, as Windows
//                                      takes them since Vista), for the executables' resources

#include "lookup/AppIcon.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ICONDIR, then one ICONDIRENTRY per image, then the images.
bool writeIco(const QString& file, const std::vector<int>& sizes)
{
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        // The upper bound comes from the directory entry, which has one byte per side. A refused
        // size returns here, before the output file is opened, so an existing icon stays as it
        // was.
        if (size < 1 || size > 256 || !buffer.open(QIODevice::WriteOnly) ||
            !lookup::drawAppIcon(size).save(&buffer, "PNG"))
            return false;
        images.push_back(png);
    }
    QByteArray out;
    // Appends the value's bytes as they lie in memory, so callers pass it through qToLittleEndian
    // first, the byte order the format requires.
    const auto put16 = [&out](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto put32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put16(qToLittleEndian<quint16>(0));
    put16(qToLittleEndian<quint16>(1));
    put16(qToLittleEndian<quint16>(static_cast<quint16>(images.size())));
    // Image data starts after the 6-byte header and one 16-byte entry per image: with three
    // images, at 6 + 48 = 54.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const char side = static_cast<char>(sizes[i] == 256 ? 0 : sizes[i]); // 0 stands for 256
        out.append(side).append(side).append('\0').append('\0');
        put16(qToLittleEndian<quint16>(1));
        put16(qToLittleEndian<quint16>(32));
        put32(qToLittleEndian<quint32>(static_cast<quint32>(images[i].size())));
        put32(qToLittleEndian<quint32>(offset));
        // If the first of three images takes 100 bytes, the second starts at 54 + 100 = 154.
        offset += static_cast<quint32>(images[i].size());
    }
    // Must follow the order of the entries, since their offsets were summed in that order.
    for (const QByteArray& png : images)
        out.append(png);
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
}

} // namespace

// Exits with 2 for too few arguments, 1 at the first icon that fails and 0 when all are written.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons FOLDER SIZE...\n       make_icons --ico FILE.ico SIZE...\n");
        return 2;
    }
    if (QByteArray(argv[1]) == "--ico") {
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
        // The count is tested first, so a call without sizes never writes an icon file with no
        // images.
        if (argc < 4 || !writeIco(QString::fromLocal8Bit(argv[2]), sizes)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString file = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/%1.png").arg(size);
        // atoi gives 0 for text that is not a number, which is refused here; PNGs written earlier
        // in the loop remain.
        if (size < 1 || !lookup::drawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
