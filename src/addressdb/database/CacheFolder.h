#pragma once

#include <QString>

#include <filesystem>

namespace addressdb {

// What tells this user's cache folder from another user's where two users share one home folder
// (a folder name's part): on POSIX the user id; empty where every user has a folder of their own.
QString cacheOwnerTag();

// Makes `folder` (and what is above it) if it is not there, for this user alone, and says why it
// cannot hold this user's kept rows: it cannot be made or written, it belongs to another user, or
// others may write in it (and so change what this user's program would read). Empty when it can.
QString cacheFolderProblem(const std::filesystem::path& folder);

} // namespace addressdb
