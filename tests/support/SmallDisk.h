#pragma once

// A small file system of its own (tmpfs) mounted on a folder for as long as the object
// lives, to be filled up: a full disk without touching any real one. Mounting needs root;
// elsewhere Mounted() is false and the test skips.

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace tessarine::testing {

class SmallDisk {
public:
    // 64 kB: a few pages of room, filled in a moment.
    static constexpr int DefaultKilobytes = 64;

    explicit SmallDisk(std::string folder, int kilobytes = DefaultKilobytes)
        : folder_(std::move(folder)) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs",
                                               MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool Mounted() const { return mounted_; }

    // Takes the room that is left with a file named "filler", so that the next write of
    // any size fails as a full disk fails.
    void Fill() const {
        const std::string path = folder_ + "/filler";
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            return;
        }
        const std::vector<char> block(4096, 'x');
        for (std::size_t size = block.size(); size > 0;) {
            if (::write(descriptor, block.data(), size) < 0) {
                if (errno != ENOSPC) {
                    break;
                }
                size /= 2;
            }
        }
        ::close(descriptor);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace tessarine::testing
