// The one writer of user files on the real file system: planted links, links to the target,
// kept permissions, owner and group, refused targets, long names, a full disk, and opening
// that never blocks. Tests run as any user; where the superuser passes a permission check
// the system itself would fail for others, the case runs in a child with the ids of
// "nobody" (65534), as the system's own rule is then tested, not skipped.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/settings.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace vornelle {
namespace {

constexpr uid_t kNobody = 65534;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool Save(FileSystem& fs, Messages& m, const std::string& path, const std::string& text,
          const WriteOptions& options = {}) {
  return WriteFileSafely(fs, m, path, text.data(), text.size(), options);
}

// Runs `body` as the user it is (not the superuser): as "nobody" in a child when the tests
// run as root. Returns what `body` returned, or -1 when the ids could not be dropped.
int AsOrdinaryUser(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

class SafeWrite : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornelle-safe-write-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    fs_ = MakePosixFileSystem(messages_);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }

  RecordingMessages messages_;
  std::unique_ptr<FileSystem> fs_;
  std::string dir_;
};

TEST_F(SafeWrite, NoPlantedLinkRedirectsTheWriteAndNothingIsLeftBeside) {
  // Links wait under the names a careless writer would use; none of them is followed.
  ASSERT_EQ(mkdir(P("work").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(P("other").c_str(), 0755), 0);
  Put(P("other/victim.txt"), "victim");
  for (const char* name : {"car.fce.saving.tmp", "car.fce.tmp", "car.fce~", ".car.fce.swp"})
    ASSERT_EQ(symlink("../other/victim.txt", P(std::string("work/") + name).c_str()), 0);
  Put(P("work/car.fce"), "old car");
  ASSERT_TRUE(Save(*fs_, messages_, P("work/car.fce"), "new car"));
  EXPECT_EQ(Slurp(P("other/victim.txt")), "victim");
  struct stat st;
  ASSERT_EQ(lstat(P("work/car.fce").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Slurp(P("work/car.fce")), "new car");
  EXPECT_EQ(Names(P("work")),
            (std::vector<std::string>{".car.fce.swp", "car.fce", "car.fce.saving.tmp",
                                      "car.fce.tmp", "car.fce~"}));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SafeWrite, ALinkedTargetKeepsItsLinkAndTheFileItNamesGetsTheData) {
  ASSERT_EQ(mkdir(P("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(P("links").c_str(), 0755), 0);
  Put(P("real/car.fce"), "old");
  ASSERT_EQ(chmod(P("real/car.fce").c_str(), 0640), 0);
  // A chain: links/a -> b (relative, same folder) -> ../real/car.fce.
  ASSERT_EQ(symlink("../real/car.fce", P("links/b").c_str()), 0);
  ASSERT_EQ(symlink("b", P("links/a").c_str()), 0);
  ASSERT_TRUE(Save(*fs_, messages_, P("links/a"), "new"));
  char target[64] = {};
  ASSERT_GT(readlink(P("links/a").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "b");
  EXPECT_EQ(Slurp(P("real/car.fce")), "new");
  EXPECT_EQ(ModeOf(P("real/car.fce")), 0640u);
  // The temporary file was made beside the real file, and it is gone.
  EXPECT_EQ(Names(P("real")), std::vector<std::string>{"car.fce"});
  EXPECT_EQ(Names(P("links")), (std::vector<std::string>{"a", "b"}));
  // A link whose file does not exist yet makes the file it names.
  ASSERT_EQ(symlink("../real/new.fce", P("links/n").c_str()), 0);
  ASSERT_TRUE(Save(*fs_, messages_, P("links/n"), "made"));
  EXPECT_EQ(Slurp(P("real/new.fce")), "made");
  // A loop is refused with the system's words.
  ASSERT_EQ(symlink("loop", P("links/loop").c_str()), 0);
  EXPECT_FALSE(Save(*fs_, messages_, P("links/loop"), "x"));
  EXPECT_EQ(
      messages_.shown.back(),
      "Error: Error:40 (Too many levels of symbolic links) writing '" + P("links/loop") + "'");
}

TEST_F(SafeWrite, TheTargetKeepsItsModeOwnerAndGroup) {
  for (mode_t mode : {0600u, 0644u, 0640u, 0444u, 0755u}) {
    const std::string path = P("car" + std::to_string(mode) + ".fce");
    Put(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    // The superuser may write a 0444 file, as the system lets it; it stays 0444.
    ASSERT_TRUE(Save(*fs_, messages_, path, "new")) << std::oct << mode;
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    if (geteuid() == 0) {
      EXPECT_EQ(st.st_uid, kNobody);
      EXPECT_EQ(st.st_gid, kNobody);
    }
  }
  // A new file gets the usual mode less the umask; an undo slot only the user's bits.
  const mode_t mask = umask(022);
  ASSERT_TRUE(Save(*fs_, messages_, P("fresh.fce"), "x"));
  WriteOptions scratch;
  scratch.newMode = 0600;
  scratch.durable = false;
  ASSERT_TRUE(Save(*fs_, messages_, P("vrnl001.tmp"), "x", scratch));
  umask(mask);
  EXPECT_EQ(ModeOf(P("fresh.fce")), 0644u);
  EXPECT_EQ(ModeOf(P("vrnl001.tmp")), 0600u);
}

TEST_F(SafeWrite, AReadOnlyTargetOrFolderIsRefusedNamingTheFileAndKeptAsItWas) {
  Put(P("locked.fce"), "old");
  ASSERT_EQ(chmod(P("locked.fce").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(P("shut").c_str(), 0755), 0);
  Put(P("shut/car.fce"), "old");
  ASSERT_EQ(chmod(P("shut/car.fce").c_str(), 0666), 0);
  ASSERT_EQ(chmod(P("shut").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  // The child cannot report through gtest: it returns a bit per failed expectation.
  const std::string locked = P("locked.fce"), inShut = P("shut/car.fce");
  const int failures = AsOrdinaryUser([&] {
    RecordingMessages m;
    auto fs = MakePosixFileSystem(m);
    int bad = 0;
    if (Save(*fs, m, locked, "new")) bad |= 1;
    if (m.shown !=
        std::vector<std::string>{"Error: Error:13 (Permission denied) writing '" + locked + "'"})
      bad |= 2;
    // The folder takes no new file, though the file itself may be written.
    if (Save(*fs, m, inShut, "new")) bad |= 4;
    if (m.shown.size() != 2 ||
        m.shown[1] != "Error: Error:13 (Permission denied) writing '" + inShut + "': its folder '" +
                          inShut.substr(0, inShut.rfind('/')) +
                          "' takes no new file (the new content is written beside the file "
                          "first)")
      bad |= 8;
    return bad;
  });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Slurp(P("locked.fce")), "old");
  EXPECT_EQ(Slurp(P("shut/car.fce")), "old");
  EXPECT_EQ(Names(P("shut")), std::vector<std::string>{"car.fce"});
  ASSERT_EQ(chmod(P("shut").c_str(), 0755), 0);
}

TEST_F(SafeWrite, NamesOfEveryLengthTheFolderTakesCanBeSaved) {
  // 255 bytes is the longest name; 85 CJK characters are 255 bytes of UTF-8.
  std::string cjk;
  for (int i = 0; i < 85; ++i) cjk += "\xE8\xBD\xA6";  // U+8F66
  for (const std::string& name : {std::string(245, 'a'), std::string(251, 'b') + ".fce", cjk}) {
    ASSERT_EQ(name.size() >= 245, true);
    const std::string path = P(name);
    Put(path, "old");
    ASSERT_TRUE(Save(*fs_, messages_, path, "new")) << name.size();
    EXPECT_EQ(Slurp(path), "new");
  }
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(Names(dir_).size(), 3u);
}

TEST_F(SafeWrite, FoldersPipesAndDevicesAreNeitherWrittenNorOpenedAndNothingBlocks) {
  ASSERT_EQ(mkfifo(P("pipe").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(P("folder").c_str(), 0755), 0);
  // Opening a pipe with no writer would wait forever: the call returns at once.
  errno = 0;
  EXPECT_EQ(fs_->OpenForReading(P("pipe")), nullptr);
  EXPECT_EQ(errno, kNotARegularFile);
  errno = 0;
  EXPECT_EQ(fs_->OpenForReading("/dev/null"), nullptr);
  EXPECT_EQ(errno, kNotARegularFile);
  errno = 0;
  EXPECT_EQ(fs_->OpenForReading(P("folder")), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(Save(*fs_, messages_, P("pipe"), "x"));
  EXPECT_FALSE(Save(*fs_, messages_, P("folder"), "x"));
  EXPECT_EQ(messages_.shown,
            (std::vector<std::string>{
                "Error: '" + P("pipe") + "' is not a regular file (a pipe, a device or a socket)!",
                "Error: Error:21 (Is a directory) writing '" + P("folder") + "'"}));
  struct stat st;
  ASSERT_EQ(lstat(P("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "pipe"}));
}

TEST_F(SafeWrite, APipeStandingAsTheSettingsFileIsNeitherWaitedOnNorReplaced) {
  ASSERT_EQ(mkfifo(SettingsPath(dir_).c_str(), 0644), 0);
  SettingsRecord record;
  SettingsValues values;
  EXPECT_FALSE(ReadSettings(record, values, *fs_, dir_));
  EXPECT_FALSE(WriteSettings(record, values, *fs_, dir_));
  struct stat st;
  ASSERT_EQ(lstat(SettingsPath(dir_).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"Vornelle.cfg"});
}

TEST_F(SafeWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  Put(P("car.fce"), "old");
  const auto fail = [](File& f) {
    f.Write("half", 4);
    return false;
  };
  EXPECT_FALSE(WriteFileSafely(*fs_, messages_, P("car.fce"), fail));
  EXPECT_EQ(Slurp(P("car.fce")), "old");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"car.fce"});
  // Quiet: the settings file's failures show nothing.
  WriteOptions quiet;
  quiet.quiet = true;
  EXPECT_FALSE(Save(*fs_, messages_, P("no/such/Vornelle.cfg"), "x", quiet));
  EXPECT_TRUE(messages_.shown.empty());
}

// Undo folders: an editor that was killed leaves its folder; the next start removes it, and
// only it: the folders of editors still running stay.
TEST_F(SafeWrite, TheFoldersOfEndedEditorsGoAndThoseOfRunningOnesStay) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ASSERT_EQ(setenv("TMPDIR", dir_.c_str(), 1), 0);
  // Each child makes its folder with a car copy in it, says where, and ends without
  // cleaning up (as a kill does) or waits until told to end.
  auto startEditor = [&](bool stays, int& release) {
    int ready[2], hold[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(hold), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(hold[1]);
      NoMessages quiet;
      auto fs = MakePosixFileSystem(quiet);
      const std::string folder = fs->MakePrivateTempDirectory("vornelle-undo-");
      WriteOptions scratch;
      scratch.newMode = 0600;
      WriteFileSafely(*fs, quiet, folder + "/vrnl001.tmp", "car", 3, scratch);
      (void)!write(ready[1], folder.data(), folder.size());
      close(ready[1]);
      if (stays) {
        char c;
        (void)!read(hold[0], &c, 1);
      }
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char buffer[512] = {};
    EXPECT_GT(read(ready[0], buffer, sizeof buffer - 1), 0);
    close(ready[0]);
    release = hold[1];
    if (!stays) waitpid(pid, nullptr, 0);
    return std::make_pair(std::string(buffer), pid);
  };
  int unused = -1, release = -1;
  const auto [dead, deadPid] = startEditor(false, unused);
  const auto [running, runningPid] = startEditor(true, release);
  close(unused);
  EXPECT_EQ(ModeOf(dead + "/vrnl001.tmp"), 0600u);
  ASSERT_EQ(mkdir(P("vornelle-undo-old").c_str(), 0700), 0);  // no lock file: left alone
  const std::string mine = fs_->MakePrivateTempDirectory("vornelle-undo-");
  ASSERT_FALSE(mine.empty());

  EXPECT_EQ(fs_->RemoveAbandonedTempDirectories("vornelle-undo-"), 1);
  struct stat st;
  EXPECT_NE(stat(dead.c_str(), &st), 0) << "the killed editor's folder is gone";
  EXPECT_EQ(stat((running + "/vrnl001.tmp").c_str(), &st), 0) << "the running one keeps its own";
  EXPECT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(stat(P("vornelle-undo-old").c_str(), &st), 0);

  // Once the second editor has ended too, its folder goes at the next start.
  close(release);
  waitpid(runningPid, nullptr, 0);
  EXPECT_EQ(fs_->RemoveAbandonedTempDirectories("vornelle-undo-"), 1);
  EXPECT_NE(stat(running.c_str(), &st), 0);
  EXPECT_TRUE(fs_->RemoveDirectory(mine));
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A small file system of its own shows a full disk as it is; it needs the right to mount.
class FullDisk : public SafeWrite {
 protected:
  void SetUp() override {
    SafeWrite::SetUp();
    mount_ = P("small");
    ASSERT_EQ(mkdir(mount_.c_str(), 0755), 0);
    if (mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "no right to mount a small tmpfs here (" << std::strerror(errno)
                   << "); the memory file system's fault injection covers the full disk";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount(mount_.c_str());
    SafeWrite::TearDown();
  }
  std::string mount_;
  bool mounted_ = false;
};

TEST_F(FullDisk, TheOldFileStaysByteForByteAndNothingIsLeft) {
  const std::string path = mount_ + "/car.fce";
  Put(path, std::string(20000, 'o'));
  const std::string big(60000, 'n');
  EXPECT_FALSE(Save(*fs_, messages_, path, big));
  EXPECT_EQ(
      messages_.shown,
      std::vector<std::string>{"Error: Error:28 (No space left on device) writing '" + path + "'"});
  EXPECT_EQ(Slurp(path), std::string(20000, 'o'));
  EXPECT_EQ(Names(mount_), std::vector<std::string>{"car.fce"});
  // Once there is room the same save works.
  EXPECT_TRUE(Save(*fs_, messages_, path, std::string(30000, 'n')));
  EXPECT_EQ(Slurp(path).size(), 30000u);
}

TEST(MemoryReplacement, FaultsApplyUnderTheTargetsNameAndKeepTheOldContent) {
  RecordingMessages m;
  MemoryFileSystem fs(m);
  fs.files["/c/car.fce"] = {1, 2, 3};
  fs.fail_writes_after["/c/car.fce"] = 2;
  EXPECT_FALSE(WriteFileSafely(fs, m, "/c/car.fce", "abcd", 4));
  fs.fail_writes_after.clear();
  fs.fail_commit.insert("/c/car.fce");
  EXPECT_FALSE(WriteFileSafely(fs, m, "/c/car.fce", "abcd", 4));
  fs.fail_commit.clear();
  fs.special_files.insert("/c/pipe");
  EXPECT_FALSE(WriteFileSafely(fs, m, "/c/pipe", "abcd", 4));
  EXPECT_EQ(m.shown,
            (std::vector<std::string>{
                "Error: Error:28 (No space left on device) writing '/c/car.fce'",
                "Error: Error:5 (Input/output error) writing '/c/car.fce'",
                "Error: '/c/pipe' is not a regular file (a pipe, a device or a socket)!"}));
  EXPECT_EQ(fs.files["/c/car.fce"], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs.files.size(), 1u);
  EXPECT_TRUE(WriteFileSafely(fs, m, "/c/car.fce", "abcd", 4));
  EXPECT_EQ(fs.files["/c/car.fce"], (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
}

// A save killed in the middle of its writing, in a child process: `named` makes the child use a
// named temporary file instead of an unnamed one. Returns the child's pid.
pid_t KilledSave(const std::string& path, bool named) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (named) setenv("VORNELLE_NO_O_TMPFILE", "1", 1);
    NoMessages quiet;
    auto own = MakePosixFileSystem(quiet);
    WriteFileSafely(*own, quiet, path, [](File& file) {
      const std::string half(50000, 'h');
      if (!file.Write(half.data(), half.size())) return false;
      raise(SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return pid;
}

TEST_F(SafeWrite, AKilledSaveLeavesTheOldFileAndNothingBesideIt) {
  // Only a file system that makes unnamed files (O_TMPFILE) leaves nothing at all; elsewhere
  // the next test's named file and its removal are what there is.
  const int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files in " << dir_ << ": " << std::strerror(errno);
  close(probe);
  Put(P("car.viv"), "old archive");
  KilledSave(P("car.viv"), false);
  EXPECT_EQ(Slurp(P("car.viv")), "old archive");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"car.viv"});
}

TEST_F(SafeWrite, TemporaryFilesOfEndedWritersGoAndThoseOfRunningOnesStay) {
  Put(P("car.viv"), "old archive");
  const pid_t dead = KilledSave(P("car.viv"), true);
  std::vector<std::string> left = Names(dir_);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rfind(".vrnl" + std::to_string(dead) + ".", 0), 0u) << left[0];
  EXPECT_EQ(Slurp(P("car.viv")), "old archive");

  // A writer that still runs keeps its file; so does a file that only looks a bit like ours.
  const pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  const std::string runningFile = ".vrnl" + std::to_string(running) + ".abcdefghij.tmp";
  Put(P(runningFile), "busy");
  Put(P(".vrnl" + std::to_string(dead) + ".short.tmp"), "not ours");
  Put(P(".vrnlabcdefghij.tmp"), "older program");

  EXPECT_TRUE(Save(*fs_, messages_, P("car.viv"), "new archive"));
  EXPECT_EQ(Slurp(P("car.viv")), "new archive");
  std::vector<std::string> kept = {".vrnl" + std::to_string(dead) + ".short.tmp", runningFile,
                                   ".vrnlabcdefghij.tmp", "car.viv"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(dir_), kept);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  // Once it has ended, the editor's clean-up at start takes it too.
  EXPECT_EQ(fs_->RemoveAbandonedTemporaryFiles(P("car.viv")), 1);
  EXPECT_EQ(Names(dir_).size(), 3u);
}

TEST_F(SafeWrite, WithoutFollowingLinksTheNameItselfIsWrittenOrRefused) {
  ASSERT_EQ(mkdir(P("out").c_str(), 0755), 0);
  Put(P("victim.txt"), "victim");
  ASSERT_EQ(symlink("../victim.txt", P("out/car.fce").c_str()), 0);
  ASSERT_EQ(symlink("../newfile", P("out/car00.tga").c_str()), 0);
  Put(P("out/carp.txt"), "old text");
  for (const bool named : {false, true}) {
    if (named) setenv("VORNELLE_NO_O_TMPFILE", "1", 1);
    WriteOptions keep;
    keep.followLinks = false;
    keep.replaceExisting = false;
    for (const char* name : {"out/car.fce", "out/car00.tga", "out/carp.txt"}) {
      errno = 0;
      EXPECT_EQ(fs_->BeginReplacing(P(name), keep), nullptr) << name;
      EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_TRUE(Save(*fs_, messages_, P(named ? "out/new2.bnk" : "out/new1.bnk"), "new", keep));
    unsetenv("VORNELLE_NO_O_TMPFILE");
  }
  WriteOptions replace;
  replace.followLinks = false;
  for (const char* name : {"out/car.fce", "out/car00.tga", "out/carp.txt"})
    EXPECT_TRUE(Save(*fs_, messages_, P(name), name, replace)) << name;
  EXPECT_EQ(Slurp(P("victim.txt")), "victim");
  EXPECT_NE(access(P("newfile").c_str(), F_OK), 0);
  struct stat st;
  for (const char* name : {"out/car.fce", "out/car00.tga", "out/carp.txt"}) {
    ASSERT_EQ(lstat(P(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(Slurp(P(name)), name);
  }
  EXPECT_EQ(Names(P("out")),
            (std::vector<std::string>{"car.fce", "car00.tga", "carp.txt", "new1.bnk", "new2.bnk"}));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"out", "victim.txt"}));
  EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
}  // namespace vornelle
