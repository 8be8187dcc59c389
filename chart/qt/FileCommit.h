#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Expected.h"

namespace tessarine::chart {

// Writes all of bytes to an open file descriptor, going on after interrupted and partial
// writes. A failure's error is the system's error number (ENOSPC for a full disk).
platform::Expected<void, int> WriteWhole(int descriptor, const QByteArray& bytes);

// Puts bytes in a file at path, whole or not at all, without waiting for the disk: they go
// into a new file beside it, which then takes the name in one rename. The rename replaces
// whatever has the name, a symbolic link included, and never writes through it. For a batch
// of files that is synced once at its end (SyncFileSystemOf). A failure's error is its reason.
platform::Expected<void, QString> CommitWithoutSync(const QString& path, const QByteArray& bytes);

// Waits until everything written to the file system that holds folder is on its disk.
// A failure's error is its reason.
platform::Expected<void, QString> SyncFileSystemOf(const QString& folder);

} // namespace tessarine::chart
