// Undo and redo: the ring, the per-mode states, the enabling of Undo and Redo, and what
// failures of the file layer leave behind.
#include "model/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/fce_io.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

// [SECTION] Fixtures -------------------------------------------------------------------------

// Records every call of the store into the layers above.
class RecordingHooks final : public UndoHooks {
 public:
  // The hook keeps the latest value, for checks of the menu state, and also logs the call, for
  // checks of the order or the absence of calls. "undo off" in the log therefore stands for
  // SetUndoEnabled(false).
  void SetUndoEnabled(bool enabled) override {
    undo = enabled;
    calls.push_back(std::string("undo ") + (enabled ? "on" : "off"));
  }
  void SetRedoEnabled(bool enabled) override {
    redo = enabled;
    calls.push_back(std::string("redo ") + (enabled ? "on" : "off"));
  }
  void Restored(UndoRestored what) override {
    // The enum's numeric value is the index here, so the names must stay in the order of
    // UndoRestored. A new enumerator needs a name as well, or the lookup runs past the end of the
    // array.
    const char* names[] = {"parts", "surfaces", "dummies", "colors"};
    calls.push_back(std::string("restored ") + names[static_cast<int>(what)]);
  }

  bool undo = true, redo = true;  // deliberately wrong until the store sets them
  std::vector<std::string> calls;
};

// Zero-fills before copying because Fingerprint compares names as whole arrays: bytes left from a
// longer old name would make equal names look different. At most size - 1 characters are copied,
// so a terminating zero always remains.
void SetName(std::array<char, kNameLength>& name, const std::string& text) {
  name.fill(0);
  std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

// A loaded model made in code: parts of the given triangle counts, every part with three
// vertices per triangle unless `vertexCounts` says fewer (corners then wrap around).
void MakeModel(CarModel& m, const std::vector<int>& triangleCounts,
               const std::vector<int>& vertexCounts = {}) {
  RecordingMessages quiet;
  int total = 0;
  for (int n : triangleCounts) total += n;
  // ASSERT_TRUE returns from the function it stands in, which is why this helper and those of Rig
  // return void. A failure here leaves the model unfilled, and the caller carries on after
  // recording it.
  ASSERT_TRUE(AllocateModelStorage(m, quiet, static_cast<std::uint32_t>(total)));
  FceHeader& h = m.Header;
  h.TriangleCount = static_cast<std::uint32_t>(total);
  h.PartCount = static_cast<std::uint32_t>(triangleCounts.size());
  int first = 0, vertexTotal = 0;
  for (int p = 0; p < static_cast<int>(triangleCounts.size()); ++p) {
    int nt = triangleCounts[p];
    // Parts beyond the end of `vertexCounts` fall back to three vertices per triangle, so the
    // default empty list gives unshared corners throughout.
    int nv = p < static_cast<int>(vertexCounts.size()) ? vertexCounts[p] : 3 * nt;
    h.PartFirstTriangle[p] = first;
    // Vertex slots are reserved at three per triangle, whatever number of vertices the part uses.
    // With counts {4, 3, 5} the parts start at triangles 0, 4 and 7 and at vertices 0, 12 and 21.
    h.PartFirstVertex[p] = 3 * first;
    h.PartTriangleCount[p] = nt;
    h.PartVertexCount[p] = nv;
    h.PartPositions[p] = {0.5f * static_cast<float>(p), 0.25f, -1.0f - static_cast<float>(p)};
    SetName(h.PartNames[p], ":P" + std::to_string(p));
    vertexTotal += nv;
    const int base = 3 * first;
    for (int v = 0; v < nv; ++v) {
      float f = static_cast<float>(v);
      // The coordinates depend on the vertex index and the part, so a restore that mixes up
      // vertices or parts changes the fingerprint.
      m.Vertices[base + v] = {f * 0.1f + static_cast<float>(p),
                              static_cast<float>(v % 3) * 0.3f + 0.05f * f,
                              static_cast<float>(v % 2) * 0.2f - 0.01f * f};
      // Damaged positions differ from the intact ones by 0.1 in y, so the two arrays cannot be
      // swapped unnoticed.
      m.DamagedVertices[base + v] = {m.Vertices[base + v].x, m.Vertices[base + v].y - 0.1f,
                                     m.Vertices[base + v].z};
      m.VertexAnimFlags[base + v] = (v % 5 == 0) ? 4 : 0;
    }
    for (int t = 0; t < nt; ++t) {
      Triangle& tr = m.Triangles[first + t];
      tr.VertexBase = static_cast<std::uint32_t>(base);
      // Corners count from the part's own first vertex, which VertexBase holds. The modulo keeps
      // them inside the part when it has fewer vertices: with 34 triangles and 100 vertices,
      // triangle 33 gets corners 99, 0 and 1.
      for (int c = 0; c < 3; ++c) tr.Corners[c] = (3 * t + c) % nv;
      tr.Flags = static_cast<std::uint32_t>(t % 3);
      for (int c = 0; c < 3; ++c) {
        tr.U[c] = 0.1f * static_cast<float>(c) + 0.01f * static_cast<float>(t);
        tr.V[c] = 0.2f * static_cast<float>(c);
      }
    }
    // Face normals must come first: ComputeVertexNormals is given the triangles but no positions,
    // so it depends on the normals already stored in them.
    ComputeFaceNormals(m.Vertices.data() + base, m.Triangles.data() + first, nt);
    ComputeVertexNormals(m.Triangles.data() + first, m.Normals.data() + base, nt, nv);
    m.PartFlags[p] = kPartShown;
    m.GroupCount[p] = 1;
    for (auto& row : m.SmoothingGroups[p]) row = {0, 60};
    first += nt;
  }
  // This total counts the vertices in use, not the reserved slots. A part of 34 triangles with 100
  // vertices reserves 102 slots but adds 100 here.
  h.VertexCount = static_cast<std::uint32_t>(vertexTotal);
  h.DummyCount = 2;
  h.DummyPositions[0] = {1, 2, 3};
  h.DummyPositions[1] = {-1, 2, 3};
  SetName(h.DummyNames[0], "HFLO");
  SetName(h.DummyNames[1], "HFRE");
  h.ColorCount = 3;
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < 3; ++c) {
      // Header colours step by 40 and working colours by 20, and the table number is added to
      // both, so the two sets and their four tables can be told apart. Preset 2 of table 1 has 81
      // in the header and 41 in the working colours.
      h.ColorTable(t)[c] = {static_cast<std::uint8_t>(40 * c + t), 200, 180, 255};
      m.WorkingColors[t][c] = {static_cast<std::uint8_t>(20 * c + t), 100, 90, 255};
    }
  // The current part is recorded twice, as an index and as a flag on the part. Code that moves it
  // has to change both, as Edit does.
  m.CurrentPart = 0;
  m.PartFlags[0] |= kPartCurrent;
  m.ModelLoaded = true;
}

// Copies raw memory, so fingerprints are meant for comparison within one run and not for storage
// or reading.
void Append(std::string& out, const void* data, std::size_t n) {
  out.append(static_cast<const char*>(data), n);
}
// Takes the whole object by its size, including padding if the type has any. Triangles therefore
// go through AppendTriangle, which picks out the fields.
template <typename T>
void Append(std::string& out, const T& value) {
  Append(out, &value, sizeof value);
}
void AppendVector(std::string& out, const Vector3& v) {
  Append(out, v.x);
  Append(out, v.y);
  Append(out, v.z);
}
// Marks is left out, so undo is not held to bringing the selection back, although Edit toggles it.
// The face normal is optional because the Parts comparison leaves it out while the Surfaces one
// includes it.
void AppendTriangle(std::string& out, const Triangle& t, bool withFaceNormal) {
  Append(out, t.SmoothingWord);
  for (int c = 0; c < 3; ++c) Append(out, t.Corners[c]);
  if (withFaceNormal) AppendVector(out, t.FaceNormal);
  Append(out, t.Flags);
  for (int c = 0; c < 3; ++c) Append(out, t.U[c]);
  for (int c = 0; c < 3; ++c) Append(out, t.V[c]);
}

