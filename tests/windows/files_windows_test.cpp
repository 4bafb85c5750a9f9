// The Windows file system behind the platform layer, run under Wine: names in any script,
// long paths, the safe writer's promises (a read-only target, a target another program holds
// open without sharing), and the private temporary folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "model/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/windows_text.h"

namespace vornelle {
namespace {

// Tests in the WindowsFiles fixture act through the file system object under test, then look at
// the disk with direct Win32 calls, so that layer is not judged by its own answers alone. The
// fixture gives each test a new folder and deletes it with everything in it afterwards. Paths are
// kept as UTF-8 and go through WindowsPath on their way to a Win32 call. Errors the writer reports
// collect in messages_, which tests compare word for word or expect to be empty. The memory test
// at the end uses no fixture and checks that large blocks come back cleared after use.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // Process id and test name keep simultaneous runs and different tests apart. CreateDirectoryW
    // fails on a folder that already exists, so a test cannot start among old files.
    const std::string name =
        "vornelle-files-" + std::to_string(GetCurrentProcessId()) + "-" +
        testing::UnitTest::GetInstance()->current_test_info()->name();
    // GetTempPathW ends its result with a backslash, so the name is joined on without a separator.
    dir_ = Utf8FromUtf16(temp) + name;
    ASSERT_TRUE(CreateDirectoryW(WindowsPath(dir_).c_str(), nullptr));
    files_ = MakePosixFileSystem(messages_);
  }
  void TearDown() override { RemoveTree(WindowsPath(dir_)); }

  // Works from the leaves up, because RemoveDirectoryW only removes an empty folder.
  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        // Every listing includes these two entries; following them would recurse into the same
        // folder or climb to its parent.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        // DeleteFileW refuses a read-only file, so the attributes are reset first. The folder
        // check below still works, since it uses the attributes the search had already copied into
        // `entry`.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &entry));
      // An open search keeps a handle on the folder, so it is closed before the folder is removed.
      FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
  }
  // The names in `folder`, as UTF-8.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((WindowsPath(folder) + L"\\*").c_str(), &entry);
    // A folder that cannot be listed gives the same empty result as an empty folder.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8FromUtf16(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
  }
  // A failed read is recorded as a test failure but does not stop the caller, so cleanup that
  // follows a Read still runs.
  std::vector<std::uint8_t> Read(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(*files_, messages_, path, bytes, 1 << 20)) << path;
    return bytes;
  }
  // Returns the writer's result unchecked, since some tests expect a refusal.
  bool Write(const std::string& path, const std::string& text) {
    return WriteFileSafely(*files_, messages_, path, text.data(), text.size());
  }

  std::string dir_;
  RecordingMessages messages_;
  // Declared after messages_, which it is made from, so it is destroyed before it.
  std::unique_ptr<FileSystem> files_;
};

TEST_F(WindowsFiles, NamesInAnyScriptAreTheSameFileInsideAndAtTheApi) {
  // Polish, Cyrillic, Japanese, an emoji outside the basic plane, and a space.
  const std::string leaf = "\xC5\x81\xC3\xB3\x64\xC5\xBA \xD0\xB0\xD0\xB2\xD1\x82\xD0\xBE "
                           "\xE8\xBB\x8A \xF0\x9F\x9A\x97.fce";
  ASSERT_TRUE(Write(dir_ + "/" + leaf, "car"));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{leaf});
  // The same name in UTF-16. The emoji takes four bytes in UTF-8 and two wchar_t units here, a
  // surrogate pair, so a conversion that handles only single units would fail.
  const std::wstring wide = L"\u0141\u00F3d\u017A \u0430\u0432\u0442\u043E \u8ECA \U0001F697.fce";
  EXPECT_EQ(Utf16FromUtf8(leaf), wide);
  EXPECT_NE(GetFileAttributesW((WindowsPath(dir_) + L"\\" + wide).c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Read(dir_ + "\\" + leaf), Bytes("car")) << "either separator names the file";
  EXPECT_TRUE(messages_.shown.empty());
  // C3 opens a two-byte sequence, but 28 is no continuation byte.
  EXPECT_TRUE(Utf16FromUtf8("\xC3\x28").empty()) << "text that is not UTF-8 names nothing";
}

TEST_F(WindowsFiles, PathsLongerThanTheOldLimitAreWrittenAndRead) {
  std::string folder = dir_;
  for (int i = 0; i < 8; ++i) {
    // Each round adds a separator and 40 letters, so eight rounds add 328 characters, already
    // beyond MAX_PATH (260) without the length of dir_.
    folder += "/" + std::string(40, static_cast<char>('a' + i));
    ASSERT_TRUE(CreateDirectoryW(WindowsPath(folder).c_str(), nullptr)) << folder.size();
  }
  const std::string path = folder + "/car.fce";
  ASSERT_GT(path.size(), 300u);
  ASSERT_TRUE(Write(path, "long")) << testing::PrintToString(messages_.shown);
  EXPECT_EQ(Read(path), Bytes("long"));
  // The second write finds an existing target, so replacing is tried at this length as well as
  // creating.
  ASSERT_TRUE(Write(path, "longer")) << "and replaced";
  EXPECT_EQ(Read(path), Bytes("longer"));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"car.fce"});
}

