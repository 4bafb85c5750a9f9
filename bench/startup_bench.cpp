// Start-up to first paint, each run a fresh process, side by side in one sitting:
//
//   bench_startup [ROUNDS] [TRIANGLES]
//
// makes the grid car of TRIANGLES (400,000 by default) in a private temporary folder, then for
// ROUNDS rounds (7 by default) starts, in turn, a minimal Qt window (the anchor: a QWidget that
// fills itself), the editor with the sample car, the editor with the large car, and the editor
// with the large car with transparent huge pages turned off for that process
// (PR_SET_THP_DISABLE, which the started program inherits). Each child prints the time of its
// first paint that shows what it was asked to show (the car loaded, for the editor) and its
// peak resident memory, and ends at once. The driver reports, per kind, the median time from
// its spawn to that paint and the median peak memory, and the ratios the targets are set in:
// the sample car's start against the minimal window, the large car's against the same with
// huge pages off (time and memory).
//
// It needs a display (run it under xvfb-run with a 1920x1080 screen, as the figures in the
// notes are taken) or QT_QPA_PLATFORM=offscreen. The editor reads its Qt settings from a
// fresh INI file in the temporary folder, so the user's own are never read nor written.
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "platform/headless.h"
#include "qt/editor_app.h"

extern char** environ;

namespace {

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The peak resident memory of this process image (VmHWM: unlike the rusage maximum, it
// starts again at exec, so the driver's own memory does not count).
long PeakKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// Prints the paint's time and the peak memory and ends the process without tearing down.
[[noreturn]] void Report() {
  std::printf("PAINT %.3f %ld\n", MonotonicMs(), PeakKiB());
  std::fflush(stdout);
  _exit(0);
}

// Reports after the first paint of the widget named `name` for which `ready` holds.
class FirstPaint : public QObject {
 public:
  FirstPaint(const char* name, bool (*ready)(void*), void* context)
      : name_(name), ready_(ready), context_(context) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && object->objectName() == QLatin1String(name_) &&
        (!ready_ || ready_(context_))) {
      seen_ = true;
      // After the paint has been done and handed to the window system.
      QTimer::singleShot(0, [] { Report(); });
    }
    return false;
  }

 private:
  const char* name_;
  bool (*ready_)(void*);
  void* context_;
  bool seen_ = false;
};

class MinimalWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(0xC0C0C0));
  }
};

int MinimalChild(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint filter("minimal", nullptr, nullptr);
  app.installEventFilter(&filter);
  MinimalWindow window;
  window.setObjectName("minimal");
  window.resize(1280, 720);
  window.show();
  return app.exec();
}

int EditorChild(int argc, char** argv, const std::string& settings) {
  const double t0 = MonotonicMs();
  QApplication app(argc, argv);
  const double t1 = MonotonicMs();
  vornelle::EditorOptions options;
  options.settingsFile = settings;
  vornelle::EditorApp editor(options);
  const double t2 = MonotonicMs();
  if (!editor.window().created()) return 1;
  const bool withCar = QCoreApplication::arguments().size() > 1;
  FirstPaint filter(
      "client",
      withCar
          ? +[](void*
                    e) { return static_cast<vornelle::EditorApp*>(e)->editor().model.ModelLoaded; }
          : nullptr,
      &editor);
  app.installEventFilter(&filter);
  editor.show();
  const double t3 = MonotonicMs();
  editor.openArguments(QCoreApplication::arguments());
  const double t4 = MonotonicMs();
  if (std::getenv("VORNELLE_BENCH_PHASES"))
    std::fprintf(stderr, "phases: main %.3f app %.1f editor %.1f show %.1f open %.1f ms\n", t0,
                 t1 - t0, t2 - t1, t3 - t2, t4 - t3);
  return app.exec();
}

struct Sample {
  double ms = 0;
  long kib = 0;
};

