#include "CepText.h"

namespace lookup {

namespace {
void removeFirst(QString& text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    if (at >= 0) text.remove(at, 1);
}
} // namespace

QString cepSearchText(QString maskText)
{
    removeFirst(maskText, QLatin1Char('.'));
    removeFirst(maskText, QLatin1Char('-'));
    for (int i = 0; i < 8; ++i)
        removeFirst(maskText, QLatin1Char(' '));
    return maskText;
}

QString formatCep(const QString& cep)
{
    return cep.left(5) + QLatin1Char('-') + cep.mid(5, 3);
}

} // namespace lookup
