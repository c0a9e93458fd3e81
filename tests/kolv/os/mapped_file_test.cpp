// The read-only mapping: contents, empty and special files, and a file truncated while mapped;
// the read of a small file into a reused buffer; the hint to read ahead.
#include "kolv/src/os/mapped_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(MappedFile, MapsTheWholeFile) {
    twk_test::TempDir dir;
    // The explicit length 7 keeps the NUL and what follows it; without it the string would end
    // after "abc". The 10007 bytes do not fill a whole number of 4096-byte pages, so the view must
    // end at the file's size, not at the page's end.
    const std::string bytes = std::string("abc\0def", 7) + std::string(10000, 'x');
    const auto mapped = kolv::MappedFile::open(dir.write("f.bin", bytes));
    ASSERT_TRUE(mapped.ok()) << mapped.error_text();
    EXPECT_EQ(mapped->view(), bytes);
}

TEST(MappedFile, EmptyFileGivesAnEmptyView) {
    twk_test::TempDir dir;
    const auto mapped = kolv::MappedFile::open(dir.write("empty", ""));
    ASSERT_TRUE(mapped.ok()) << mapped.error_text();
    EXPECT_EQ(mapped->size(), 0u);
    // An empty file has no bytes to guard, yet the body must still run.
    bool ran = false;
    EXPECT_TRUE(mapped->read_guarded([&] { ran = true; }).ok());
    EXPECT_TRUE(ran);
}

TEST(MappedFile, MissingDirectoryAndFifoAreErrorsWithoutBlocking) {
    twk_test::TempDir dir;
    const auto missing = kolv::MappedFile::open(dir.path() / "nothing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error_text(), std::error_code(ENOENT, std::system_category()).message());
    EXPECT_FALSE(kolv::MappedFile::open(dir.mkdir("folder")).ok());
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a blocking
    // open would hang the test.
    const auto opened = kolv::MappedFile::open(fifo);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error_text(), "not a regular file");
}

TEST(MappedFile, FileTruncatedWhileMappedIsAnErrorNotACrash) {
    twk_test::TempDir dir;
    const long page = sysconf(_SC_PAGESIZE);
    const std::string bytes(static_cast<std::size_t>(page) * 8, 'n');
    const auto path = dir.write("shrinking", bytes);
    const auto mapped = kolv::MappedFile::open(path);
    ASSERT_TRUE(mapped.ok()) << mapped.error_text();
    // Cut after mapping, so the view still spans eight pages while the file has one. Touching the
    // lost pages raises SIGBUS.
    ASSERT_EQ(truncate(path.c_str(), page), 0);

    std::size_t zeros = 0;
    // The body is not broken off: it reads to the end, lost pages read as zeros, and the error
    // comes afterwards. The file holds only 'n', so each zero is a lost byte: with 4096-byte
    // pages, 32768 - 4096 = 28672.
    const auto read = mapped->read_guarded([&] {
        for (std::size_t i = 0; i < mapped->size(); ++i)
            zeros += mapped->data()[i] == 0 ? 1 : 0;
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error_text(), "file shrank while being read");
    EXPECT_EQ(zeros, bytes.size() - static_cast<std::size_t>(page));

    // The next guarded read of an intact file is unaffected.
    const auto intact = kolv::MappedFile::open(dir.write("intact", bytes));
    ASSERT_TRUE(intact.ok());
    EXPECT_TRUE(intact->read_guarded([] {}).ok());
}

// The buffer is reused: a read into one that held a longer file leaves nothing of it behind,
// and a file over the limit leaves the buffer as it was.
TEST(ReadSmallFile, ReadsUpToTheLimitAndLeavesLargerFilesAlone) {
    twk_test::TempDir dir;
    const std::string bytes = std::string("abc\0def", 7) + std::string(10000, 'x');
    std::string buffer(20000, '?');
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t limit;
        bool read;
    };
    const Case cases[] = {{"under the limit", bytes, bytes.size() + 1, true},
                          {"at the limit", bytes, bytes.size(), true},
                          {"empty", "", 0, true},
                          {"over the limit", bytes, bytes.size() - 1, false}};
    for (const Case& c : cases) {
        const std::string before = buffer;
        const auto read = kolv::read_small_file(dir.write("f.bin", c.bytes), c.limit, buffer);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error_text();
        EXPECT_EQ(*read, c.read) << c.what;
        EXPECT_EQ(buffer, c.read ? c.bytes : before) << c.what;
    }
}

TEST(ReadSmallFile, MissingDirectoryAndFifoAreErrorsWithoutBlocking) {
    twk_test::TempDir dir;
    std::string buffer;
    const auto missing = kolv::read_small_file(dir.path() / "nothing", 100, buffer);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error_text(), std::error_code(ENOENT, std::system_category()).message());
    EXPECT_FALSE(kolv::read_small_file(dir.mkdir("folder"), 100, buffer).ok());
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto opened = kolv::read_small_file(fifo, 100, buffer);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error_text(), "not a regular file");
}

// The hint to read ahead is only a hint: on what cannot be read it returns at once (a FIFO
// without a writer included), and a file hinted in part, or whole, reads as it is.
TEST(ReadAhead, ReturnsAtOnceOnWhatCannotBeReadAndChangesNoRead) {
    twk_test::TempDir dir;
    kolv::read_ahead(dir.path() / "nothing", 4096);
    kolv::read_ahead(dir.mkdir("folder"), 4096);
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    kolv::read_ahead(fifo, 4096);
    const std::string bytes = std::string("abc\0def", 7) + std::string(100000, 'x');
    const auto path = dir.write("f.bin", bytes);
    std::string buffer;
    for (const std::size_t hinted : {std::size_t{0}, std::size_t{10}, bytes.size() * 2}) {
        kolv::read_ahead(path, hinted);
        const auto read = kolv::read_small_file(path, bytes.size(), buffer);
        ASSERT_TRUE(read.ok()) << read.error_text();
        EXPECT_EQ(buffer, bytes) << hinted;
    }
}

} // namespace
