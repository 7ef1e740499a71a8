#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "talov7/platform/files.hpp"

namespace talov7::files {

/// Whether the name is one that `replace` gives its temporaries: the writer's process number, a number drawn
/// at random for that process, and a count. The writer holds the file locked until it has its final name.
bool isTemporaryName(std::string_view name);

/// Whether `flock` failed because the file system keeps no locks (a network file system without a lock
/// service), rather than because of the file.
bool locksAreRefused(int error);

/// Whether a process of that number runs on this machine: it exists, whether or not it may be signalled.
bool processRuns(std::int64_t process);

/// Who may still be writing a temporary: only a process that holds its lock, or also one of an earlier
/// version, which wrote without a lock, while it runs and for a few minutes at most.
enum class Writers { locked, unlockedToo };

/// Removes such a temporary from the open folder (or `AT_FDCWD`) when no process writes it any more. True
/// when it has gone; false while its writer may hold it, or when it cannot be removed. Any thread.
bool removeIfAbandoned(int folder, const std::string& name, Writers writers);

/// Removes the temporaries that `replace` left in the folder and below it when their process ended midway.
/// Those of a process that still writes them stay, with a lock or without. Any thread.
void sweepTemporaries(const Path& folder);

}  // namespace talov7::files
