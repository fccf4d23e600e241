#pragma once

#include <QString>

#include <map>
#include <optional>

namespace addressdb {

// An installation file in the INI form as people write it by hand: "[Group]" lines, "Key=Value"
// lines, and comment lines starting with ";" or "#". A value is everything after the first "=",
// blanks around it trimmed and nothing else changed: commas, semicolons, quotes and backslashes
// are part of it (a password may hold any of them). Groups and keys match without regard to case.
// UTF-8, or Windows-1252 where the bytes are not UTF-8; UTF-16 when it starts with its byte-order mark.
class IniFile {
public:
    // A file that does not exist reads as empty. Throws DatabaseError when it cannot be read or a
    // line is none of the three forms.
    static IniFile read(const QString& path);

    std::optional<QString> value(const QString& group, const QString& key) const;

private:
    std::map<QString, QString> m_values; // "group/key" in lower case
};

} // namespace addressdb
