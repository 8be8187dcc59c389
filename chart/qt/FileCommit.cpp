/*
 * Passes Qt's paths and bytes on to the platform functions of the same names. Paths are encoded as
 * the system names files, an error comes back as a QString read in the local 8-bit encoding, and
 * success carries no value.
 */
#include "chart/qt/FileCommit.h"

#include <QFile>

namespace tessarine::chart {

platform::Expected<void, QString> CommitFile(const QString& path, const QByteArray& bytes,
                                             platform::CommitOptions options) {
    const auto committed =
        platform::CommitFile(QFile::encodeName(path).toStdString(),
                             {bytes.constData(), static_cast<std::size_t>(bytes.size())}, options);
    if (!committed) {
        return platform::Unexpected(QString::fromLocal8Bit(committed.error()));
    }
    return {};
}

platform::Expected<void, QString> SyncFileSystemOf(const QString& folder) {
    const auto synced = platform::SyncFileSystemOf(QFile::encodeName(folder).toStdString());
    if (!synced) {
        return platform::Unexpected(QString::fromLocal8Bit(synced.error()));
    }
    return {};
}

} // namespace tessarine::chart
