// The platform layer: message boxes, files on POSIX and in memory, fault injection.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/headless.h"

namespace vornelle {
namespace {

// Exercises message boxes and file access, first with the in-memory classes and then with the
// POSIX file system. RecordingMessages keeps what would be shown as text in `shown`, so a test
// proves both the wording of an error and, by an empty list, that a failure stayed silent.
// MemoryFileSystem holds contents in its `files` map and takes faults by path, which the tests set
// before the call meant to fail. The POSIX tests share a fixture that gives each of them a new
// folder under /tmp.
TEST(Messages, SystemErrorShowsTheCodeAndNothingForZero) {
  RecordingMessages m;
  m.SystemError(0);
  EXPECT_TRUE(m.shown.empty());
  m.SystemError(28);
  m.Error("Out of memory!");
  m.Message("Hello");
  EXPECT_EQ(m.shown, (std::vector<std::string>{"Error: Error:28 (No space left on device)",
                                               "Error: Out of memory!", "Message: Hello"}));
}

TEST(Messages, QuestionsAnswerFromTheScriptThenOkAndYes) {
  RecordingMessages m;
  // Each kind of question has its own script, used from the front. Q1 takes the only false, so Q2
  // falls back to true; A and B use up the three-way list, so C gets Yes. All five are recorded,
  // scripted or not.
  m.question_answers = {false};
  m.three_way_answers = {Answer::Cancel, Answer::No};
  EXPECT_FALSE(m.Question("Q1"));
  EXPECT_TRUE(m.Question("Q2"));
  EXPECT_EQ(m.ThreeWay("A"), Answer::Cancel);
  EXPECT_EQ(m.ThreeWay("B"), Answer::No);
  EXPECT_EQ(m.ThreeWay("C"), Answer::Yes);
  EXPECT_EQ(m.shown.size(), 5u);
  EXPECT_EQ(m.shown[0], "Question: Q1");
}

TEST(MemoryFile, ReadsSucceedOnlyWhenEveryByteCame) {
  RecordingMessages m;
  MemoryFile f(m, {1, 2, 3, 4, 5});
  std::uint8_t b[4] = {};
  ASSERT_TRUE(f.Read(b, 3));
  EXPECT_EQ(b[2], 3);
  EXPECT_FALSE(f.Read(b, 3));    // two left
  EXPECT_TRUE(m.shown.empty());  // the end of a file carries no error code
  // Counting from the end makes the next read independent of where the failed one left the
  // position: 5 - 2 = 3, so it yields the bytes 4 and 5.
  ASSERT_TRUE(f.Seek(-2, SeekFrom::End));
  ASSERT_TRUE(f.Read(b, 2));
  EXPECT_EQ(b[1], 5);
  // The position is 5 here, so -10 would land before the start; unlike a short read, that is
  // reported as an error.
  EXPECT_FALSE(f.Seek(-10, SeekFrom::Current));
  EXPECT_EQ(m.shown, std::vector<std::string>{"Error: Error:22 (Invalid argument)"});
  ASSERT_TRUE(f.Seek(100, SeekFrom::Start));  // beyond the end: reads then fail
  EXPECT_FALSE(f.Read(b, 1));
}

TEST(MemoryFile, WritesGrowTheFileAndFailPastTheLimit) {
  RecordingMessages m;
  MemoryFile f(m);
  f.FailWritesAfter(6);
  const std::uint8_t data[4] = {9, 8, 7, 6};
  EXPECT_TRUE(f.Write(data, 4));
  EXPECT_FALSE(f.Write(data, 4));
  EXPECT_EQ(m.shown, std::vector<std::string>{"Error: Error:28 (No space left on device)"});
  // The second write would have reached 8 bytes, above the limit of 6. It adds none of its bytes
  // here, so the size stays 4 and not 6.
  EXPECT_EQ(f.bytes().size(), 4u);
  f.Close();
  // Closing a second time must be harmless.
  f.Close();
  EXPECT_TRUE(f.closed());
}

// Appends, writes over bytes already there, and writes past the end after a seek (the gap
// reads as zeros); room made ahead changes none of it, and the bytes can be taken out whole.
TEST(MemoryFile, WritesAppendOverwriteAndFillAGapWithZeros) {
  RecordingMessages m;
  MemoryFile f(m);
  f.Reserve(64);
  const std::uint8_t a[4] = {1, 2, 3, 4}, b[2] = {8, 9};
  ASSERT_TRUE(f.Write(a, 4));
  ASSERT_TRUE(f.Write(a, 4));
  // The file holds 8 bytes by now. Writing two at offset 2 replaces the first 3 and 4 and leaves
  // the position at 4, without cutting off the rest.
  ASSERT_TRUE(f.Seek(2, SeekFrom::Start));
  ASSERT_TRUE(f.Write(b, 2));
  EXPECT_EQ(f.Position(), 4);
  // 8 + 3 = 11, so the write fills offsets 11 and 12, offsets 8 to 10 become zeros, and the size
  // ends at 13. The empty write after it succeeds and changes nothing.
  ASSERT_TRUE(f.Seek(3, SeekFrom::End));
  ASSERT_TRUE(f.Write(b, 2));
  ASSERT_TRUE(f.Write(a, 0));
  const std::vector<std::uint8_t> expected = {1, 2, 8, 9, 1, 2, 3, 4, 0, 0, 0, 8, 9};
  EXPECT_EQ(f.bytes(), expected);
  EXPECT_EQ(f.Size(), 13);
  EXPECT_EQ(f.TakeBytes(), expected);
  EXPECT_TRUE(f.bytes().empty());
  EXPECT_TRUE(m.shown.empty());
}

TEST(MemoryFileSystem, ADiskFullWriteLeavesTheHalfWrittenFileVisible) {
  RecordingMessages m;
  MemoryFileSystem fs(m);
  fs.fail_writes_after["/a"] = 5;
  auto f = fs.CreateForWriting("/a");
  ASSERT_TRUE(f);
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(f->Write(data, 8));
  // Five of the eight bytes fitted. They are in the map while `f` is still open, so a test can see
  // a partial file without closing it.
  EXPECT_EQ(fs.files["/a"].size(), 5u);
  EXPECT_EQ(m.shown,
            std::vector<std::string>{"Error: Error:28 (No space left on device) writing '/a'"});
}

TEST(MemoryFileSystem, CreateOpenDeleteAndInjectedFaults) {
  RecordingMessages m;
  MemoryFileSystem fs(m);
  fs.files["/old"] = {1};
  fs.fail_create.insert("/ro");
  // Cleared first, so that EACCES can only come from the call below.
  errno = 0;
  EXPECT_EQ(fs.CreateForWriting("/ro"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(fs.Exists("/ro"));
  // "/old" is in the map, so only the injected fault makes opening it fail; "/missing" fails for
  // want of an entry. The fault does not stop Delete, which succeeds once and then finds nothing.
  fs.fail_open.insert("/old");
  EXPECT_EQ(fs.OpenForReading("/old"), nullptr);
  EXPECT_EQ(fs.OpenForReading("/missing"), nullptr);
  EXPECT_TRUE(fs.Delete("/old"));
  EXPECT_FALSE(fs.Delete("/old"));
  const std::string dir = fs.MakePrivateTempDirectory("vrnl");
  EXPECT_TRUE(fs.IsDirectory(dir));
  // A file whose path lies under the folder makes it non-empty, and RemoveDirectory refuses until
  // that entry is erased.
  fs.files[dir + "/x"] = {};
  EXPECT_FALSE(fs.RemoveDirectory(dir));
  fs.files.erase(dir + "/x");
  EXPECT_TRUE(fs.RemoveDirectory(dir));
  EXPECT_TRUE(m.shown.empty());
}

TEST(MemoryFileSystem, AReaderSeesTheFileAsItWasWhenOpened) {
  RecordingMessages m;
  MemoryFileSystem fs(m);
  fs.files["/f"] = {1, 2, 3};
  auto reader = fs.OpenForReading("/f");
  // Replaces the content behind the open reader, which must still deliver the old three bytes and
  // the old size.
  fs.files["/f"] = {9};
  std::uint8_t b[3];
  ASSERT_TRUE(reader->Read(b, 3));
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(reader->Size(), 3);
}

// Fixture for the real file system. `messages_` is declared before `fs_`, which is made with it,
// so it is also destroyed after it.
class PosixFiles : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name over the X characters in place.
    char pattern[] = "/tmp/vornelle-platform-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs_ = MakePosixFileSystem(messages_);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  RecordingMessages messages_;
  std::unique_ptr<FileSystem> fs_;
  std::string dir_;
};

TEST_F(PosixFiles, WriteReadSeekAndSize) {
  const std::string path = dir_ + "/f.bin";
  {
    // The inner block destroys the writer before the path is opened again for reading.
    auto f = fs_->CreateForWriting(path);
    ASSERT_TRUE(f);
    const char text[] = "abcdef";
    ASSERT_TRUE(f->Write(text, 6));
    EXPECT_EQ(f->Size(), 6);
    EXPECT_EQ(f->Position(), 6);
  }
  auto f = fs_->OpenForReading(path);
  ASSERT_TRUE(f);
  char b[8] = {};
  // From offset 2 of "abcdef" three bytes give "cde"; the zeroed array supplies the terminator
  // that EXPECT_STREQ needs.
  ASSERT_TRUE(f->Seek(2, SeekFrom::Start));
  ASSERT_TRUE(f->Read(b, 3));
  EXPECT_STREQ(b, "cde");
  EXPECT_FALSE(f->Read(b, 2));  // one byte left: the read fails, without an error code
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_FALSE(f->Seek(-100, SeekFrom::Current));
  EXPECT_EQ(messages_.shown.size(), 1u);
  // rfind with position 0 matches only at the start, so this compares the beginning of the message
  // and leaves out the path.
  EXPECT_EQ(messages_.shown[0].rfind("Error: Error:22 (Invalid argument) reading '", 0), 0u);
  f->Close();
  f->Close();
}

TEST_F(PosixFiles, OpeningAFolderOrAMissingFileGivesNothingAndTheReasonInErrno) {
  errno = 0;
  // POSIX lets a folder be opened read-only, so the file system class has to refuse it itself and
  // set EISDIR.
  EXPECT_EQ(fs_->OpenForReading(dir_), nullptr);
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_EQ(fs_->OpenForReading(dir_ + "/missing"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fs_->CreateForWriting(dir_ + "/no/such/file"), nullptr);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(PosixFiles, ReadWholeFileAndDelete) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(dir_ + "/b") << "new";
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(*fs_, messages_, dir_ + "/b", bytes, 100));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  EXPECT_TRUE(fs_->Delete(dir_ + "/b"));
  EXPECT_FALSE(fs_->Delete(dir_ + "/b"));
}

TEST_F(PosixFiles, ReadWholeFileRefusesFilesAboveTheLimitWithoutReadingThem) {
  std::ofstream(dir_ + "/big") << std::string(1000, 'x');
  std::vector<std::uint8_t> bytes;
  // The limit is inclusive: 1000 bytes are refused at 999 and accepted at 1000.
  EXPECT_FALSE(ReadWholeFile(*fs_, messages_, dir_ + "/big", bytes, 999));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{"Error: The file is too large to be read!"});
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ReadWholeFile(*fs_, messages_, dir_ + "/big", bytes, 1000));
  EXPECT_EQ(bytes.size(), 1000u);
  EXPECT_FALSE(ReadWholeFile(*fs_, messages_, dir_ + "/none", bytes, 1000));
  // The earlier message about the size is still in the list, hence back().
  EXPECT_EQ(messages_.shown.back(),
            "Error: Error:2 (No such file or directory) reading '" + dir_ + "/none'");
}

TEST_F(PosixFiles, PrivateTemporaryFoldersAreForThisUserOnly) {
  const std::string made = fs_->MakePrivateTempDirectory("vornelle-test-");
  ASSERT_FALSE(made.empty());
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions for user, group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs_->IsDirectory(made));
  EXPECT_TRUE(fs_->RemoveDirectory(made));
  EXPECT_FALSE(fs_->Exists(made));
}

TEST_F(PosixFiles, CurrentDirectoryFollowsSetCurrentDirectory) {
  // The working directory belongs to the whole process, so it is put back at the end, before
  // TearDown deletes the folder.
  const std::string before = fs_->CurrentDirectory();
  ASSERT_TRUE(fs_->SetCurrentDirectory(dir_));
  char real[4096];
  // The system reports the current directory with links resolved, so `dir_` is resolved too in
  // case /tmp is itself a link.
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(fs_->CurrentDirectory(), real);
  EXPECT_FALSE(fs_->SetCurrentDirectory(dir_ + "/missing"));
  ASSERT_TRUE(fs_->SetCurrentDirectory(before));
}

}  // namespace
}  // namespace vornelle