// What a mode's undo must bring back, as bytes.
std::string Fingerprint(int mode, const CarModel& m) {
  std::string out;
  const FceHeader& h = m.Header;
  switch (mode) {
    // Geometry is reached through the part's first vertex and first triangle, but those offsets
    // are not appended. The comparison is thus about what a part contains, not where it lies in
    // the arrays, and unused vertex slots do not count.
    case kModeParts:
      Append(out, h.PartCount);
      Append(out, m.CurrentPart);
      for (int p = 0; p < m.PartCount(); ++p) {
        Append(out, h.PartNames[p]);
        AppendVector(out, h.PartPositions[p]);
        Append(out, h.PartVertexCount[p]);
        Append(out, h.PartTriangleCount[p]);
        Append(out, m.PartFlags[p]);
        Append(out, m.GroupCount[p]);
        Append(out, m.CurrentGroup[p]);
        // Only the groups in use are compared here; rows past GroupCount may differ after a
        // restore without failing a Parts test.
        Append(out, &m.SmoothingGroups[p], sizeof m.SmoothingGroups[p][0] * m.GroupCount[p]);
        for (int v = 0; v < h.PartVertexCount[p]; ++v) {
          AppendVector(out, m.Vertices[h.PartFirstVertex[p] + v]);
          AppendVector(out, m.DamagedVertices[h.PartFirstVertex[p] + v]);
          Append(out, m.VertexAnimFlags[h.PartFirstVertex[p] + v]);
        }
        for (int t = 0; t < h.PartTriangleCount[p]; ++t)
          AppendTriangle(out, m.Triangles[h.PartFirstTriangle[p] + t], false);
      }
      break;
    case kModeSurfaces:
      // Unlike Parts, this case takes whole arrays, unused parts, groups and vertex slots
      // included. Vertex normals and the model's vertex total are not part of it, so tests of
      // their own check those two.
      Append(out, h.PartVertexCount);
      Append(out, m.CurrentGroup);
      Append(out, m.GroupCount);
      Append(out, m.SmoothingGroups);
      for (const Triangle& t : m.Triangles) {
        AppendTriangle(out, t, true);
        Append(out, t.VertexBase);
      }
      for (std::size_t v = 0; v < m.Vertices.size(); ++v) {
        AppendVector(out, m.Vertices[v]);
        AppendVector(out, m.DamagedVertices[v]);
        Append(out, m.VertexAnimFlags[v]);
      }
      break;
    case kModeDummies:
      // All dummy slots are compared, also those past DummyCount, because Edit may change a
      // position or name at any index.
      Append(out, h.DummyCount);
      Append(out, m.CurrentDummy);
      for (const Vector3& v : h.DummyPositions) AppendVector(out, v);
      Append(out, h.DummyNames);
      break;
    case kModeColors:
      Append(out, h.ColorCount);
      Append(out, m.CurrentColor);
      Append(out, m.WorkingColors);
      for (int t = 0; t < 4; ++t) Append(out, h.ColorTable(t));
      break;
  }
  return out;
}

// Edit number k of a mode, as that mode's commands would change the model.
void Edit(int mode, CarModel& m, int k) {
  // The edits depend on k so that successive states differ; the chain test asserts this for its
  // first five edits. Indices are wrapped with a modulo, which requires at least one part or
  // triangle in the model for Parts and Surfaces.
  FceHeader& h = m.Header;
  switch (mode) {
    case kModeParts: {
      int p = k % m.PartCount();
      h.PartPositions[p].x += 1.0f + static_cast<float>(k);
      // The name belongs to the part after the moved one, so one edit touches two parts when there
      // are several. With three parts, k = 4 moves part 1 and renames part 2.
      SetName(h.PartNames[(k + 1) % m.PartCount()], "renamed " + std::to_string(k));
      m.PartFlags[p] ^= kPartShown;
      m.Vertices[h.PartFirstVertex[p]].y += 0.5f;
      // The flag has to be cleared through the old CurrentPart before the index moves; afterwards
      // the old part could no longer be found and two parts would carry the flag.
      m.PartFlags[m.CurrentPart] &= ~kPartCurrent;
      m.CurrentPart = p;
      m.PartFlags[p] |= kPartCurrent;
      break;
    }
    case kModeSurfaces: {
      int nt = static_cast<int>(h.TriangleCount);
      Triangle& t = m.Triangles[k % nt];
      // Multiplication binds tighter than `|`: the multiple of 8 leaves the low three bits free
      // and k & 4 may set one of them. For k = 5 this is 8 * 6 | 4 = 52.
      t.SmoothingWord = static_cast<std::uint16_t>(8 * (k % 7 + 1) | (k & 4));
      t.Flags ^= 0x10;
      t.Marks ^= kMarkSelected;
      t.FaceNormal.x += 0.125f;
      m.Vertices[(3 * k) % m.Vertices.size()].z += 0.25f;
      m.DamagedVertices[(3 * k + 1) % m.Vertices.size()].x -= 0.5f;
      m.VertexAnimFlags[k % m.Vertices.size()] ^= 4;
      // The count falls by one per edit and goes back to 3 once it has reached 1, so it never
      // becomes zero and changes with each edit, even over the 63 edits of the ring test.
      h.PartVertexCount[0] = h.PartVertexCount[0] > 1 ? h.PartVertexCount[0] - 1 : 3;
      m.GroupCount[0] = static_cast<std::uint16_t>(1 + k % 4);
      m.SmoothingGroups[0][1] = {static_cast<std::uint16_t>(8 * k), static_cast<std::uint16_t>(k)};
      // Must follow the new GroupCount, since the modulo keeps the current group below it. For k =
      // 5 there are 2 groups and group 1 is current.
      m.CurrentGroup[0] = static_cast<std::uint16_t>(k % m.GroupCount[0]);
      break;
    }
    case kModeDummies:
      h.DummyCount = static_cast<std::uint32_t>(1 + k % kMaxDummies);
      h.DummyPositions[k % kMaxDummies].x += 1.5f * static_cast<float>(k + 1);
      SetName(h.DummyNames[k % kMaxDummies], "D" + std::to_string(k));
      // Taken modulo the count set above, so the current dummy always exists. The count itself is
      // at least 1, which also keeps the modulo from dividing by zero.
      m.CurrentDummy = k % static_cast<int>(h.DummyCount);
      break;
    case kModeColors:
      m.WorkingColors[k % 4][k % kMaxColors][0] = static_cast<std::uint8_t>(k);
      // A second table is changed in the same edit, so a restore that brings back just one table
      // is noticed. The XOR guarantees a changed byte whatever was there.
      m.WorkingColors[(k + 1) % 4][k % kMaxColors][2] ^= 0x55;
      h.ColorCount = static_cast<std::uint32_t>(1 + k % kMaxColors);
      // The header's table changes along with the working colours, at a different preset index,
      // because undo has to bring back both.
      h.ColorTable(k % 4)[(k + 3) % kMaxColors].hue = static_cast<std::uint8_t>(k * 3);
      m.CurrentColor = k % static_cast<int>(h.ColorCount);
      break;
  }
}

