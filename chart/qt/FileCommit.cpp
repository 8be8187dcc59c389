/*
 * Replaces files in one step, so that the target name leads either to what it had before or to the
 * complete new content. CommitWithoutSync fills a temporary file through WriteWhole and renames it
 * over the target; after a batch of such commits, one SyncFileSystemOf call waits for the disk.
 */
#include "chart/qt/FileCommit.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

namespace tessarine::chart {

namespace {

platform::Unexpected<QString> reasonOf(int error) {
    return platform::Unexpected(QString::fromLocal8Bit(std::strerror(error)));
}

// New files get the permissions that the user's umask leaves of rw-rw-rw-, as any file a
// program creates.
constexpr mode_t NewFileMode = 0666;
// Tries at a free name for the new file before giving up: another writer would have to hit
// the same random suffix this many times running.
constexpr int NameAttempts = 16;

} // namespace

platform::Expected<void, int> WriteWhole(int descriptor, const QByteArray& bytes) {
    const char* next = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk rather than
            // retried forever.
            return platform::Unexpected(written < 0 ? errno : ENOSPC);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return {};
}

platform::Expected<void, QString> CommitWithoutSync(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < NameAttempts && descriptor < 0; ++attempt) {
        temporary = target + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
        // O_EXCL makes the open fail if the name exists, even as a symbolic link, so no other file
        // is overwritten. Only that failure leads to another name; others end the attempt at once.
        descriptor =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (descriptor < 0 && errno != EEXIST) {
            return reasonOf(errno);
        }
    }
    if (descriptor < 0) {
        return reasonOf(EEXIST);
    }
    const auto written = WriteWhole(descriptor, bytes);
    int error = written ? 0 : written.error();
    // Closing can report a write error that came late, so it is checked before the rename. An
    // earlier error is kept, as it is the cause.
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
        return reasonOf(error);
    }
    return {};
}

platform::Expected<void, QString> SyncFileSystemOf(const QString& folder) {
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return reasonOf(errno);
    }
    const int result = ::syncfs(descriptor);
    // errno is saved first because close may change it.
    const int error = errno;
    ::close(descriptor);
    if (result != 0) {
        return reasonOf(error);
    }
    return {};
}

} // namespace tessarine::chart
