#pragma once

// Writing a file whole or not at all, the one way every file of the program is written.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace tessarine::platform {

// Whether a write waits until the file and its name are on the disk. A batch of many files
// defers it and syncs their file system once at its end (SyncFileSystemOf).
enum class DiskSync { Now, Deferred };

// What becomes of a symbolic link at the file's name: replaced by the new file, the link and
// what it points to left alone (for files a program makes by the hundred into a folder), or
// followed, so that the file it points to is the one replaced (for a document the user
// keeps, as editors do).
enum class LinkAtName { Replace, Follow };

struct CommitOptions {
    DiskSync sync = DiskSync::Now;
    LinkAtName link = LinkAtName::Follow;
};

// Writes all of the bytes to an open file descriptor, going on after interrupted and partial
// writes. A failure's error is the system's error number (ENOSPC for a full disk).
Expected<void, int> WriteWhole(int descriptor, std::string_view bytes);

// Puts the bytes in the file at path (the bytes of its name) whole or not at all: they go
// into a new file beside it, every write checked, which is flushed to the disk, takes the
// name in one rename, and then the folder is flushed too, so that after a crash the name
// holds the old file or the new one, never a part. A file that is replaced keeps its
// permissions. On any failure the old file is as it was, the new one is removed, and the
// error is the system's reason ("No space left on device").
Expected<void, std::string> CommitFile(const std::string& path, std::string_view bytes,
                                       CommitOptions options = {});

// Waits until everything written to the file system that holds folder is on its disk.
// A failure's error is its reason.
Expected<void, std::string> SyncFileSystemOf(const std::string& folder);

// The system's reason for an error number, as the writers report it.
std::string ReasonOfError(int error);

} // namespace tessarine::platform
