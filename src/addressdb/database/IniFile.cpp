/*
 * Reads a settings file into two collections filled side by side: a map of values for lookup and a
 * list of lines in file order, as written, for messages about names. The bytes are first decoded
 * as a whole, then taken line by line, with the current group carried from its heading to the keys
 * below it. Storing and looking up build the same lower-case "group/key" string, so a change to
 * one needs the same change in the other.
 */
#include "addressdb/database/IniFile.h"

#include "addressdb/rows/DatabaseError.h"
#include "addressdb/rows/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace addressdb {

namespace {

// UTF-16 with its byte-order mark (Notepad's "Unicode"), else UTF-8 (a mark dropped) or, where
// the bytes are not UTF-8, Windows-1252.
QString decodeText(QByteArray bytes)
{
    const bool little = bytes.startsWith("\xFF\xFE"), big = bytes.startsWith("\xFE\xFF");
    if (little || big) {
        std::u16string units;
        units.reserve(static_cast<std::size_t>(bytes.size()) / 2);
        // Starts after the two bytes of the mark. An odd byte at the end is dropped: of 7 bytes,
        // the pairs at 2 and 4 are read and byte 6 is left out.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]),
                       second = static_cast<unsigned char>(bytes[i + 1]);
            units.push_back(static_cast<char16_t>(little ? first | second << 8 : first << 8 | second));
        }
        return QString::fromStdU16String(units);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return QString::fromStdString(toUtf8(std::string_view(bytes.constData(), bytes.size())));
}

} // namespace

IniFile IniFile::read(const QString& path)
{
    IniFile ini;
    if (!QFileInfo::exists(path)) return ini;
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QCoreApplication::translate("IniFile", "The settings file \"%1\" cannot be read")
                                .arg(shown)
                                .toStdString(),
                            DatabaseError::Kind::Settings);
    const QString text = decodeText(file.readAll());

    QString group;
    int number = 0;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        // Counted before blank and comment lines are skipped, so that the number in a message is
        // the one an editor shows.
        ++number;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2).trimmed();
            ini.m_lines.push_back({group, {}, number});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Refuses a line without "=" (-1) and one that starts with it (0). The line is already
        // trimmed, so a key is never empty here, which matters because an empty key in m_lines
        // marks a group heading.
        if (equals <= 0)
            throw DatabaseError(QCoreApplication::translate("IniFile",
                                                            "Line %1 of the settings file \"%2\" is not a "
                                                            "setting (Key=Value), a [Group] or a comment")
                                    .arg(number)
                                    .arg(shown)
                                    .toStdString(),
                                DatabaseError::Kind::Settings);
        const QString key = line.left(equals).trimmed();
        // Which of two values is meant is the writer's to say: the reader would silently take one.
        const auto [it, added] = ini.m_values.try_emplace(group.toLower() + QLatin1Char('/') + key.toLower(),
                                                          Value{line.mid(equals + 1).trimmed(), number});
        // try_emplace leaves the first value in place, so `it` still holds the earlier line's
        // number. A group opened twice shares its keys, so a repeat across both parts is caught
        // too.
        if (!added)
            throw DatabaseError(QCoreApplication::translate("IniFile",
                                                            "%1 in [%2] of %3 is given twice, on lines %4 "
                                                            "and %5: keep one of them")
                                    .arg(key, group, shown)
                                    .arg(it->second.line)
                                    .arg(number)
                                    .toStdString(),
                                DatabaseError::Kind::Settings);
        ini.m_lines.push_back({group, key, number});
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString& group, const QString& key) const
{
    // A key written as "Key=" is found and gives an empty string; only a key that is not there
    // gives nullopt, and with it the caller's default.
    const auto it = m_values.find(group.toLower() + QLatin1Char('/') + key.toLower());
    if (it == m_values.end()) return std::nullopt;
    return it->second.text;
}

} // namespace addressdb
