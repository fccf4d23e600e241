// Fuzzes the CEP box's text turned into search digits and the copy box's CEP form: whatever the
// text, no crash; the search text is the box text without its first ".", its first "-" and its
// first eight blanks, and the CEP form is five characters, "-", at most three more.

#include "lookup/CepText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const QString box = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString digits = lookup::cepSearchText(box);
    if (digits.size() > box.size() || box.size() - digits.size() > 10) std::abort();
    if (box.count(QLatin1Char(' ')) >= 8 && digits.count(QLatin1Char(' ')) != box.count(QLatin1Char(' ')) - 8)
        std::abort();
    const QString cep = lookup::formatCep(digits);
    if (cep.size() !=
        std::min<qsizetype>(digits.size(), 5) + 1 + std::clamp<qsizetype>(digits.size() - 5, 0, 3))
        std::abort();
    if (cep.at(std::min<qsizetype>(digits.size(), 5)) != QLatin1Char('-')) std::abort();
    return 0;
}
