/*
 * Brings a row in place into the form it is stored in, or refuses it. apply looks for control
 * characters in the raw text first, then normalizes each field, checks CEP and UF, looks for a
 * repeated CEP, and last fits the text to the character set and column size. The CEPs seen are
 * kept from row to row, so repeats are found only among rows given to the same object.
 */
#include "dbbuild/RowNormalizer.h"

#include "addressdb/rows/TextCodec.h"
#include "dbbuild/TextRules.h"

#include <QCoreApplication>

namespace dbbuild {

namespace {

// Checks the form only: any two ASCII capitals pass, whether or not such a state exists.
bool isUf(const std::string& text)
{
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

} // namespace

// Must run before normalizeText changes the fields. The flags cover the whole row, so each of the
// two notes is made at most once a row, however many such bytes it has.
void RowNormalizer::countControls(const AddressRow& row, const Place& place)
{
    bool nul = false, control = false;
    for (const auto& field : row.fields) {
        if (!field) continue;
        // A tab is a blank as any other; C0 and C1 controls (U+0080 to U+009F: C2 80 to C2 9F in
        // UTF-8) and DEL are no text.
        const auto* p = reinterpret_cast<const unsigned char*>(field->data());
        const auto* end = p + field->size();
        for (; p < end; ++p) {
            const unsigned char c = *p;
            // Passes ordinary bytes quickly. C2 is let through because it may start a C1 control;
            // the byte after it decides, and is read only when there is one. "é" (C3 A9) is passed
            // over, and C2 A0 reaches the test but is not counted.
            if (c >= 0x20 && c != 0x7F && c != 0xC2) continue;
            nul |= c == 0;
            control |= (c < 0x20 && c != 0 && c != '\t') || c == 0x7F ||
                       (c == 0xC2 && p + 1 < end && p[1] >= 0x80 && p[1] < 0xA0);
        }
    }
    if (nul) m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb", "a NUL byte in its text, read as a blank"), place);
    if (control)
        m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb", "a control character in its text, read as a blank"), place);
}

// Marks the CEP as well as testing it, so call it once a row. It needs exactly eight digits: the
// largest, 99999999, falls in the last of the 1,562,500 words (12.5 MB, allocated at the first
// CEP). For example, 01310100 is bit 20 of word 20470.
bool RowNormalizer::seenBefore(const std::string& cep)
{
    if (m_ceps.empty()) m_ceps.resize(100'000'000 / 64);
    const auto n = static_cast<std::size_t>(std::stoul(cep));
    uint64_t& word = m_ceps[n / 64];
    const uint64_t bit = uint64_t(1) << (n % 64);
    const bool seen = (word & bit) != 0;
    word |= bit;
    return seen;
}

bool RowNormalizer::apply(AddressRow& row, const Place& place)
{
    countControls(row, place);
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!row.fields[c]) continue;
        // A UF is a code, not text: always upper case.
        std::string text = normalizeText(*row.fields[c], !m_keepCase || c == kUf);
        row.fields[c] = std::move(text);
    }

    // A row without a CEP goes on, while one whose CEP cannot be read as eight digits is skipped.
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
    // Unlike the CEP, the UF is required: a null one is refused too. The letters are already in
    // upper case here, even when the case of other text is kept.
    if (!row.fields[kUf] || !isUf(*row.fields[kUf])) {
        m_report.skipped(QT_TRANSLATE_NOOP("ceptarn-mkdb", "UF is not two letters"), place);
        return false;
    }

    // Comes after both refusals, so a skipped row does not mark its CEP as taken.
    if (row.fields[kCep] && seenBefore(*row.fields[kCep]))
        m_report.kept(QT_TRANSLATE_NOOP("ceptarn-mkdb", "a CEP an earlier row has too (both kept)"), place);

    bool replaced = false;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!row.fields[c]) continue;
        std::string& text = *row.fields[c];
        // The |= calls the function for every field, where || would stop replacing after the first
        // hit.
        if (m_charset != Charset::Utf8) replaced |= replaceOutsideWindows1252(text);
        // UTF-8 is reckoned at four bytes a character, whatever the text really takes: 8,191
        // characters (32,764) pass and 8,192 (32,768) do not. In Windows-1252 a character is one
        // byte.
        const std::size_t length = m_charset == Charset::Utf8 ? addressdb::codePointCount(text) * 4
                                                              : addressdb::codePointCount(text);
        // A value too long throws instead of being cut or having its row skipped.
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
