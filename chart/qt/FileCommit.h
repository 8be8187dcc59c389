#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Expected.h"
#include "platform/FileCommit.h"

namespace tessarine::chart {

// platform::CommitFile for a file named as Qt names it, the reason in a QString: the bytes
// go into the file at path whole or not at all, and a failure leaves the old file as it was.
platform::Expected<void, QString> CommitFile(const QString& path, const QByteArray& bytes,
                                             platform::CommitOptions options = {});

// Waits until everything written to the file system that holds folder is on its disk.
// A failure's error is its reason.
platform::Expected<void, QString> SyncFileSystemOf(const QString& folder);

} // namespace tessarine::chart
