#include "lookup/CepText.h"

#include <QStringList>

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
    // Eight passes match the eight digit positions of a CEP, so an empty box gives an empty
    // string; surplus passes change nothing.
    for (int i = 0; i < 8; ++i)
        removeFirst(maskText, QLatin1Char(' '));
    return maskText;
}

QString formatCep(const QString& cep)
{
    return cep.left(5) + QLatin1Char('-') + cep.mid(5, 3);
}

QString addressLine(const QString& street, const QString& district, const QString& city, const QString& uf,
                    const QString& cep)
{
    QStringList parts;
    for (const QString& part : {street, district})
        if (!part.isEmpty()) parts << part;
    // With one of the two empty, the concatenation below yields just the other, without a dash.
    if (!city.isEmpty() && !uf.isEmpty())
        parts << city + QStringLiteral(" - ") + uf;
    else if (!city.isEmpty() || !uf.isEmpty())
        parts << city + uf;
    if (!cep.isEmpty()) parts << formatCep(cep);
    return parts.join(QStringLiteral(", "));
}

} // namespace lookup
