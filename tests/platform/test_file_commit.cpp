// Files written whole or not at all: a write that fails, on a full disk above all, leaves
// the old file exactly as it was and says the system's reason; one that succeeds replaces
// it whole, keeps its permissions and leaves nothing beside it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileCommit.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;
using tessarine::platform::CommitFile;
using tessarine::platform::CommitOptions;
using tessarine::platform::DiskSync;
using tessarine::platform::LinkAtName;

namespace {

// A folder of the test's own, removed with all in it at the end.
class Folder {
public:
    Folder() {
        std::string name = (fs::temp_directory_path() / "tessarine-commit-XXXXXX").string();
        path_ = ::mkdtemp(name.data());
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] std::string Path(const std::string& name = {}) const {
        return name.empty() ? path_ : path_ + "/" + name;
    }

private:
    std::string path_;
};

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FullDiskCase {
    const char* name;
    std::size_t newBytes;
    DiskSync sync;
};

// Under 16 kB is where a buffered writer meets the full disk only when it flushes at the end.
const FullDiskCase FullDiskCases[] = {
    {"SmallFileSyncedNow", 2000, DiskSync::Now},
    {"SmallFileDeferred", 2000, DiskSync::Deferred},
    {"LargeFileSyncedNow", 300000, DiskSync::Now},
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

} // namespace

TEST_P(FullDisk, KeepsTheOldFileAndSaysWhy) {
    const Folder folder;
    const tessarine::testing::SmallDisk disk(folder.Path());
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    const std::string path = folder.Path("palettes.ase");
    const std::string old(1500, 'o');
    ASSERT_TRUE(CommitFile(path, old));
    disk.Fill();

    const auto written =
        CommitFile(path, std::string(GetParam().newBytes, 'n'), {.sync = GetParam().sync});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No space left on device");
    EXPECT_EQ(contentOf(path), old);
    EXPECT_EQ(namesIn(folder.Path()), (std::vector<std::string>{"filler", "palettes.ase"}));
}

INSTANTIATE_TEST_SUITE_P(FileCommit, FullDisk, testing::ValuesIn(FullDiskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileCommit, ReplacesTheFileWholeKeepingItsPermissions) {
    const Folder folder;
    const std::string path = folder.Path("work.tessarine");
    put(path, "an old project that was longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(CommitFile(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(namesIn(folder.Path()), std::vector<std::string>{"work.tessarine"});
}

TEST(FileCommit, FollowsOrReplacesALinkAtTheName) {
    const Folder folder;
    const std::string target = folder.Path("kept.gpl");
    const std::string link = folder.Path("link.gpl");
    put(target, "old");
    fs::create_symlink("kept.gpl", link);

    ASSERT_TRUE(CommitFile(link, "followed", {.link = LinkAtName::Follow}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(target), "followed");

    ASSERT_TRUE(CommitFile(link, "replaced", {.link = LinkAtName::Replace}));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(link), "replaced");
    EXPECT_EQ(contentOf(target), "followed");
}

TEST(FileCommit, AFolderThatIsNotThereIsNamedAsSuch) {
    const Folder folder;
    const auto written = CommitFile(folder.Path("missing/file.json"), "{}");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "No such file or directory");
}