// The order of the members matters: files takes messages, store takes files, messages and hooks,
// and target refers to model, light and pending, so each has to be declared after what it uses.
// Destruction runs backwards, so the store goes while its file system still exists.
struct Rig {
  explicit Rig(std::vector<int> parts = {4, 3, 5}, std::vector<int> vertexCounts = {}) {
    MakeModel(model, parts, vertexCounts);
  }
  RecordingMessages messages;
  MemoryFileSystem files{messages};
  RecordingHooks hooks;
  UndoStore store{files, messages, hooks};
  CarModel model;
  Light light;
  bool pending = false;
  UndoTarget target{model, light, pending};

  // Starting a history stores nothing by itself; the first snapshot, with its last argument true,
  // puts the starting state in slot 1. That state has nothing before it, so Undo stays off and the
  // model does not become modified.
  void Enter(int mode) {
    ASSERT_TRUE(BeginUndoHistory(store, mode));
    ASSERT_EQ(TakeSnapshot(store, target, true), 1);
  }
  // An edit followed by its snapshot, as the window layer does after the handled message.
  void EditAndSnapshot(int mode, int k) {
    Edit(mode, model, k);
    pending = true;
    ASSERT_EQ(TakeSnapshot(store, target, false), 1);
  }
};

// Camera/Light is left out: its snapshots store no state, so a chain of undo steps has nothing to
// return to. A separate test covers that mode.
const int kUndoModes[] = {kModeParts, kModeSurfaces, kModeDummies, kModeColors};

// The result becomes part of the test's name, where GoogleTest allows letters and digits but no
// spaces. Colors is reached through the default branch, so a mode added to the lists needs its own
// case to avoid a duplicate name.
std::string ModeName(const testing::TestParamInfo<int>& info) {
  switch (info.param) {
    case kModeParts:
      return "Parts";
    case kModeSurfaces:
      return "Surfaces";
    case kModeDummies:
      return "Dummies";
    default:
      return "Colors";
  }
}

class UndoChain : public testing::TestWithParam<int> {};

// [SECTION] Per-mode chains ------------------------------------------------------------------

TEST_P(UndoChain, UndoesToTheFirstStateRedoesToTheLastAndANewEditDropsRedo) {
  const int mode = GetParam();
  Rig rig;
  rig.Enter(mode);
  EXPECT_EQ(rig.store.UndoIndex, 1);
  EXPECT_FALSE(rig.hooks.undo);
  EXPECT_FALSE(rig.hooks.redo);
  EXPECT_FALSE(rig.model.Modified) << "the first state of a history is not an edit";

  // states[k] holds the model after k edits. The first snapshot is in slot 1, so states[k] belongs
  // to slot k + 1 until the branch further down.
  std::vector<std::string> states = {Fingerprint(mode, rig.model)};
  for (int k = 1; k <= 5; ++k) {
    rig.EditAndSnapshot(mode, k);
    EXPECT_TRUE(rig.hooks.undo);
    EXPECT_FALSE(rig.hooks.redo);
    EXPECT_TRUE(rig.model.Modified);
    EXPECT_FALSE(rig.pending);
    states.push_back(Fingerprint(mode, rig.model));
    // Without this check an edit that changes nothing would let the undo comparisons pass even if
    // nothing was restored.
    ASSERT_NE(states[k], states[k - 1]) << "edit " << k << " must change the state";
  }

  // Starts at state 5, so the first step lands on 4. Undo must switch off exactly on reaching
  // state 0. The pending flag is raised first to show that a step clears it; otherwise the
  // restored state would be taken for a fresh edit.
  for (int k = 4; k >= 0; --k) {
    rig.pending = true;
    ASSERT_EQ(UndoStep(rig.store, rig.target), 1) << "undo to state " << k;
    EXPECT_EQ(Fingerprint(mode, rig.model), states[k]) << "state " << k;
    EXPECT_EQ(rig.hooks.undo, k > 0);
    EXPECT_TRUE(rig.hooks.redo);
    EXPECT_FALSE(rig.pending);
  }
  EXPECT_EQ(rig.store.UndoIndex, 1);
  // Past the first state there is nothing: no message, nothing changes.
  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
  EXPECT_EQ(rig.store.UndoIndex, 1);
  EXPECT_EQ(Fingerprint(mode, rig.model), states[0]);

  for (int k = 1; k <= 5; ++k) {
    ASSERT_EQ(RedoStep(rig.store, rig.target), 1) << "redo to state " << k;
    EXPECT_EQ(Fingerprint(mode, rig.model), states[k]) << "state " << k;
    EXPECT_TRUE(rig.hooks.undo);
    // Redo stays on for states 1 to 4 and goes off at 5, the newest.
    EXPECT_EQ(rig.hooks.redo, k < 5);
  }
  EXPECT_EQ(RedoStep(rig.store, rig.target), 0);
  EXPECT_EQ(Fingerprint(mode, rig.model), states[5]);

  // Two steps back, then a new edit: the two redo states are gone.
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  // Two steps from state 5 lead to state 3 in slot 4. The new edit then goes into slot 5 over the
  // old state 4, and the old state 5 in slot 6 must no longer be reachable.
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(mode, rig.model), states[3]);
  // The number 40 lies outside the 1 to 5 used before, so the branch is a different edit from the
  // state it replaces.
  rig.EditAndSnapshot(mode, 40);
  const std::string branch = Fingerprint(mode, rig.model);
  EXPECT_FALSE(rig.hooks.redo);
  EXPECT_EQ(RedoStep(rig.store, rig.target), 0);
  EXPECT_EQ(Fingerprint(mode, rig.model), branch);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(mode, rig.model), states[3]);
  ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(mode, rig.model), branch);
  EXPECT_FALSE(rig.hooks.redo);

  // The streamed text is evaluated only when the expectation fails, and then the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(rig.messages.shown.empty()) << rig.messages.shown.front();
}

