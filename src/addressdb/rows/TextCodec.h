#pragma once

#include <string>
#include <string_view>

namespace addressdb {

bool isValidUtf8(std::string_view bytes);

// Text that arrives without a declared character set: kept as it is when it is valid UTF-8,
// otherwise read as Windows-1252. The result is appended to `out` as UTF-8.
void appendAsUtf8(std::string& out, std::string_view bytes);
// The same into `out`, which has room for 3 * bytes.size(); returns the bytes written.
std::size_t decodeToUtf8(std::string_view bytes, char* out);
std::string toUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8, whatever they look like: into `out`, which has room for
// 3 * bytes.size() (returns the bytes written), or appended to a string.
std::size_t windows1252ToUtf8(std::string_view bytes, char* out);
void appendWindows1252AsUtf8(std::string& out, std::string_view bytes);

// UTF-8 to Windows-1252; false when a character has no Windows-1252 form (`bad` gets its code point).
bool utf8ToWindows1252(std::string_view utf8, std::string& out, char32_t* bad = nullptr);

// Number of code points in valid UTF-8.
std::size_t codePointCount(std::string_view utf8);

// The code point that starts at `p` in valid UTF-8 ending at `end`; `p` moves past it. A sequence
// cut short by `end` gives what its bytes hold and stops at `end`.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end);
// `cp` as UTF-8, appended to `out`.
void appendUtf8(std::string& out, char32_t cp);
// `cp` as UTF-8 into `out`, which has room for 4 bytes; returns the bytes written.
std::size_t encodeUtf8(char32_t cp, char* out);

// `bytes` as toUtf8 gives them, into `out` (its buffer reused); false when they were not valid
// UTF-8 and were read as Windows-1252, for a caller that tells the user so.
bool assignAsUtf8(std::string& out, std::string_view bytes);
// Whether Windows-1252 has a byte for `cp`.
bool hasWindows1252Form(char32_t cp);

} // namespace addressdb
