#include "platform/FileCommit.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine::platform {

namespace {

// New files get the permissions that the user's umask leaves of rw-rw-rw-, as any file a
// program creates.
constexpr mode_t NewFileMode = 0666;
// Tries at a free name for the new file before giving up: another writer would have to hit
// the same random suffix this many times running.
constexpr int NameAttempts = 16;
// Links followed from the name before it counts as a loop, as the system counts them.
constexpr int MostLinksFollowed = 40;

Unexpected<std::string> failed(int error) {
    return Unexpected(ReasonOfError(error));
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a chain of symbolic links at path ends in; path itself when it is no link.
Expected<std::string, int> linkTarget(std::string path) {
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) {
            return Unexpected(errno);
        }
        if (static_cast<std::size_t>(length) == target.size()) {
            return Unexpected(ENAMETOOLONG);
        }
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : folderOf(path) + '/' + next;
    }
    return Unexpected(ELOOP);
}

std::string randomSuffix() {
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    constexpr int SuffixLength = 10;
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, static_cast<int>(sizeof Digits) - 2);
    std::string suffix;
    for (int i = 0; i < SuffixLength; ++i) {
        suffix += Digits[digit(generator)];
    }
    return suffix;
}

int closeChecked(int descriptor) {
    // After close() fails the descriptor is gone all the same; it is never retried.
    return ::close(descriptor) == 0 ? 0 : errno;
}

int syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    int error = ::fsync(descriptor) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder; that says nothing about the file.
    if (error == EINVAL || error == ENOTSUP) {
        error = 0;
    }
    const int closed = closeChecked(descriptor);
    return error != 0 ? error : closed;
}

// Writes, syncs and closes the new file; the error number of the first step that failed.
int fillNewFile(int descriptor, std::string_view bytes, const CommitOptions& options,
                const struct stat* replaced) {
    int error = 0;
    if (replaced != nullptr && ::fchmod(descriptor, replaced->st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0) {
        if (const auto written = WriteWhole(descriptor, bytes); !written) {
            error = written.error();
        }
    }
    if (error == 0 && options.sync == DiskSync::Now && ::fsync(descriptor) != 0) {
        error = errno;
    }
    const int closed = closeChecked(descriptor);
    return error != 0 ? error : closed;
}

} // namespace

std::string ReasonOfError(int error) {
    // strerror_r's GNU form may give back its own static text instead of filling the buffer.
    std::array<char, 256> buffer{};
    return ::strerror_r(error, buffer.data(), buffer.size());
}

Expected<void, int> WriteWhole(int descriptor, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return Unexpected(written < 0 ? errno : ENOSPC);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return {};
}

Expected<void, std::string> CommitFile(const std::string& path, std::string_view bytes,
                                       CommitOptions options) {
    if (path.empty()) {
        return failed(ENOENT);
    }
    std::string target = path;
    if (options.link == LinkAtName::Follow) {
        const auto resolved = linkTarget(path);
        if (!resolved) {
            return failed(resolved.error());
        }
        target = *resolved;
    }
    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < NameAttempts && descriptor < 0; ++attempt) {
        temporary = target + '.' + randomSuffix() + ".part";
        descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (descriptor < 0 && errno != EEXIST) {
            return failed(errno);
        }
    }
    if (descriptor < 0) {
        return failed(EEXIST);
    }
    int error = fillNewFile(descriptor, bytes, options, replacing ? &old : nullptr);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error);
    }
    if (options.sync == DiskSync::Now) {
        // The new name is in place; this makes it last through a crash.
        if (const int synced = syncFolder(folderOf(target)); synced != 0) {
            return failed(synced);
        }
    }
    return {};
}

Expected<void, std::string> SyncFileSystemOf(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return failed(errno);
    }
    const int result = ::syncfs(descriptor);
    const int error = errno;
    ::close(descriptor);
    if (result != 0) {
        return failed(error);
    }
    return {};
}

} // namespace tessarine::platform
