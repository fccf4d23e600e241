/*
 * Decodes argv by the locale and leaves the console alone.
 */
#include "Utf8Console.h"

#include <QString>

namespace dbbuild {

void useUtf8Console() {}

QStringList commandArguments(int argc, char** argv)
{
    QStringList arguments;
    // From 0, so argv[0] stays first.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace dbbuild