TEST_P(UndoChain, RingKeepsSixtyThreeStates) {
  const int mode = GetParam();
  Rig rig;
  rig.Enter(mode);
  std::vector<std::string> states = {Fingerprint(mode, rig.model)};
  // One starting state and 63 edits make 64 snapshots for 64 slots. Edit k goes to slot (k + 1) %
  // 64, so edit 63 wraps round to slot 0.
  for (int k = 1; k <= 63; ++k) {
    rig.EditAndSnapshot(mode, k);
    states.push_back(Fingerprint(mode, rig.model));
  }
  EXPECT_EQ(rig.store.UndoIndex, 0);
  EXPECT_TRUE(rig.store.SlotValid[0]);
  EXPECT_FALSE(rig.store.SlotValid[1]) << "the first state was overwritten by the ring";
  // Slots 0 and 2 to 63 are valid, which makes 63 states. Slot 1, right after the newest, is kept
  // empty: it marks the end for redo, which would otherwise wrap round into the oldest state.
  for (int slot = 2; slot < kUndoSlots; ++slot) EXPECT_TRUE(rig.store.SlotValid[slot]);

  // The newest state is states[63], and slot 2, the oldest left, holds states[1]. That is 62
  // steps, the first of them going from slot 0 back to slot 63.
  for (int step = 1; step <= 62; ++step) {
    ASSERT_EQ(UndoStep(rig.store, rig.target), 1) << "undo step " << step;
    EXPECT_EQ(Fingerprint(mode, rig.model), states[63 - step]);
  }
  EXPECT_EQ(rig.store.UndoIndex, 2);
  EXPECT_FALSE(rig.hooks.undo);
  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
  EXPECT_EQ(Fingerprint(mode, rig.model), states[1]);
  EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_P(UndoChain, EndingTheHistoryForgetsEveryStateAndItsFiles) {
  const int mode = GetParam();
  Rig rig;
  rig.Enter(mode);
  rig.EditAndSnapshot(mode, 1);
  rig.EditAndSnapshot(mode, 2);
  // One step back leaves states on both sides of the index, so ending the history has to drop undo
  // and redo states alike.
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EndUndoHistory(rig.store, mode);
  EXPECT_FALSE(rig.hooks.undo);
  EXPECT_FALSE(rig.hooks.redo);
  EXPECT_EQ(rig.store.UndoIndex, 0);
  for (bool valid : rig.store.SlotValid) EXPECT_FALSE(valid);
  EXPECT_TRUE(rig.store.RecordArea.empty());
  // Any file still in the memory file system fails the test and is named. A mode that wrote no
  // files passes with an empty list.
  for (const auto& [path, bytes] : rig.files.files) ADD_FAILURE() << "left behind: " << path;
  EXPECT_EQ(RedoStep(rig.store, rig.target), 0);
  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, UndoChain, testing::ValuesIn(kUndoModes), ModeName);

// The sample car: a real file with its own smoothing data, in every mode.
TEST(Undo, SampleCarRoundTripsInEveryMode) {
  // Loading reports to its own recorder, so a message about the sample file does not count against
  // the undo store in the last check.
  RecordingMessages quiet;
  std::vector<std::uint8_t> bytes;
  auto posix = MakePosixFileSystem(quiet);
  ASSERT_TRUE(ReadWholeFile(*posix, quiet, std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce",
                            bytes, 64u << 20));
  for (int mode : kUndoModes) {
    // Rig always builds a model, so a single triangle serves as a placeholder until LoadModel
    // replaces it. A fresh rig per mode keeps one mode's edits out of the next.
    Rig rig({1});
    MemoryFile file(quiet, bytes);
    ASSERT_TRUE(LoadModel(rig.model, rig.light, quiet, file, false));
    ASSERT_GE(rig.model.Header.VertexCount, 260u);
    rig.Enter(mode);
    const std::string first = Fingerprint(mode, rig.model);
    rig.EditAndSnapshot(mode, 1);
    rig.EditAndSnapshot(mode, 2);
    const std::string last = Fingerprint(mode, rig.model);
    ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
    ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
    EXPECT_EQ(Fingerprint(mode, rig.model), first) << "mode " << mode;
    ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
    ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
    EXPECT_EQ(Fingerprint(mode, rig.model), last) << "mode " << mode;
    EXPECT_TRUE(rig.messages.shown.empty()) << rig.messages.shown.front();
  }
}

// [SECTION] Camera/Light and the record areas ------------------------------------------------

TEST(Undo, CameraLightSnapshotChangesNothing) {
  Rig rig;
  ASSERT_TRUE(BeginUndoHistory(rig.store, kModeCameraLight));
  // BeginUndoHistory switches both menu items off, so its calls are dropped here; whatever is
  // logged later comes from the snapshots.
  rig.hooks.calls.clear();
  const std::string before = Fingerprint(kModeParts, rig.model);
  rig.pending = true;
  // The snapshot reports success although it stores nothing, so callers need no special case for
  // this mode. The pending flag stays raised, unlike after a stored snapshot.
  EXPECT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  EXPECT_EQ(TakeSnapshot(rig.store, rig.target, true), 1);
  EXPECT_FALSE(rig.model.Modified);
  EXPECT_TRUE(rig.pending);
  EXPECT_EQ(rig.store.UndoIndex, 0);
  for (bool valid : rig.store.SlotValid) EXPECT_FALSE(valid);
  EXPECT_TRUE(rig.hooks.calls.empty());
  EXPECT_TRUE(rig.files.files.empty());
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(Fingerprint(kModeParts, rig.model), before);
  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
}

TEST(Undo, RecordAreasHaveTheirSizes) {
  struct Case {
    int mode;
    std::size_t bytes;
  };
  // Three sizes are multiples of the 64 slots: 64 * 260 for Parts, 64 * 1224 for Dummies and 64 *
  // 264 for Colors. Surfaces has room for a single block of 16900 bytes, the same size as the
  // block that opens its slot file.
  const Case cases[] = {{kModeCameraLight, 0},
                        {kModeParts, 16640},
                        {kModeSurfaces, 16900},
                        {kModeDummies, 78336},
                        {kModeColors, 16896}};
  Rig rig;
  for (const Case& c : cases) {
    // Both are raised before each case, so the checks below prove that starting a history switches
    // them off, in Camera/Light too.
    rig.hooks.undo = rig.hooks.redo = true;
    ASSERT_TRUE(BeginUndoHistory(rig.store, c.mode));
    EXPECT_EQ(rig.store.RecordArea.size(), c.bytes) << "mode " << c.mode;
    EXPECT_FALSE(rig.hooks.undo);
    EXPECT_FALSE(rig.hooks.redo);
    EndUndoHistory(rig.store, c.mode);
  }
}

TEST(Undo, EnteringAModeAndStepsSetUndoAndRedo) {
  Rig rig;
  rig.Enter(kModeDummies);
  EXPECT_FALSE(rig.hooks.undo) << "Undo right after entering a mode";
  EXPECT_FALSE(rig.hooks.redo);
  rig.EditAndSnapshot(kModeDummies, 1);
  EXPECT_TRUE(rig.hooks.undo);
  EXPECT_FALSE(rig.hooks.redo) << "Redo at the newest state";
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_FALSE(rig.hooks.undo);
  EXPECT_TRUE(rig.hooks.redo);
  // The window layer restarts the history after a save: again nothing to undo.
  EndUndoHistory(rig.store, kModeDummies);
  // A restarted history begins at slot 1 again, with the model as it is now for its first state.
  // The earlier states cannot be reached from it.
  rig.Enter(kModeDummies);
  EXPECT_FALSE(rig.hooks.undo);
  EXPECT_FALSE(rig.hooks.redo);
  EXPECT_EQ(rig.store.UndoIndex, 1);
}

// [SECTION] What each mode restores ----------------------------------------------------------

TEST(Undo, SurfacesFileHasTheBlockThenTheArrays) {
  // Two parts with 2 and 1 triangles give 3 triangles and 9 vertex slots. Part 1 starts at
  // triangle 2 and vertex 6, and the values set below for it are looked up at their offsets in the
  // file.
  Rig rig({2, 1});
  rig.model.GroupCount[1] = 2;
  rig.model.CurrentGroup[1] = 1;
  rig.model.SmoothingGroups[1][1] = {0x18, 33};
  rig.model.Triangles[2].SmoothingWord = 0x18 | kSmoothAcross;
  rig.Enter(kModeSurfaces);
  const auto& bytes = rig.files.files.at(UndoFilePath(rig.store, 1));
  // A triangle takes 176 bytes over all arrays: 56 for its record, 36 each for the intact and the
  // damaged positions of its three vertices, 12 for their animation flags and 36 for their
  // normals. Three triangles make 17428 bytes in all.
  ASSERT_EQ(bytes.size(), 16900u + 176u * 3u);
  // Both readers put the bytes together in little-endian order, so the test does not depend on the
  // alignment of the fields in the buffer.
  auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
  };
  // The block starts with the part count, then 64 vertex counts of 4 bytes from offset 4, 64
  // current groups of 2 bytes from 260, 64 group counts of 2 bytes from 388, and 64 * 64 smoothing
  // rows of 4 bytes from 516. That ends at 516 + 16384 = 16900.
  EXPECT_EQ(u32(0), 2u);
  EXPECT_EQ(u32(4 + 4 * 0), 6u);
  EXPECT_EQ(u32(4 + 4 * 1), 3u);
  EXPECT_EQ(u16(260 + 2 * 1), 1);
  EXPECT_EQ(u16(388 + 2 * 1), 2);
  // A part has 64 rows, so row 1 of part 1 is row 65 of the table, at byte 776. Its first half is
  // the group value and its second half the angle.
  EXPECT_EQ(u16(516 + 4 * (64 + 1)), 0x18);
  EXPECT_EQ(u16(516 + 4 * (64 + 1) + 2), 33);
  const std::size_t triangles = 16900, vertices = triangles + 56 * 3;
  // The shift picks bytes 2 and 3 of the 56-byte triangle record, where the smoothing word lies;
  // the flags follow at byte 28.
  EXPECT_EQ(u32(triangles + 56 * 2) >> 16, 0x18u | kSmoothAcross);
  EXPECT_EQ(u32(triangles + 56 * 2 + 28), rig.model.Triangles[2].Flags);
  float x;
  std::uint32_t bits = u32(vertices + 12 * 7);
  // Copying the bits with memcpy turns the four bytes into a float without breaking the aliasing
  // rules, and the comparison is exact.
  std::memcpy(&x, &bits, 4);
  EXPECT_EQ(x, rig.model.Vertices[7].x);
  // Skips the intact and the damaged positions, 36 bytes each per triangle. With 3 triangles the
  // flags start at 17068 + 216 = 17284.
  const std::size_t anim = vertices + 2 * 36 * 3;
  EXPECT_EQ(u32(anim + 4 * 5), static_cast<std::uint32_t>(rig.model.VertexAnimFlags[5]));
  // The normals follow the 9 flags of 4 bytes. The y of normal 4 is therefore at 17284 + 36 + 48 +
  // 4 = 17372.
  bits = u32(anim + 12 * 3 + 12 * 4 + 4);
  std::memcpy(&x, &bits, 4);
  EXPECT_EQ(x, rig.model.Normals[4].y);
}

