// What the editor accepts it saves, and what it saves it opens: random sequences of commands
// through the window logic, in every mode, with typed extremes, imports, duplicates, mirrors
// and drags. After each sequence the car is saved and opened again (it must open and be the
// same car), then undone back to its first state (it must give the bytes it started from),
// then saved with File > Save and opened with File > Open.
//
// Seeded and repeatable: each sequence has its own seed, printed when it fails; run one
// again with VORNELLE_PROPERTY_SEED=<seed> VORNELLE_PROPERTY_RUNS=1. Every control a mode's
// panel offers, and every menu command that stays in the mode, is reached at least once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "addon_car.h"
#include "editing/colors.h"
#include "exchange/exchange.h"
#include "model/bytes.h"
#include "model/fce_io.h"
#include "model/limits.h"
#include "panel_fixture.h"

namespace vornelle {
namespace {

using paneltest::PutSampleCar;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRunsPerMode = 8;  // the sanitizers make each step some ten times slower
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kRunsPerMode = 8;
#else
constexpr int kRunsPerMode = 40;
#endif
#else
constexpr int kRunsPerMode = 40;
#endif
constexpr int kStepsPerRun = 40;  // within the 62 undo steps a history keeps

// The bytes Save would write for the car.
std::vector<std::uint8_t> SavedBytes(const CarModel& model) {
  auto copy = std::make_unique<CarModel>(model);
  StoreEditedColors(*copy);  // as Save does
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  EXPECT_TRUE(SaveModel(*copy, light, file));
  // Every byte as written: the editor's marks (selected triangles, back-facing ones, the
  // current part) are not in the file, so nothing is masked here.
  std::vector<std::uint8_t> bytes = file.bytes();
  return bytes;
}

const char* const kNumbers[] = {"1500000", "1e30",  "-1e30", "1000000", "-1000000", "999999.5",
                                "0",       "12,5",  "-3.25", "nan",     "inf",      "abc",
                                "1e39",    "0.001", "7",     "-0.5",    "250",      "-999999"};
const char* const kNames[] = {
    "",
    ":HB",
    "Spoiler",
    ":OD",
    ":LB",
    "\x96\xB1\xB0 name",
    "a-name-that-is-far-longer-than-the-sixty-three-characters-a-name-holds-x"};

// The controls a mode offers: shown and enabled panel controls and buttons, less the top
// strip, whose mode buttons end the history and whose file buttons leave the sequence.
std::vector<int> OfferedControls(HeadlessPlatform& hp) {
  std::vector<int> ids;
  for (const auto& [id, c] : hp.controls.controls) {
    const bool button = id >= kButtonFirst && id <= kButtonLast;
    const bool control = id >= 2001 && id <= 2051;
    if (!(button || control) || !c.shown || !c.enabled) continue;
    if (button && (id <= 1204 || id == 1225 || (id >= 1230 && id <= 1238))) continue;
    if (id >= 2040 && id <= 2044) continue;  // titles and frames
    ids.push_back(id);
  }
  return ids;
}

// Menu commands and accelerators that keep the mode and its history.
const int kMenuCommands[] = {kCmdUndo,
                             kCmdRedo,
                             kCmdWireframes,
                             kCmdSolid,
                             kCmdTextures,
                             kCmdNormals,
                             kCmdTransparentWindows,
                             kCmdSolidWindows,
                             kCmdHideWindows,
                             kCmdAbout,
                             kCmdHelp,
                             1100,
                             1110,
                             1111,
                             1112,
                             1113,
                             1114,
                             1115,
                             1116};

// Whose turn it is among the controls and the menu commands of a mode.
struct Turns {
  std::size_t control = 0, menu = 0;
};

class CommandRun {
 public:
  CommandRun(unsigned seed, int mode, Turns& turns) : random_(seed), mode_(mode), turns_(turns) {
    PutSampleCar(hp);
    // A small car of another tool's (159 vertices, below the 260 from which the smoothing
    // data carry their part tables, and no smoothing data of ours) beside the sample car.
    hp.files.files["/cars/addon.fce"] = test::AddOnCarFce4();
    hp.files.directories.insert("/parts");
    hp.files.files["/parts/edge.obj"] = Text(
        "v 1000000 0 0\nv 0 -1000000 0\nv 0 0 1000000\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    hp.files.files["/parts/small.obj"] =
        Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    hp.files.files["/parts/far.obj"] = Text("v 2000000 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n");
    editor = std::make_unique<Editor>(hp.platform);
    EXPECT_TRUE(CreateMainWindow(*editor, host, 800, 600));
    OnSize(*editor, 800, 600);
  }

  static std::vector<std::uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  bool OpenCar(const std::string& path) {
    hp.dialogs.file_answers.push_back({true, path, 1});
    OnCommand(*editor, kCmdOpen, 0, false);
    return editor->model.ModelLoaded && editor->car.file == path;
  }

  void EnterMode() {
    OnCommand(*editor, kCmdModeFirst + mode_, 0, false);
    offered = OfferedControls(hp);
  }

  // One step; returns the command it reached (0 for a mouse drag or an idle step).
  int Step() {
    const int kind = Pick(100);
    // Controls and menu commands take turns across the runs of a mode, so that a few runs
    // already reach each of them; what they are given and what comes between is random.
    if (kind < 55 && !offered.empty()) return Control(offered[turns_.control++ % offered.size()]);
    if (kind < 80) {
      Drag();
      return 0;
    }
    if (kind < 95) {
      const int id = kMenuCommands[turns_.menu++ % std::size(kMenuCommands)];
      OnCommand(*editor, id, 0, false);
      return id;
    }
    for (int i = Pick(4); i >= 0; --i) IdleStep(*editor);
    return 0;
  }

  int Control(int id) {
    Controls& c = hp.controls;
    switch (id) {
      case kNameBox:
        hp.dialogs.entry_answers.push_back(kNames[Pick(static_cast<int>(std::size(kNames)))]);
        OnCommand(*editor, id, 0, true);
        break;
      case kValueBoxX:
      case kValueBoxY:
      case kValueBoxZ:
        hp.dialogs.entry_answers.push_back(
            Chance(20) ? std::to_string(Pick(2000001) - 1000000)
                       : kNumbers[Pick(static_cast<int>(std::size(kNumbers)))]);
        OnCommand(*editor, id, 0, true);
        break;
      case kPanelScrollBar: {
        // A drag of the thumb tracks, then ends where it was let go, as the scroll bar sends.
        const int code = Pick(6), position = Pick(101);
        OnHorizontalScroll(*editor, code, position);
        if (code == kScrollThumbTrack) OnHorizontalScroll(*editor, kScrollThumbPosition, position);
        break;
      }
      case kButtonImportPart: {
        static const char* const kFiles[] = {"/parts/edge.obj", "/parts/small.obj",
                                             "/parts/far.obj", "/parts/gone.obj"};
        hp.dialogs.file_answers.push_back({true, kFiles[Pick(4)], 1});
        OnCommand(*editor, id, 0, true);
        break;
      }
      case kButtonExportPart:
        hp.dialogs.file_answers.push_back(
            {true, Chance(50) ? "/parts/out.obj" : "/parts/out.dxf", 1 + Pick(2)});
        OnCommand(*editor, id, 0, true);
        break;
      default:
        if (c.ItemCount(id) > 0) {
          const int n = c.ItemCount(id);
          if (id == kPartList || id == kFlagList) {
            for (int i = 0; i < n; ++i) c.SetItemSelected(id, i, Chance(30));
            hp.pointer.position = Point{Chance(20) ? 12 : 60, 80};  // the eye icon or the name
          } else {
            c.SetCurrentItem(id, Pick(n));
          }
          if (Chance(15))
            hp.dialogs.entry_answers.push_back(kNames[Pick(static_cast<int>(std::size(kNames)))]);
          OnCommand(*editor, id, Chance(85) ? kListSelectionChanged : kListDoubleClick, true);
        } else if (id == kDriverMovementBox) {
          c.SetCheck(id, Pick(3));
          OnCommand(*editor, id, 0, true);
        } else {
          const Rect r = c.Bounds(id);
          hp.pointer.position = Point{r.left + Pick(std::max(1, r.right - r.left)),
                                      r.top + Pick(std::max(1, r.bottom - r.top))};
          OnCommand(*editor, id, 0, true);
        }
        break;
    }
    return id;
  }

  void Drag() {
    const int width = editor->view.Buffers.Rect.Width, height = editor->view.Buffers.Rect.Height;
    const int button = 1 + Pick(2);
    const int keys = (button == 1 ? 0x01 : 0x02) | (Chance(20) ? 0x08 : 0) | (Chance(5) ? 0x04 : 0);
    int x = kViewLeft + 1 + Pick(std::max(1, width - 2)),
        y = kViewTop + 1 + Pick(std::max(1, height - 2));
    hp.pointer.position = Point{x, y};
    OnMouseDown(*editor, button, keys, x, y);
    for (int i = Pick(5); i >= 0; --i) {
      const int step = Chance(10) ? 3000 : 80;
      x += Pick(2 * step + 1) - step;
      y += Pick(2 * step + 1) - step;
      hp.pointer.position = Point{x, y};
      OnMouseMove(*editor, keys, x, y);
    }
    OnMouseUp(*editor, button, keys & ~0x03, x, y);
  }

  HeadlessPlatform hp;
  RecordingWindowHost host;
  std::unique_ptr<Editor> editor;
  std::vector<int> offered;

 private:
  std::mt19937 random_;
  int mode_;
  Turns& turns_;
};

// Boxes that mean the editor made or read a file it should not have.
std::string FirstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size())
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      std::string where = "byte " + std::to_string(i);
      if (i >= kFceHeaderSize && a.size() >= kFceHeaderSize) {
        int table = 0;
        for (int k = 0; k < 14; ++k)
          if (i - kFceHeaderSize >= GetU32(a.data() + 0x14 + 4 * k)) table = k;
        where += " (table " + std::to_string(table) + ", " +
                 std::to_string(i - kFceHeaderSize - GetU32(a.data() + 0x14 + 4 * table)) +
                 " bytes in; " + std::to_string(a[i]) + " against " + std::to_string(b[i]) + ")";
      }
      return where;
    }
  return "none";
}

