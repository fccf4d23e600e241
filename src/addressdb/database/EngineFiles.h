#pragma once

#include <QByteArray>
#include <QString>

// The files of the engine's private settings folder, written alike on every platform.
namespace addressdb {

// The settings that let several copies of the program open one database file.
extern const QByteArray kPrivateConf;

// Puts a copy of `source` at `target` unless an equal one is there; another copy of the program
// may be doing the same, so the file appears whole or not at all.
bool placeCopy(const QString& source, const QString& target);

// Writes `contents` to `path` unless it holds them already; whole or not at all.
bool writeIfChanged(const QString& path, const QByteArray& contents);

} // namespace addressdb