// The normals come back as they were, authored ones too (not computed from the faces).
TEST(Undo, SurfacesRestoreGivesBackTheNormalsAndRefreshesThePanel) {
  Rig rig;
  for (auto& n : rig.model.Normals) n = {0.0f, 0.6f, -0.8f};  // not what the faces give
  rig.Enter(kModeSurfaces);
  // Copied after the first snapshot and before the normals are overwritten, so it holds what slot
  // 1 must give back. The values 9, 9, 9 go into slot 2.
  const ModelArray<Vector3> normals = rig.model.Normals;
  for (auto& n : rig.model.Normals) n = {9, 9, 9};  // what a weld leaves behind
  rig.EditAndSnapshot(kModeSurfaces, 1);
  // Raised by hand to show that a restore clears it: the intensities belong to the geometry being
  // replaced and have to be worked out again.
  rig.light.IntensitiesValid = true;
  rig.hooks.calls.clear();
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  const FceHeader& h = rig.model.Header;
  for (int p = 0; p < rig.model.PartCount(); ++p)
    for (int v = 0; v < h.PartVertexCount[p]; ++v) {
      const Vector3 &got = rig.model.Normals[h.PartFirstVertex[p] + v],
                    &want = normals[h.PartFirstVertex[p] + v];
      EXPECT_FLOAT_EQ(got.x, want.x);
      EXPECT_FLOAT_EQ(got.y, want.y);
      EXPECT_FLOAT_EQ(got.z, want.z);
    }
  EXPECT_FALSE(rig.light.IntensitiesValid);
  // The whole list is compared, so the order counts as well: first the panel is refreshed, then
  // Undo and Redo are set, with no further calls.
  EXPECT_EQ(rig.hooks.calls,
            (std::vector<std::string>{"restored surfaces", "undo off", "redo on"}));
}

// A weld changes a part's vertex count and with it the model's total; undo and redo bring
// the total back along with the part's count.
TEST(Undo, SurfacesRestoreKeepsTheVertexTotalWithThePartCounts) {
  Rig rig;
  rig.Enter(kModeSurfaces);
  FceHeader& h = rig.model.Header;
  const std::uint32_t total = h.VertexCount;
  ASSERT_EQ(h.PartVertexCount[0], 12);
  h.PartVertexCount[0] = 6;  // as a weld of part 0 leaves it
  h.VertexCount = total - 6;
  // The corners have to stay below the new count of 6, or the snapshot would hold triangles
  // pointing past the end of their part. Part 0 starts at triangle 0, so no offset is needed.
  for (int t = 0; t < h.PartTriangleCount[0]; ++t)
    for (int c = 0; c < 3; ++c) rig.model.Triangles[t].Corners[c] = (3 * t + c) % 6;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(h.PartVertexCount[0], 12);
  EXPECT_EQ(h.VertexCount, total);
  ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
  EXPECT_EQ(h.PartVertexCount[0], 6);
  // The total goes from 36 to 30 with the weld, back to 36 on undo and to 30 again on redo.
  EXPECT_EQ(h.VertexCount, total - 6);
}

TEST(Undo, DummiesAndColorsRestoreRefreshTheirPanels) {
  Rig rig;
  rig.Enter(kModeDummies);
  rig.EditAndSnapshot(kModeDummies, 1);
  // Drops what entering and editing logged, so the first entry left comes from the undo step.
  rig.hooks.calls.clear();
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(rig.hooks.calls.front(), "restored dummies");
  EndUndoHistory(rig.store, kModeDummies);

  rig.Enter(kModeColors);
  rig.EditAndSnapshot(kModeColors, 17);  // CurrentColor becomes 17 % 2 = 1
  rig.hooks.calls.clear();
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  ASSERT_GE(rig.hooks.calls.size(), 1u);
  EXPECT_EQ(rig.hooks.calls[0], "restored colors");
  EXPECT_EQ(rig.model.CurrentColor, 0);
}

// Inserting a preset shifts the header's tables too; undoing it must shift them back, or the
// next save writes a doubled preset and loses the last one.
TEST(Undo, ColorsUndoBringsBackTheHeaderTables) {
  Rig rig;
  rig.Enter(kModeColors);
  const auto header = rig.model.Header.PrimaryColors;
  FceHeader& h = rig.model.Header;
  for (int t = 0; t < 4; ++t) {
    // Runs from the top down, so an entry is copied before it is overwritten. With 3 presets, 2
    // goes to 3 and then 1 goes to 2, which leaves preset 1 doubled, as an insertion does. Running
    // upwards would spread preset 1 over all the later ones.
    for (int i = static_cast<int>(h.ColorCount); i > 1; --i) {
      h.ColorTable(t)[i] = h.ColorTable(t)[i - 1];
      rig.model.WorkingColors[t][i] = rig.model.WorkingColors[t][i - 1];
    }
  }
  h.ColorCount += 1;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(h.ColorCount, 3u);
  // Checks all the entries and not just the 3 in use, because the shift also wrote entry 3, which
  // lay past the old count.
  for (int c = 0; c < kMaxColors; ++c) {
    EXPECT_EQ(h.PrimaryColors[c].hue, header[c].hue) << c;
    EXPECT_EQ(h.PrimaryColors[c].saturation, header[c].saturation) << c;
  }
}

