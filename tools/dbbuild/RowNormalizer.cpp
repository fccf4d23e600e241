#include "dbbuild/RowNormalizer.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/TextRules.h"

#include <QCoreApplication>

namespace dbbuild {

namespace {

bool isUf(const std::string& text)
{
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

} // namespace

bool RowNormalizer::apply(AddressRow& row, const Place& place)
{
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!row.fields[c]) continue;
        // A UF is a code, not text: always upper case.
        std::string text = normalizeText(*row.fields[c], !m_keepCase || c == kUf);
        row.fields[c] = std::move(text);
    }

    if (auto& cep = row.fields[kCep]) {
        switch (cepDigits(*cep, m_digits)) {
        case CepForm::Digits:
            *cep = m_digits;
            break;
        case CepForm::LeadingZeroRestored:
            *cep = m_digits;
            m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb", "CEP of seven digits, its leading zero put back"),
                          place);
            break;
        case CepForm::Invalid:
            m_report.skipped(QT_TRANSLATE_NOOP("ceptarn-mkdb", "CEP is not eight digits"), place);
            return false;
        }
    }
    if (!row.fields[kUf] || !isUf(*row.fields[kUf])) {
        m_report.skipped(QT_TRANSLATE_NOOP("ceptarn-mkdb", "UF is not two letters"), place);
        return false;
    }

    bool replaced = false;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!row.fields[c]) continue;
        std::string& text = *row.fields[c];
        if (m_charset != Charset::Utf8) replaced |= replaceOutsideWindows1252(text);
        const std::size_t length = m_charset == Charset::Utf8 ? addressdb::codePointCount(text) * 4
                                                              : addressdb::codePointCount(text);
        if (length > kMaxColumnBytes)
            throw InputError(
                placeText(place) + ": " +
                QCoreApplication::translate(
                    "ceptarn-mkdb", "%1 is %2 characters long, more than a Firebird column holds (%3)")
                    .arg(QLatin1String(kColumnNames[c]))
                    .arg(addressdb::codePointCount(text))
                    .arg(m_charset == Charset::Utf8 ? kMaxColumnBytes / 4 : kMaxColumnBytes)
                    .toStdString());
    }
    if (replaced)
        m_report.kept(QT_TRANSLATE_NOOP(
                          "ceptarn-mkdb",
                          "a character Windows-1252 cannot hold, stored as \"?\" (--charset UTF8 keeps it)"),
                      place);
    return true;
}

} // namespace dbbuild
