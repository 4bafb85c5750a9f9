// Hostile FCE files of both layouts: the loader must refuse or load them without crashing,
// and whatever it loads must be consistent, save, and settle after one more round trip. A car
// that FCE3 can take also saves as FCE3, and that file reads and writes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editing/check.h"
#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "platform/headless.h"

using namespace vornelle;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Every part triangle names used vertices of its own part.
void CheckConsistent(const CarModel& m) {
  const FceHeader& h = m.Header;
  Check(m.TriangleCapacity == h.TriangleCount);
  Check(m.Vertices.size() == 3 * static_cast<std::size_t>(h.TriangleCount));
  for (int p = 0; p < m.PartCount(); ++p) {
    Check(h.PartFirstVertex[p] == 3 * h.PartFirstTriangle[p]);
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      const Triangle& t = m.Triangles[h.PartFirstTriangle[p] + i];
      Check(t.VertexBase == static_cast<std::uint32_t>(h.PartFirstVertex[p]));
      for (int c : t.Corners) Check(c >= 0 && c < h.PartVertexCount[p]);
    }
    Check(m.GroupCount[p] >= 1 && m.GroupCount[p] <= kMaxSmoothingGroups);
  }
}

std::vector<std::uint8_t> Save(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  Check(SaveModel(model, light, file));
  return file.bytes();
}

// The FCE3 file of `model`; empty when a part has no place in one.
std::vector<std::uint8_t> SaveAsFce3(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  if (!SaveFce3(model, light, file)) return {};
  Check(file.closed());
  return file.bytes();
}

bool Load(CarModel& model, std::vector<std::uint8_t> bytes) {
  RecordingMessages messages;
  MemoryFile file(messages, std::move(bytes));
  Light light;
  const bool loaded = LoadModel(model, light, messages, file, false);
  Check(file.closed());
  Check(loaded == model.ModelLoaded);
  Check(loaded || !messages.shown.empty());  // a refusal always says why
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto model = std::make_unique<CarModel>();
  if (!Load(*model, std::vector<std::uint8_t>(data, data + size))) {
    Check(model->Vertices.empty() && model->PartCount() == 0);
    return 0;
  }
  CheckConsistent(*model);
  // The game check reads any loaded car; the loader leaves no damaged shape of another size.
  for (const CheckProblem& p : CheckCar(*model, true)) Check(std::string(p.Rule) != "damage");
  {
    auto fixed = std::make_unique<CarModel>();
    Check(Load(*fixed, std::vector<std::uint8_t>(data, data + size)));
    MoveTransparentLastAll(*fixed);
    for (int p = 0; p < fixed->PartCount(); ++p) Check(!TransparentOutOfOrder(*fixed, p));
    CentreAllPartOrigins(*fixed);
    SetTexturePageCount(*fixed);
    CheckConsistent(*fixed);
    for (const CheckProblem& p : CheckCar(*fixed))
      Check(std::string(p.Rule) != "arts" && std::string(p.Rule) != "transparent-last");
  }
  // What was loaded saves, loads back, and from then on every save writes the same file.
  const auto a = Save(*model);
  auto again = std::make_unique<CarModel>();
  Check(Load(*again, a));
  CheckConsistent(*again);
  const auto b = Save(*again);
  Check(Load(*again, b));
  Check(Save(*again) == b);

  const auto three = SaveAsFce3(*model);
  if (three.empty()) return 0;
  auto nfs3 = std::make_unique<CarModel>();
  Check(Load(*nfs3, three));
  CheckConsistent(*nfs3);
  // A tiny FCE3 file may fit the FCE4 layout too, and then reads as FCE4.
  if (nfs3->SourceFormat == FceFormat::Fce3) Check(SaveAsFce3(*nfs3) == three);
  return 0;
}