TEST(Undo, PartsUndoBringsBackADeletedPartAndShowsTheCurrentPart) {
  Rig rig;
  rig.Enter(kModeParts);
  const std::string three = Fingerprint(kModeParts, rig.model);
  // Texture and working colour are set after the first snapshot, so slot 1 cannot hold them. If
  // undo replaced the whole model instead of the parts, they would be lost.
  rig.model.TexturePixels.assign(2 * kTexelsPerCopy, 0x11223344u);
  rig.model.TextureLoaded = true;
  rig.model.WorkingColors[1][1] = {1, 2, 3, 4};

  // Delete the last part the way the part operation does: a smaller geometry block.
  CarModel& m = rig.model;
  FceHeader& h = m.Header;
  const int last = m.PartCount() - 1;
  // Worked out while the part's own counts are still there; they are zeroed a few lines down.
  // Removing 5 of 12 triangles leaves 7, and the vertex total falls from 36 to 21.
  const std::uint32_t nt = h.TriangleCount - static_cast<std::uint32_t>(h.PartTriangleCount[last]);
  h.VertexCount -= static_cast<std::uint32_t>(h.PartVertexCount[last]);
  h.PartCount -= 1;
  h.PartTriangleCount[last] = h.PartVertexCount[last] = 0;
  h.TriangleCount = m.TriangleCapacity = nt;
  // Cutting the tails is enough because the deleted part is the last one in the arrays. The arrays
  // keep 3 entries per triangle, here 21, in step with the new capacity.
  for (auto* v : {&m.Vertices, &m.Normals, &m.DamagedVertices, &m.DamagedNormals})
    v->resize(3 * nt);
  m.VertexAnimFlags.resize(3 * nt);
  m.Triangles.resize(nt);
  m.PartFlags[0] &= ~kPartCurrent;
  m.CurrentPart = 1;
  m.PartFlags[1] |= kPartCurrent;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  const std::string two = Fingerprint(kModeParts, rig.model);

  rig.hooks.calls.clear();
  rig.light.IntensitiesValid = true;
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(kModeParts, rig.model), three);
  EXPECT_EQ(rig.model.Header.TriangleCount, 12u);
  // The capacity has to grow back with the count, since the restored third part needs room that
  // the shrunken arrays no longer had.
  EXPECT_EQ(rig.model.TriangleCapacity, 12u);
  EXPECT_TRUE(rig.model.ModelLoaded);
  EXPECT_TRUE(rig.model.Modified);
  EXPECT_FALSE(rig.light.IntensitiesValid);
  // What the file does not carry stays.
  EXPECT_TRUE(rig.model.TextureLoaded);
  ASSERT_EQ(rig.model.TexturePixels.size(), 2 * kTexelsPerCopy);
  EXPECT_EQ(rig.model.TexturePixels[12345], 0x11223344u);
  EXPECT_EQ(rig.model.WorkingColors[1][1], (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  ASSERT_GE(rig.hooks.calls.size(), 1u);
  EXPECT_EQ(rig.hooks.calls[0], "restored parts");

  ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(kModeParts, rig.model), two);
  EXPECT_EQ(rig.model.CurrentPart, 1);
  EXPECT_TRUE(rig.messages.shown.empty()) << rig.messages.shown.front();
}

// The file of a state holds no current dummy, preset or colour table; the Parts mode does not
// change them, so its undo leaves them as they are.
TEST(Undo, PartsUndoKeepsTheCurrentDummyPresetAndTable) {
  Rig rig;
  rig.Enter(kModeParts);
  // Set after the first snapshot, so undo returns to a state taken with other values. They must
  // survive the undo and the redo.
  rig.model.CurrentDummy = 1;
  rig.model.CurrentColor = 2;
  rig.model.CurrentColorTable = 3;
  rig.model.Header.PartPositions[0].x += 1.0f;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
  EXPECT_EQ(rig.model.CurrentDummy, 1);
  EXPECT_EQ(rig.model.CurrentColor, 2);
  EXPECT_EQ(rig.model.CurrentColorTable, 3);
}

// Deleting every part leaves a model without triangles; its state must come back too.
TEST(Undo, PartsStateWithoutPartsRedoesAndUndoes) {
  Rig rig({2});
  rig.Enter(kModeParts);
  const std::string one = Fingerprint(kModeParts, rig.model);
  CarModel& m = rig.model;
  FceHeader& h = m.Header;
  h.PartCount = 0;
  h.PartTriangleCount[0] = h.PartVertexCount[0] = 0;
  // Count and capacity both go to zero along with the arrays, so the state taken below has no
  // geometry at all. Its fingerprint would be just the part count and the current part.
  h.TriangleCount = m.TriangleCapacity = 0;
  h.VertexCount = 0;
  for (auto* v : {&m.Vertices, &m.Normals, &m.DamagedVertices, &m.DamagedNormals}) v->clear();
  m.VertexAnimFlags.clear();
  m.Triangles.clear();
  m.PartFlags[0] = 0;
  m.CurrentPart = 0;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(kModeParts, rig.model), one);
  ASSERT_EQ(RedoStep(rig.store, rig.target), 1) << rig.messages.shown.front();
  EXPECT_TRUE(rig.model.ModelLoaded);
  EXPECT_EQ(rig.model.PartCount(), 0);
  EXPECT_EQ(rig.model.Header.TriangleCount, 0u);
  EXPECT_NE(std::find(rig.hooks.calls.begin(), rig.hooks.calls.end(), "restored parts"),
            rig.hooks.calls.end());
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(kModeParts, rig.model), one);
  EXPECT_TRUE(rig.messages.shown.empty()) << rig.messages.shown.front();
}

// A model of 100 vertices is too small for the FCE file to carry the smoothing data, yet
// undo must bring them back.
TEST(Undo, PartsUndoOfASmallModelKeepsItsSmoothingGroups) {
  // One part of 34 triangles reserves 102 vertex slots and uses 100 of them, so the corners of the
  // last triangle wrap round.
  Rig rig({34}, {100});
  CarModel& m = rig.model;
  ASSERT_EQ(m.Header.VertexCount, 100u);
  m.GroupCount[0] = 3;
  m.CurrentGroup[0] = 2;
  m.SmoothingGroups[0][0] = {0, 45};
  m.SmoothingGroups[0][1] = {8, 20};
  m.SmoothingGroups[0][2] = {16, 100};
  // Gives triangles 0 to 9, 10 to 19 and 30 different words and the rest zero, so the checks below
  // can look at one triangle of each kind: 5, 12 and 30.
  for (int t = 0; t < 34; ++t)
    m.Triangles[t].SmoothingWord = static_cast<std::uint16_t>(t < 10    ? 8
                                                              : t < 20  ? 16 | kSmoothAcross
                                                              : t == 30 ? kEdgePainted
                                                                        : 0);
  m.PartFlags[0] |= kPartNormalsInitialised;
  rig.Enter(kModeParts);
  const std::string before = Fingerprint(kModeParts, m);

  // The slot's file stays a normal FCE file: it loads, with its smoothing data.
  {
    // Loads the slot's file into a separate model with the ordinary loader. The model under test
    // stays untouched, and the undo chain goes on after this block.
    RecordingMessages quiet;
    CarModel other;
    Light light;
    auto file = rig.files.OpenForReading(UndoFilePath(rig.store, 1));
    ASSERT_TRUE(file);
    ASSERT_TRUE(LoadModel(other, light, quiet, *file, false));
    EXPECT_EQ(other.Header.VertexCount, 100u);
    EXPECT_EQ(other.GroupCount[0], 3);
    EXPECT_EQ(other.Triangles[5].SmoothingWord, 8);
  }

  // A part command that also changes the smoothing data (mirroring regroups, for example).
  rig.EditAndSnapshot(kModeParts, 1);
  // Resets the groups, the words and the flag after the second state, so slot 3 holds a model
  // without them. Two steps back must then recover them from slot 1; the live model no longer has
  // them.
  m.GroupCount[0] = 1;
  for (auto& t : m.Triangles) t.SmoothingWord = 0;
  m.PartFlags[0] &= ~kPartNormalsInitialised;
  rig.pending = true;
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);

  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(kModeParts, m), before);
  EXPECT_EQ(m.GroupCount[0], 3);
  EXPECT_EQ(m.CurrentGroup[0], 2);
  EXPECT_EQ(m.SmoothingGroups[0][2].AngleLimit, 100);
  EXPECT_EQ(m.Triangles[12].SmoothingWord, 16 | kSmoothAcross);
  EXPECT_EQ(m.Triangles[30].SmoothingWord, kEdgePainted);
  EXPECT_TRUE(m.PartFlags[0] & kPartNormalsInitialised);
  EXPECT_TRUE(rig.messages.shown.empty()) << rig.messages.shown.front();
}

