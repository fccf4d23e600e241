#pragma once

#include <QStringList>

namespace dbbuild {

// ceptarn-mkdb writes UTF-8 (its texts, in Portuguese with their accents, and the file names). A
// Windows console shows the bytes in its own code page unless told they are UTF-8: this tells it,
// until the program ends. Elsewhere terminals take UTF-8 already, and this does nothing.
void useUtf8Console();

// The command line as the user typed it: on Windows from its UTF-16 form (the ANSI `argv` loses
// what the code page lacks, an accented folder among them), elsewhere `argv` in the locale's
// encoding.
QStringList commandArguments(int argc, char** argv);

} // namespace dbbuild
