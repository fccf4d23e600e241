/*
 * Turns text of unknown encoding into UTF-8, and UTF-8 back into Windows-1252. Decoding makes one
 * choice for the whole text: if it passes the strict UTF-8 check it is copied unchanged, and a
 * single malformed sequence makes every byte from 0x80 up read as Windows-1252. The string
 * functions size their buffer for the worst case, let the raw-buffer functions fill it, then trim
 * it to the count returned. The way back decodes one code point at a time and looks up its byte,
 * relying on input that is already valid UTF-8.
 */
#include "addressdb/rows/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace addressdb {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of `cp`, or -1 when it has none.
int windows1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // The table is searched backwards, so the index gives the byte: U+20AC sits at index 0 and
    // yields 0x80. U+0080 itself is not in the table and gives -1.
    for (std::size_t i = 0; i < kHigh1252.size(); ++i)
        if (kHigh1252[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

bool isValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        char32_t cp;
        // The lead byte gives the length and the top bits; each continuation byte adds six more.
        // C3 A9 starts with 3, then (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end on a truncated
        // sequence.
        if (end - p < len) return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        p += len;
    }
    return true;
}

std::size_t decodeToUtf8(std::string_view bytes, char* out)
{
    // Most text is plain ASCII: skip it eight bytes at a time.
    std::size_t ascii = 0;
    for (uint64_t word; ascii + 8 <= bytes.size(); ascii += 8) {
        std::memcpy(&word, bytes.data() + ascii, 8);
        // The mask tests the top bit of all eight bytes at once, so byte order does not matter. On
        // a hit, the loop below finds the exact byte.
        if (word & 0x8080808080808080ULL) break;
    }
    while (ascii < bytes.size() && !(static_cast<unsigned char>(bytes[ascii]) & 0x80))
        ++ascii;
    // The skipped prefix is all single-byte characters, so the rest starts on a character boundary
    // and its validity decides for the whole text.
    if (ascii == bytes.size() || isValidUtf8(bytes.substr(ascii))) {
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        return bytes.size();
    }
    std::memcpy(out, bytes.data(), ascii);
    return ascii + windows1252ToUtf8(bytes.substr(ascii), out + ascii);
}

std::size_t windows1252ToUtf8(std::string_view bytes, char* out)
{
    // Every byte becomes at most three bytes of UTF-8.
    char* p = out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
            *p++ = static_cast<char>(c);
        else
            p += encodeUtf8(c < 0xA0 ? kHigh1252[c - 0x80] : c, p);
    }
    return static_cast<std::size_t>(p - out);
}

void appendWindows1252AsUtf8(std::string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    // `bytes` must not point into `out`, since this resize may move the buffer.
    out.resize(start + bytes.size() * 3);
    out.resize(start + windows1252ToUtf8(bytes, out.data() + start));
}

void appendAsUtf8(std::string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 3);
    out.resize(start + decodeToUtf8(bytes, out.data() + start));
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    appendAsUtf8(out, bytes);
    return out;
}

// Appends to `out` without clearing it; on failure the characters converted before the bad one
// stay there.
bool utf8ToWindows1252(std::string_view utf8, std::string& out, char32_t* bad)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const char32_t cp = nextCodePoint(p, end);
        const int byte = windows1252Byte(cp);
        if (byte < 0) {
            if (bad) *bad = cp;
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

std::size_t codePointCount(std::string_view utf8)
{
    std::size_t n = 0;
    // Counts the bytes that are not continuation bytes, one per character.
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Reads `*p` at once, so `p` must be before `end`.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // Keeps the reads inside the buffer and `p` from passing `end`, which loops testing `p < end`
    // depend on.
    if (end - p < length) length = static_cast<int>(end - p);
    char32_t cp = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    p += length;
    return cp;
}

std::size_t encodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void appendUtf8(std::string& out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, encodeUtf8(cp, bytes));
}

bool assignAsUtf8(std::string& out, std::string_view bytes)
{
    out.resize(bytes.size() * 3);
    out.resize(decodeToUtf8(bytes, out.data()));
    // Read as Windows-1252, every byte from 0x80 up becomes two or three: the text grows.
    return out.size() == bytes.size();
}

bool hasWindows1252Form(char32_t cp)
{
    return windows1252Byte(cp) >= 0;
}

} // namespace addressdb