// Starts this program as a child of `kind`; false when it did not report.
bool RunChild(const std::string& self, const std::string& kind, const std::string& settings,
              const std::string& car, bool hugePagesOff, Sample& sample) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> args = {self, "--child", kind, settings};
  if (!car.empty()) args.push_back(car);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The setting is inherited by the child and kept over its exec; this process takes it back.
  if (hugePagesOff) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
  const double start = MonotonicMs();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  if (hugePagesOff) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  double painted = 0;
  long kib = 0;
  const std::size_t at = out.find("PAINT ");
  if (at == std::string::npos ||
      std::sscanf(out.c_str() + at, "PAINT %lf %ld", &painted, &kib) != 2)
    return false;
  sample = {painted - start, kib};
  return true;
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int Driver(const std::string& self, int rounds, std::uint32_t triangles) {
  vornelle::RecordingMessages messages;
  auto files = vornelle::MakePosixFileSystem(messages);
  const std::string folder = files->MakePrivateTempDirectory("vornelle-startup-");
  const std::string large = folder + "/large.fce";
  {
    auto model = std::make_unique<vornelle::CarModel>();
    vornelle::Light light;
    if (!vornelle::BuildGridCar(*model, messages, triangles, 12) ||
        !vornelle::SaveModelFile(*model, light, *files, messages, large)) {
      std::fprintf(stderr, "could not make the large car\n");
      return 1;
    }
  }
  const std::string sample = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";
  struct Kind {
    const char* name;
    const char* child;
    std::string car;
    bool hugePagesOff;
  };
  const std::vector<Kind> kinds = {{"minimal Qt window", "minimal", "", false},
                                   {"editor, sample car", "editor", sample, false},
                                   {"editor, large car", "editor", large, false},
                                   {"editor, large car, THP off", "editor", large, true}};
  std::map<std::string, std::vector<double>> ms, mib;
  for (int round = 0; round < rounds; ++round)
    for (const Kind& kind : kinds) {
      const std::string settings = folder + "/settings-" + std::to_string(round) + ".ini";
      Sample s;
      if (!RunChild(self, kind.child, settings, kind.car, kind.hugePagesOff, s)) {
        std::fprintf(stderr, "%s: the child did not report a paint\n", kind.name);
        return 1;
      }
      ms[kind.name].push_back(s.ms);
      mib[kind.name].push_back(static_cast<double>(s.kib) / 1024.0);
      files->Delete(settings);
    }
  files->Delete(large);
  files->RemoveDirectory(folder);
  std::printf("start to first paint, %d rounds interleaved, large car %u triangles\n", rounds,
              triangles);
  for (const Kind& kind : kinds)
    std::printf("  %-28s median %7.1f ms   peak %6.1f MiB\n", kind.name, MedianOf(ms[kind.name]),
                MedianOf(mib[kind.name]));
  const auto ratio = [&](const char* a, const char* b, auto& table) {
    const double d = MedianOf(table[b]);
    return d > 0 ? MedianOf(table[a]) / d : 0.0;
  };
  std::printf("RESULT sample_vs_minimal=%.2f large_vs_thp_off=%.2f large_memory_vs_thp_off=%.2f\n",
              ratio("editor, sample car", "minimal Qt window", ms),
              ratio("editor, large car", "editor, large car, THP off", ms),
              ratio("editor, large car", "editor, large car, THP off", mib));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    const std::string kind = argv[2], settings = argv[3];
    // The child's own arguments for Qt: the program and the car, if any.
    std::vector<char*> rest = {argv[0]};
    for (int i = 4; i < argc; ++i) rest.push_back(argv[i]);
    rest.push_back(nullptr);
    int restCount = static_cast<int>(rest.size()) - 1;
    return kind == "minimal" ? MinimalChild(restCount, rest.data())
                             : EditorChild(restCount, rest.data(), settings);
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const auto triangles =
      static_cast<std::uint32_t>(argc > 2 ? std::max(1, std::atoi(argv[2])) : 400000);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  return Driver(self, rounds, triangles);
}
