#pragma once

#include <QByteArray>
#include <QString>

namespace tessarine::chart {

// Writes all of bytes to an open file descriptor, going on after interrupted and partial
// writes. Returns 0, or the system's error number (ENOSPC for a full disk).
int WriteWhole(int descriptor, const QByteArray& bytes);

// Puts bytes in a file at path, whole or not at all, without waiting for the disk: they go
// into a new file beside it, which then takes the name in one rename. The rename replaces
// whatever has the name, a symbolic link included, and never writes through it. For a batch
// of files that is synced once at its end (SyncFileSystemOf). Returns the reason of a
// failure, or an empty string.
QString CommitWithoutSync(const QString& path, const QByteArray& bytes);

// Waits until everything written to the file system that holds folder is on its disk.
// Returns the reason of a failure, or an empty string.
QString SyncFileSystemOf(const QString& folder);

} // namespace tessarine::chart
