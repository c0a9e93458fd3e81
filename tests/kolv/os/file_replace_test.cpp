// Replacing files whole: the order of syncs and renames on disk, and what a failure leaves.
#include "kolv/src/os/file_replace.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// This executable's own fsync and rename stand in front of the C library's: they record each
// call and can refuse one rename, so the test sees what reaches the disk and in which order.
std::mutex LOCK;
std::vector<std::string> STEPS;
// Compared with the whole target string of a rename, so the path must be spelled exactly as the
// code under test passes it. Empty means that no file's rename is refused.
std::string REFUSED_RENAME_TARGET;

// Turns a descriptor back into a name through the link the kernel keeps under /proc/self/fd.
// readlink adds no terminating NUL, so the string is built from the returned length; a failed
// lookup gives "?".
std::string path_of(int fd) {
    std::array<char, 4096> buffer{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : "?";
}

template <class F> F next_definition(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Default visibility lets the dynamic linker bind calls from shared libraries to this definition
// too. The step is noted before the real call, and the lock is given up first so that it is not
// held during disk work.
extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
    {
        std::lock_guard guard(LOCK);
        STEPS.push_back("sync " + path_of(fd));
    }
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
    {
        std::lock_guard guard(LOCK);
        // A refused rename touches nothing on disk and leaves no step, so STEPS holds only the
        // renames that were passed on.
        if (to == REFUSED_RENAME_TARGET) {
            errno = EACCES;
            return -1;
        }
        STEPS.push_back(std::string("rename ") + from + " " + to);
    }
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace {

class FileReplace : public ::testing::Test {
protected:
    // Also called by hand between the cases of one test, because GoogleTest runs it just once per
    // test.
    void SetUp() override {
        std::lock_guard guard(LOCK);
        STEPS.clear();
        REFUSED_RENAME_TARGET.clear();
    }
    void refuse_rename_to(const fs::path& path) {
        std::lock_guard guard(LOCK);
        REFUSED_RENAME_TARGET = path.string();
    }
    std::vector<std::string> steps() {
        std::lock_guard guard(LOCK);
        return STEPS;
    }
    // Sorted because a directory iterator gives its entries in no fixed order, and the tests
    // compare whole lists.
    std::vector<std::string> names_in_dir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The order of the array matters: the expected steps and the meaning of "first" and "second"
    // rename follow it.
    kolv::Result<void> replace_pair() const {
        const std::array<kolv::FileText, 2> files{
            {{first, "new first\n"}, {second, "new second\n"}}};
        return kolv::replace_files(files);
    }

    twk_test::TempDir dir;
    // The links under /proc show resolved paths, so a temporary folder reached through a symbolic
    // link would not match the recorded syncs. The members below are built from this one and must
    // stay declared after it.
    const fs::path root = fs::canonical(dir.path());
    const fs::path first = root / "first.txt";
    const fs::path second = root / "second.txt";
};

TEST_F(FileReplace, TemporariesAreSyncedBeforeTheRenamesAndTheFolderAfter) {
    dir.write("first.txt", "old first\n");
    ASSERT_TRUE(replace_pair().ok());
    // Both temporaries are on disk before any name changes, so a crash between the steps cannot
    // leave a name pointing at half-written text. The renames themselves last only once the folder
    // is synced, hence that step at the end. Only first.txt existed before, so the same order
    // holds for a replaced and for a new file.
    EXPECT_EQ(steps(), (std::vector<std::string>{
                           "sync " + first.string() + ".tmp",
                           "sync " + second.string() + ".tmp",
                           "rename " + first.string() + ".tmp " + first.string(),
                           "rename " + second.string() + ".tmp " + second.string(),
                           "sync " + root.string(),
                       }));
    EXPECT_EQ(twk_test::read_file(first), "new first\n");
    EXPECT_EQ(twk_test::read_file(second), "new second\n");
    EXPECT_EQ(names_in_dir(), (std::vector<std::string>{"first.txt", "second.txt"}));
}

// Whatever step fails, both files are as they were and no temporary stays.
TEST_F(FileReplace, AFailureAtAnyStepLeavesBothFilesAsTheyWere) {
    enum class Block { SecondTemporary, FirstRename, SecondRename };
    struct Case {
        const char* name;
        bool first_existed;
        Block block;
    };
    // When the second rename is refused, the first file already has its new text and must be taken
    // back: to "old first" where it existed, to no file at all where it did not. The refusal
    // covers only second.txt as a target, so a rename back onto first.txt still goes through.
    const Case cases[] = {
        {"second temporary cannot be made", true, Block::SecondTemporary},
        {"first rename refused", true, Block::FirstRename},
        {"second rename refused", true, Block::SecondRename},
        {"second rename refused, no first file before", false, Block::SecondRename},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fs::remove_all(second.string() + ".tmp");
        fs::remove(first);
        if (c.first_existed)
            dir.write("first.txt", "old first\n");
        dir.write("second.txt", "old second\n");
        // A folder sitting on the temporary's name keeps a file from being created there, which
        // fails the work before any rename.
        if (c.block == Block::SecondTemporary)
            fs::create_directory(second.string() + ".tmp");
        else
            refuse_rename_to(c.block == Block::FirstRename ? first : second);
        const auto result = replace_pair();
        ASSERT_FALSE(result.ok());
        EXPECT_FALSE(result.error_text().empty());
        if (c.first_existed)
            EXPECT_EQ(twk_test::read_file(first), "old first\n");
        else
            EXPECT_FALSE(fs::exists(first));
        EXPECT_EQ(twk_test::read_file(second), "old second\n");
        // second.txt.tmp may remain because in the first case it is the folder the test itself put
        // there.
        for (const auto& name : names_in_dir())
            EXPECT_TRUE(name == "first.txt" || name == "second.txt" || name == "second.txt.tmp")
                << name;
    }
}

TEST_F(FileReplace, ANewFileKeepsTheOldOnesPermissions) {
    dir.write("first.txt", "old\n");
    // Mode 0600 differs from the 0644 that a new file commonly gets under umask 022, so
    // permissions that were not carried over would show.
    fs::permissions(first, fs::perms::owner_read | fs::perms::owner_write);
    const std::array<kolv::FileText, 1> files{{{first, "new\n"}}};
    ASSERT_TRUE(kolv::replace_files(files).ok());
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileReplace, StaleTemporariesOfThatFileAloneAreRemoved) {
    dir.write("first.txt", "whole\n");
    dir.write("first.txt.tmp", "torn");
    dir.write("first.txt.old.tmp", "kept for a rollback");
    dir.write("other.tmp", "not ours");
    // A folder with a temporary's name is neither removed nor reported, as the empty result for
    // second.txt shows.
    fs::create_directory(root / "second.txt.tmp");
    EXPECT_EQ(kolv::remove_stale_temporaries(first),
              (std::vector<fs::path>{first.string() + ".tmp", first.string() + ".old.tmp"}));
    EXPECT_TRUE(kolv::remove_stale_temporaries(second).empty());
    EXPECT_EQ(names_in_dir(),
              (std::vector<std::string>{"first.txt", "other.tmp", "second.txt.tmp"}));
    EXPECT_EQ(twk_test::read_file(first), "whole\n");
}

} // namespace