std::string BadBox(const std::vector<std::string>& shown) {
  for (const std::string& s : shown)
    if (s.find("/parts/gone.obj") ==
            std::string::npos &&  // a file the sequence asks for on purpose
        (s.find("damaged") != std::string::npos ||
         s.find("couldn't be restored") != std::string::npos || s.rfind("Error: Error:", 0) == 0 ||
         s.find("not an FCE") != std::string::npos))
      return s;
  return {};
}

unsigned EnvNumber(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST(Property, WhatTheEditorAcceptsItSavesAndWhatItSavesItOpens) {
  const unsigned base = EnvNumber("VORNELLE_PROPERTY_SEED", 20261218);
  const int runs = static_cast<int>(EnvNumber("VORNELLE_PROPERTY_RUNS", kRunsPerMode));
  std::map<int, std::set<int>> offered, reached;
  std::map<int, Turns> turns;
  for (int mode = 0; mode <= 4; ++mode) {
    for (int run = 0; run < runs; ++run) {
      const unsigned seed = base + 1000u * static_cast<unsigned>(mode) + static_cast<unsigned>(run);
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", seed " << seed
                                      << " (VORNELLE_PROPERTY_SEED=" << seed - 1000u * mode
                                      << " VORNELLE_PROPERTY_RUNS=1 repeats it)");
      CommandRun r(seed, mode, turns[mode]);
      const std::string car = run % 2 ? "/cars/addon.fce" : "/cars/demo.fce";
      ASSERT_TRUE(r.OpenCar(car));
      r.EnterMode();
      ASSERT_EQ(r.editor->view.EditMode, mode);
      offered[mode].insert(r.offered.begin(), r.offered.end());
      const std::vector<std::uint8_t> first = SavedBytes(r.editor->model);
      r.hp.messages.shown.clear();

      for (int step = 0; step < kStepsPerRun && r.editor->model.ModelLoaded; ++step) {
        const int id = r.Step();
        if (id) reached[mode].insert(id);
        ASSERT_EQ(r.editor->view.EditMode, mode) << "step " << step << " command " << id;
      }
      ASSERT_TRUE(r.editor->model.ModelLoaded);
      ASSERT_EQ(BadBox(r.hp.messages.shown), "");
      StopAnimation(*r.editor);

      // Saved and opened again, it is the same car: its next save gives the same bytes.
      const std::vector<std::uint8_t> saved = SavedBytes(r.editor->model);
      {
        RecordingMessages messages;
        MemoryFile file(messages, saved);
        auto reopened = std::make_unique<CarModel>();
        reopened->CurrentPart = r.editor->model.CurrentPart;  // as opening a file keeps it
        Light light;
        ASSERT_TRUE(LoadModel(*reopened, light, messages, file, false))
            << (messages.shown.empty() ? "" : messages.shown[0]);
        BuildWorkingColors(*reopened);  // as opening a file does
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];
        const auto again = SavedBytes(*reopened);
        const auto& expected = saved;
        EXPECT_FALSE(reopened->SmoothingDataRejected) << "the saved smoothing data are refused";
        EXPECT_TRUE(again == expected)
            << "the reopened car differs at " << FirstDifference(again, expected);
      }

      // Undone back to the first state, it is the car it started from, byte for byte.
      for (int guard = 0; guard < 64 && !MenuGrayed(*r.editor, kCmdUndo); ++guard)
        OnCommand(*r.editor, kCmdUndo, 0, false);
      ASSERT_TRUE(r.editor->model.ModelLoaded);
      EXPECT_EQ(BadBox(r.hp.messages.shown), "");
      const auto undone = SavedBytes(r.editor->model);
      EXPECT_TRUE(undone == first)
          << "undo did not lead back to the start: " << FirstDifference(undone, first);

      // File > Save writes the car over its file, and File > Open takes it back.
      r.editor->model.Modified = true;
      OnCommand(*r.editor, kCmdSave, 0, false);
      EXPECT_FALSE(r.editor->model.Modified);
      r.hp.messages.shown.clear();
      r.hp.files.files.erase(car + ".other");
      ASSERT_TRUE(r.OpenCar(car));
      EXPECT_EQ(BadBox(r.hp.messages.shown), "");
      if (testing::Test::HasFailure()) return;
    }
  }
  // Every control each mode offered, and every menu command, was reached.
  for (int mode = 0; mode <= 4; ++mode) {
    std::ostringstream missing;
    for (int id : offered[mode])
      if (!reached[mode].count(id)) missing << " " << id;
    for (int id : kMenuCommands)
      if (!reached[mode].count(id)) missing << " " << id;
    EXPECT_EQ(missing.str(), "") << "mode " << mode << " never reached:";
  }
}

}  // namespace
}  // namespace vornelle