TEST_F(WindowsFiles, ReplacingKeepsTheTargetsAttributesAndLeavesNoTemporaryFile) {
  const std::string path = dir_ + "/car.fce";
  ASSERT_TRUE(Write(path, "old"));
  ASSERT_TRUE(SetFileAttributesW(WindowsPath(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(Write(path, "new content"));
  EXPECT_EQ(Read(path), Bytes("new content"));
  EXPECT_TRUE(GetFileAttributesW(WindowsPath(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // The search lists hidden files too, so a leftover temporary file would show up even if it had
  // taken over the hidden attribute.
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"car.fce"});
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(WindowsFiles, ARelativeNameIsReplacedInTheCurrentFolder) {
  const std::string before = files_->CurrentDirectory();
  ASSERT_TRUE(files_->SetCurrentDirectory(dir_));
  // The results are stored and checked only after the old current folder is back. An assertion
  // that left the test here would keep the process inside dir_, and Windows does not remove a
  // folder that is some process's current one.
  const bool first = Write("car.fce", "old"), second = Write("car.fce", "new");
  const std::vector<std::uint8_t> read = Read("car.fce");
  ASSERT_TRUE(files_->SetCurrentDirectory(before));
  EXPECT_TRUE(first && second) << testing::PrintToString(messages_.shown);
  EXPECT_EQ(read, Bytes("new"));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"car.fce"});
}

// A save that was killed left its temporary file: the next save in that folder removes it,
// but never one of a writer that still runs.
TEST_F(WindowsFiles, TemporaryFilesOfEndedWritersGoAtTheNextSave) {
  const std::string ended = ".vrnl4000000.abcdefghij.tmp";  // no process has this id
  const std::string mine = ".vrnl" + std::to_string(GetCurrentProcessId()) + ".abcdefghij.tmp";
  ASSERT_TRUE(Write(dir_ + "/" + ended, "left"));
  // Planting this file is itself a save in the folder, so the other one may be gone already; the
  // test only fixes the state after the last save.
  ASSERT_TRUE(Write(dir_ + "/" + mine, "mine"));
  ASSERT_TRUE(Write(dir_ + "/car.fce", "car"));
  std::vector<std::string> names = Names(dir_);
  // The search promises no order. After sorting, the name with the leading dot comes first, as '.'
  // is below 'c'.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{mine, "car.fce"}));
}

// The two refusals: the old file stays byte for byte, the box names the file, nothing is left.
TEST_F(WindowsFiles, AReadOnlyOrAHeldTargetIsRefusedAndTheOldFileStays) {
  const std::string path = dir_ + "/car.fce";
  ASSERT_TRUE(Write(path, "old"));

  ASSERT_TRUE(SetFileAttributesW(WindowsPath(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Write(path, "new"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0], "Error: Error:13 (Permission denied) writing '" + path + "'");
  // Lifts the first obstacle, so that the next refusal can only come from the open handle.
  ASSERT_TRUE(SetFileAttributesW(WindowsPath(path).c_str(), FILE_ATTRIBUTE_NORMAL));
  messages_.shown.clear();

  // Another program (the game, say) reads the file and shares it with nobody.
  const HANDLE held = CreateFileW(WindowsPath(path).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Write(path, "new"));
  // Closed before any assertion that could end the test, and before the Read below, which could
  // not open the file while it is held with share mode 0.
  CloseHandle(held);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0],
            "Error: '" + path + "' is open in another program that does not share it: close it there first!");
  messages_.shown.clear();
  EXPECT_EQ(Read(path), Bytes("old"));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"car.fce"});
}

TEST_F(WindowsFiles, ReadSeekSizeAndTheReasonsOfARefusedOpen) {
  const std::string path = dir_ + "/data.bin";
  ASSERT_TRUE(Write(path, "0123456789"));
  auto file = files_->OpenForReading(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 10);
  char buffer[4] = {};
  // Four back from the end of ten bytes is offset 6, so the read gives "6789" and leaves the
  // position at 10.
  ASSERT_TRUE(file->Seek(-4, SeekFrom::End));
  ASSERT_TRUE(file->Read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->Position(), 10);
  EXPECT_FALSE(file->Read(buffer, 1)) << "a read past the end fails";
  ASSERT_EQ(messages_.shown.size(), 0u) << "the end of a file has no error code to show";
  file->Close();

  // Cleared so that the ENOENT below must come from this open and not from an earlier call.
  errno = 0;
  EXPECT_FALSE(files_->OpenForReading(dir_ + "/missing.fce"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(files_->OpenForReading(dir_));
  EXPECT_EQ(errno, EISDIR);
  // NUL is a device name that Windows recognises in any folder, so this open meets something that
  // is neither missing nor a folder.
  EXPECT_FALSE(files_->OpenForReading("NUL"));
  EXPECT_EQ(errno, kNotARegularFile);
  EXPECT_TRUE(files_->IsDirectory(dir_));
  EXPECT_TRUE(files_->Exists(path));
  EXPECT_TRUE(files_->Delete(path));
  EXPECT_FALSE(files_->Exists(path));
  EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(WindowsFiles, CurrentDirectoryIsUtf8WithForwardSlashes) {
  const std::string sub = dir_ + "/\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // "папка"
  ASSERT_TRUE(CreateDirectoryW(WindowsPath(sub).c_str(), nullptr));
  const std::string before = files_->CurrentDirectory();
  ASSERT_TRUE(files_->SetCurrentDirectory(sub));
  // dir_ still has the backslashes from GetTempPathW, so the expected text is converted before
  // comparing.
  std::string expected = sub;
  for (char& c : expected)
    if (c == '\\') c = '/';
  EXPECT_EQ(files_->CurrentDirectory(), expected);
  ASSERT_TRUE(files_->SetCurrentDirectory(before));
}

// The undo folder: under the user's temporary folder, for this user only, gone with its
// store; a folder whose editor has ended is removed by the next one, a running one's stays.
TEST_F(WindowsFiles, PrivateTemporaryFoldersAndThoseOfEndedEditors) {
  // The process id in the prefix limits the removals below to folders of this run, which is what
  // makes their exact counts reliable.
  const std::string prefix = "vornelle-wintest-" + std::to_string(GetCurrentProcessId()) + "-";
  const std::string folder = files_->MakePrivateTempDirectory(prefix);
  ASSERT_FALSE(folder.empty());
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  std::string base = Utf8FromUtf16(temp);
  for (char& c : base)
    if (c == '\\') c = '/';
  // Searching backwards from position 0 can only match at the start, so this is a "begins with"
  // test.
  EXPECT_EQ(folder.rfind(base + prefix, 0), 0u) << folder << " under " << base;

  // Only this user (and the system) may enter it.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(WindowsPath(folder).c_str(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                                  &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  // A null list would mean that everyone has full access, so it has to be ruled out before
  // counting entries.
  ASSERT_NE(acl, nullptr);
  EXPECT_EQ(acl->AceCount, 2u);
  // `acl` points into this block, so it must not be used after this call.
  LocalFree(descriptor);

  // Another editor's folder that it left behind when it ended: a free lock file and a slot.
  const std::string left = base + prefix + "ended1";
  ASSERT_TRUE(CreateDirectoryW(WindowsPath(left).c_str(), nullptr));
  ASSERT_TRUE(Write(left + "/owner.lock", "1234"));
  ASSERT_TRUE(Write(left + "/vrnl001.tmp", "slot"));
  // And one of an editor still running: it holds its lock file open without sharing.
  const std::string running = base + prefix + "running";
  ASSERT_TRUE(CreateDirectoryW(WindowsPath(running).c_str(), nullptr));
  ASSERT_TRUE(Write(running + "/owner.lock", "5678"));
  const HANDLE lock = CreateFileW(WindowsPath(running + "/owner.lock").c_str(), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);

  // Three folders carry the prefix here: this process's own, the ended one and the running one.
  // Only the ended one may go, hence 1.
  EXPECT_EQ(files_->RemoveAbandonedTempDirectories(prefix), 1);
  EXPECT_FALSE(files_->Exists(left));
  EXPECT_TRUE(files_->Exists(running + "/owner.lock"));
  EXPECT_TRUE(files_->Exists(folder)) << "this process's own folder stays";
  CloseHandle(lock);
  // With the lock handle closed, the "running" folder counts as abandoned too. It lies beside
  // dir_, not in it, so TearDown would not remove it.
  EXPECT_EQ(files_->RemoveAbandonedTempDirectories(prefix), 1) << "once its editor has ended";

  EXPECT_TRUE(files_->RemoveDirectory(folder));
  EXPECT_FALSE(files_->Exists(folder));
}

TEST(WindowsMemory, LargeBlocksComeZeroedAndGoBack) {
  const std::size_t bytes = std::size_t{8} << 20;
  auto* p = static_cast<std::uint8_t*>(ZeroedBytes(bytes));
  ASSERT_NE(p, nullptr);
  // The OR is zero only if the first, middle and last bytes of the 8 MiB block are all zero.
  EXPECT_EQ(p[0] | p[bytes / 2] | p[bytes - 1], 0);
  // Leaves a mark, so that a block handed out again without clearing would show 7 in the check on
  // `q`.
  p[bytes - 1] = 7;
  MEMORY_BASIC_INFORMATION info;
  ASSERT_NE(VirtualQuery(p, &info, sizeof info), 0u);
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
  ReleaseZeroedBytes(p, bytes);
  // A block of the same size comes back cleared, and so does one of another size.
  auto* q = static_cast<std::uint8_t*>(ZeroedBytes(bytes));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[bytes - 1], 0);
  ReleaseZeroedBytes(q, bytes);
  auto* other = static_cast<std::uint8_t*>(ZeroedBytes(2 * bytes));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other[0] | other[2 * bytes - 1], 0);
  ReleaseZeroedBytes(other, 2 * bytes);
}

}  // namespace
}  // namespace vornelle
