#pragma once

#include <QCoreApplication>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

namespace dbbuild {

// ceptarn-mkdb's texts are translated in one context, "ceptarn-mkdb". Texts passed around before
// they are shown (report reasons, row kinds, progress phases) are marked where they are written
// with QT_TRANSLATE_NOOP("ceptarn-mkdb", ...) and stay English inside the builder, where they are
// keys; they are translated as they are printed.
inline std::string translated(const std::string& text)
{
    return QCoreApplication::translate("ceptarn-mkdb", text.c_str()).toStdString();
}

// A translated text as UTF-8 with its %1 to %9 replaced by `args`, in one pass and byte for byte:
// file names and the system's words go in as they came, never re-encoded.
inline std::string fill(const QString& text, std::initializer_list<std::string_view> args)
{
    const std::string utf8 = text.toStdString();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const std::size_t n = i + 1 < utf8.size() ? std::size_t(utf8[i + 1] - '1') : args.size();
        if (utf8[i] == '%' && n < args.size()) {
            out += *(args.begin() + n);
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace dbbuild
