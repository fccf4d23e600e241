#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace addressdb {

// An installation file in the INI form as people write it by hand: "[Group]" lines, "Key=Value"
// lines, and comment lines starting with ";" or "#". A value is everything after the first "=",
// blanks around it trimmed and nothing else changed: commas, semicolons, quotes and backslashes
// are part of it (a password may hold any of them). Groups and keys match without regard to case.
// UTF-8, or Windows-1252 where the bytes are not UTF-8; UTF-16 when it starts with its byte-order mark.
class IniFile {
public:
    // A file that does not exist reads as empty. Throws DatabaseError when it cannot be read, a
    // line is none of the three forms, or a key is given twice in its group (naming both lines).
    static IniFile read(const QString& path);

    std::optional<QString> value(const QString& group, const QString& key) const;

    // A "[Group]" line, or a key with the group it is in (empty before the first group), each as
    // written and with the number of its line.
    struct Line {
        QString group;
        QString key; // empty for a "[Group]" line
        int number = 0;
    };
    const std::vector<Line>& lines() const { return m_lines; }

private:
    struct Value {
        QString text;
        int line = 0;
    };
    std::map<QString, Value> m_values; // by "group/key" in lower case
    std::vector<Line> m_lines;
};

} // namespace addressdb