TEST(Undo, PartsSnapshotSavesTheModelAsASaveDoes) {
  Rig rig;
  // The marker is cleared in the live model, and the check after the snapshot reads the same
  // model: taking a Parts snapshot puts the marker back there, not merely in the file.
  rig.model.Header.Marker = {0, 0, 0, 0};
  rig.model.Normals[0] = {5, 5, 5};
  rig.Enter(kModeParts);
  EXPECT_TRUE(rig.model.Header.HasVrnlMarker());
  EXPECT_EQ(rig.model.Normals[0].x, 5.0f) << "a save, and so a snapshot, keeps the normals";
  EXPECT_TRUE(rig.files.files.count(UndoFilePath(rig.store, 1)));
}

// [SECTION] Faults ---------------------------------------------------------------------------

struct FileFault {
  const char* name;
  int mode;
  bool diskFull;  // otherwise the file cannot be created
  // The expected messages in the order shown: first the file layer's report with the system error,
  // then the undo store's own.
  std::vector<std::string> messages;
};

// GoogleTest finds this through the argument's namespace and prints the case's name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const FileFault& fault, std::ostream* out) { *out << fault.name; }

// On the real file system: the slot files are for their user only, whatever the umask, and
// the folder goes with the store.
TEST(UndoFiles, AreForTheirUserOnlyAndTheirFolderGoesWithTheStore) {
#if defined(_WIN32)
  GTEST_SKIP() << "permission bits are POSIX; on Windows the folder's access list is tested in "
                  "tests/windows";
#else
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  RecordingHooks hooks;
  CarModel model;
  MakeModel(model, {4, 3, 5}, {});
  Light light;
  bool pending = false;
  UndoTarget target{model, light, pending};
  // With an empty mask the system removes no permission bits, so the 0600 found below must have
  // been asked for by the code creating the file. The mask belongs to the whole process, so the
  // old one is kept and put back after the block.
  const mode_t mask = umask(0);
  std::string folder;
  {
    UndoStore store(*files, messages, hooks);
    // These two modes keep their states in slot files, which is what the permission check needs.
    for (int mode : {kModeParts, kModeSurfaces}) {
      ASSERT_TRUE(BeginUndoHistory(store, mode));
      ASSERT_EQ(TakeSnapshot(store, target, true), 1);
      struct stat st;
      ASSERT_EQ(stat(UndoFilePath(store, 1).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << mode;
      EndUndoHistory(store, mode);
    }
    // Copied because the store is destroyed at the end of this block, and the check for the
    // missing folder comes after it.
    folder = store.Folder;
    ASSERT_FALSE(folder.empty());
  }
  umask(mask);
  struct stat st;
  EXPECT_NE(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(messages.shown.empty());
#endif
}

class SnapshotFault : public testing::TestWithParam<FileFault> {};

TEST_P(SnapshotFault, ShowsTheMessagesAndKeepsEverything) {
  const FileFault& fault = GetParam();
  Rig rig;
  rig.Enter(fault.mode);
  rig.EditAndSnapshot(fault.mode, 1);
  // Entering used slot 1 and the edit slot 2, so the next snapshot goes to slot 3; that is the
  // file made to fail.
  const std::string path = UndoFilePath(rig.store, 3);
  // For Surfaces the limit of 9000 bytes falls inside the opening block of 16900, so the write
  // breaks off with part of the file written.
  if (fault.diskFull)
    rig.files.fail_writes_after[path] = 9000;
  else
    rig.files.fail_create.insert(path);

  // Edits directly, since EditAndSnapshot asserts that the snapshot succeeds.
  Edit(fault.mode, rig.model, 2);
  const std::string edited = Fingerprint(fault.mode, rig.model);
  // Cleared by hand because the earlier snapshot set it; a failed snapshot must not set it again.
  rig.model.Modified = false;
  rig.pending = true;
  // A copy of all the flags from before the attempt, so the comparison also notices a change to
  // slots other than 3.
  const auto valid = rig.store.SlotValid;
  EXPECT_EQ(TakeSnapshot(rig.store, rig.target, false), 0);
  EXPECT_EQ(rig.messages.shown, fault.messages);
  EXPECT_EQ(rig.store.UndoIndex, 2);
  EXPECT_EQ(rig.store.SlotValid, valid);
  EXPECT_TRUE(rig.pending) << "the next message tries again";
  EXPECT_FALSE(rig.model.Modified);
  EXPECT_EQ(Fingerprint(fault.mode, rig.model), edited);
  EXPECT_TRUE(rig.model.ModelLoaded);
  EXPECT_FALSE(rig.files.files.count(path)) << "no half-written state is left";

  // Space again: the retry takes the state and undo reaches the one before.
  rig.files.fail_writes_after.clear();
  rig.files.fail_create.clear();
  rig.messages.shown.clear();
  // The pending flag is still raised and the index is still 2, so the retry writes slot 3 as if
  // the failure had not happened. Undo then reaches slot 2, and redo reads the new file.
  ASSERT_EQ(TakeSnapshot(rig.store, rig.target, false), 1);
  EXPECT_TRUE(rig.model.Modified);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  ASSERT_EQ(RedoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(fault.mode, rig.model), edited);
  EXPECT_TRUE(rig.messages.shown.empty());
}

// The paths name slot 3 because the test has two states stored before the fault. Disk full and no
// file differ in the first message; the second is the same for both.
const FileFault kSnapshotFaults[] = {
    {"PartsDiskFull",
     kModeParts,
     true,
     {"Error: Error:28 (No space left on device) writing '/tmp/vornelle-undo-1/vrnl003.tmp'",
      "Error: Not enough memory or disk space for Undo storage!"}},
    {"PartsNoFile",
     kModeParts,
     false,
     {"Error: Error:13 (Permission denied) writing '/tmp/vornelle-undo-1/vrnl003.tmp'",
      "Error: Not enough memory or disk space for Undo storage!"}},
    {"SurfacesDiskFull",
     kModeSurfaces,
     true,
     {"Error: Error:28 (No space left on device) writing '/tmp/vornelle-undo-1/vrnl003.tmp'",
      "Error: Not enough memory or disk space for Undo storage!"}},
    {"SurfacesNoFile",
     kModeSurfaces,
     false,
     {"Error: Error:13 (Permission denied) writing '/tmp/vornelle-undo-1/vrnl003.tmp'",
      "Error: Not enough memory or disk space for Undo storage!"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, SnapshotFault, testing::ValuesIn(kSnapshotFaults),
                         [](const testing::TestParamInfo<FileFault>& p) {
                           return std::string(p.param.name);
                         });

class RestoreFault : public testing::TestWithParam<int> {};

TEST_P(RestoreFault, MissingFileKeepsTheModelAndTheIndex) {
  const int mode = GetParam();
  Rig rig;
  rig.Enter(mode);
  rig.EditAndSnapshot(mode, 1);
  const std::string first = Fingerprint(mode, rig.model);
  rig.EditAndSnapshot(mode, 2);
  const std::string shown = Fingerprint(mode, rig.model);
  // A copy of the file's bytes, kept so that the file can be put back later. Slot 2 is the state
  // before the one shown, since the two edits went to slots 2 and 3.
  const auto missing = rig.files.files.at(UndoFilePath(rig.store, 2));
  rig.files.files.erase(UndoFilePath(rig.store, 2));
  rig.hooks.calls.clear();
  rig.pending = true;

  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
  EXPECT_EQ(rig.messages.shown,
            (std::vector<std::string>{"Error: Error:2 (No such file or directory) reading '" +
                                          UndoFilePath(rig.store, 2) + "'",
                                      "Error: Data couldn't be restored!"}));
  EXPECT_EQ(Fingerprint(mode, rig.model), shown);
  EXPECT_TRUE(rig.model.ModelLoaded);
  EXPECT_EQ(rig.store.UndoIndex, 3) << "the index stays on the state still shown";
  EXPECT_TRUE(rig.hooks.calls.empty()) << "menu states and panels stay";
  // An undo step that succeeds clears this flag; one that fails must leave it, or an edit still
  // waiting for its snapshot would be forgotten.
  EXPECT_TRUE(rig.pending);

  // A second try fails the same way; with the file back the step succeeds.
  rig.messages.shown.clear();
  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
  EXPECT_EQ(rig.messages.shown.size(), 2u);
  // Because the failed steps moved neither the index nor the validity of the slot, putting the
  // bytes back is all it takes for the same step to succeed.
  rig.files.files[UndoFilePath(rig.store, 2)] = missing;
  rig.messages.shown.clear();
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  EXPECT_EQ(Fingerprint(mode, rig.model), first);
  EXPECT_EQ(rig.store.UndoIndex, 2);
  EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_P(RestoreFault, DamagedFileKeepsTheModel) {
  const int mode = GetParam();
  Rig rig;
  rig.Enter(mode);
  rig.EditAndSnapshot(mode, 1);
  const std::string shown = Fingerprint(mode, rig.model);
  auto& bytes = rig.files.files.at(UndoFilePath(rig.store, 1));
  // The reference is to the stored file itself, so this cuts it in place. A Surfaces file here has
  // 16900 + 176 * 12 = 19012 bytes, and half of that, 9506, ends inside the opening block.
  bytes.resize(bytes.size() / 2);

  EXPECT_EQ(UndoStep(rig.store, rig.target), 0);
  ASSERT_FALSE(rig.messages.shown.empty());
  // Looks at the last message only, as what comes before it depends on which reader met the cut.
  // The final message belongs to the undo store in both modes.
  EXPECT_EQ(rig.messages.shown.back(), "Error: Data couldn't be restored!");
  EXPECT_EQ(Fingerprint(mode, rig.model), shown);
  EXPECT_TRUE(rig.model.ModelLoaded);
  EXPECT_EQ(rig.store.UndoIndex, 2);
}

// The restore tests remove or cut a slot's file, so they run for the modes that write one.
const int kFileModes[] = {kModeParts, kModeSurfaces};
INSTANTIATE_TEST_SUITE_P(Faults, RestoreFault, testing::ValuesIn(kFileModes), ModeName);

// A snapshot after an undo step overwrites the redo state's file. When that write fails the
// redo state is gone, so it must not stay on offer.
TEST(Undo, FailedSnapshotOverARedoStateDropsIt) {
  Rig rig;
  rig.Enter(kModeSurfaces);
  rig.EditAndSnapshot(kModeSurfaces, 1);
  ASSERT_EQ(UndoStep(rig.store, rig.target), 1);
  ASSERT_TRUE(rig.hooks.redo);
  // After the undo step the index is 1 and slot 2 holds the redo state, so the next snapshot
  // writes over that very file and breaks off after 100 bytes.
  rig.files.fail_writes_after[UndoFilePath(rig.store, 2)] = 100;
  Edit(kModeSurfaces, rig.model, 2);
  rig.pending = true;
  EXPECT_EQ(TakeSnapshot(rig.store, rig.target, false), 0);
  EXPECT_FALSE(rig.store.SlotValid[2]);
  EXPECT_FALSE(rig.hooks.redo);
  EXPECT_EQ(rig.store.UndoIndex, 1);
  rig.messages.shown.clear();
  // No step and no message: with the slot marked invalid, redo does not even try to read the
  // broken file.
  EXPECT_EQ(RedoStep(rig.store, rig.target), 0);
  EXPECT_TRUE(rig.messages.shown.empty());
}

// [SECTION] Temporary files on the real file system ------------------------------------------

#if !defined(_WIN32)  // the Windows form is in tests/windows/files_windows_test.cpp
TEST(Undo, TemporaryFilesLiveInAPrivateFolderOfTheirOwn) {
  // The process id in the name keeps test runs at the same time out of each other's folder, which
  // matters because the test ends by requiring the folder to be empty.
  const auto base =
      std::filesystem::temp_directory_path() / ("vornelle-undo-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base);
  const char* old = std::getenv("TMPDIR");
  // Copied at once, since changing the variable may invalidate the pointer from getenv. Afterwards
  // `old` is used only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", base.c_str(), 1);

  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  RecordingHooks hooks;
  std::string folderA;
  {
    // Both stores live at the same time on one file system, as two open editors would, so their
    // folders must differ while both exist.
    UndoStore a(*files, messages, hooks), b(*files, messages, hooks);
    CarModel model;
    MakeModel(model, {3, 2});
    Light light;
    bool pending = false;
    UndoTarget target{model, light, pending};
    ASSERT_TRUE(BeginUndoHistory(a, kModeSurfaces));
    ASSERT_EQ(TakeSnapshot(a, target, true), 1);
    ASSERT_TRUE(BeginUndoHistory(b, kModeParts));
    ASSERT_EQ(TakeSnapshot(b, target, true), 1);

    folderA = a.Folder;
    ASSERT_FALSE(folderA.empty());
    EXPECT_NE(a.Folder, b.Folder) << "two editors never share their states";
    // The store's folder lies directly in the directory named by TMPDIR, which shows that the
    // setting is followed.
    EXPECT_EQ(std::filesystem::path(folderA).parent_path(), base);
    struct stat st;
    ASSERT_EQ(::stat(folderA.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(folderA + "/vrnl001.tmp"));
    EXPECT_EQ(UndoFilePath(a, 63), folderA + "/vrnl063.tmp");
    // Parts of 3 and 2 triangles make five, so the file has 16900 + 880 = 17780 bytes, the same
    // layout as in the memory file system.
    EXPECT_EQ(std::filesystem::file_size(folderA + "/vrnl001.tmp"), 16900u + 176u * 5u);

    Edit(kModeSurfaces, model, 1);
    ASSERT_EQ(TakeSnapshot(a, target, false), 1);
    ASSERT_EQ(UndoStep(a, target), 1);
    // Called while the history is still open and two slots are filled. The second call finds
    // nothing left and must stay silent.
    DeleteUndoFiles(a);
    DeleteUndoFiles(a);  // missing files are no error
    EXPECT_FALSE(std::filesystem::exists(folderA + "/vrnl001.tmp"));
    EXPECT_TRUE(messages.shown.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(folderA)) << "the folder goes with the store";
  // An empty base shows that the second store's folder is gone too, although its history was never
  // ended; destroying the store was enough.
  EXPECT_TRUE(std::filesystem::is_empty(base));

  // A variable that was not set before is removed again and not set to an empty string, which
  // later tests in this process would see as a different environment.
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  std::filesystem::remove_all(base);
}
#endif

}  // namespace
}  // namespace vornelle
