#pragma once

namespace dbbuild {

// ceptarn-mkdb writes UTF-8 (its texts, in Portuguese with their accents, and the file names). A
// Windows console shows the bytes in its own code page unless told they are UTF-8: this tells it,
// until the program ends. Elsewhere terminals take UTF-8 already, and this does nothing.
void useUtf8Console();

} // namespace dbbuild
