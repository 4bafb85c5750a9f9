// Shared body of the part file fuzz targets: the input is imported into a copy of a small
// two-part model, and the packed layout every reader relies on is checked afterwards, and
// that the result saves into a file the loader takes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exchange/exchange.h"
#include "model/fce_io.h"
#include "platform/headless.h"

namespace vornelle::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline CarModel MakeSmallModel() {
  RecordingMessages messages;
  CarModel model;
  AllocateModelStorage(model, messages, 3);
  FceHeader& h = model.Header;
  h.PartCount = 2;
  h.PartTriangleCount[0] = 2;
  h.PartVertexCount[0] = 4;
  h.PartFirstTriangle[1] = 2;
  h.PartFirstVertex[1] = 6;
  h.PartTriangleCount[1] = 1;
  h.PartVertexCount[1] = 3;
  h.TriangleCount = 3;
  h.VertexCount = 7;
  const Vector3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) model.Vertices[i] = square[i];
  for (int i = 0; i < 3; ++i) model.Vertices[6 + i] = square[i];
  model.Triangles[0].Corners = {0, 1, 2};
  model.Triangles[1].Corners = {0, 2, 3};
  model.Triangles[2].Corners = {0, 1, 2};
  model.Triangles[2].VertexBase = 6;
  for (int p = 0; p < 2; ++p) {
    model.GroupCount[p] = 1;
    model.PartFlags[p] = kPartShown;
  }
  ComputeFaceNormals(model.Vertices.data(), model.Triangles.data(), 2);
  ComputeFaceNormals(&model.Vertices[6], &model.Triangles[2], 1);
  model.CurrentPart = 1;
  model.ModelLoaded = true;
  return model;
}

inline int ImportAndCheck(const std::uint8_t* data, std::size_t size, PartFormat format) {
  static const CarModel kTemplate = MakeSmallModel();
  CarModel model = kTemplate;
  Light light;
  RecordingMessages messages;
  const int result = format == PartFormat::Obj
                         ? ReadObjPart(model, light, messages, 0.002f, data, size)
                         : ReadDxfPart(model, light, messages, 0.002f, data, size);
  const FceHeader& h = model.Header;
  if (!result) {
    // Refused: a message and the model as it was.
    Check(messages.shown.size() == 1);
    Check(h.PartCount == 2 && h.TriangleCount == 3 && model.Vertices.size() == 9);
    return 0;
  }
  Check(h.PartCount == 3 && model.CurrentPart == 1);
  int first = 0;
  for (int p = 0; p < 3; ++p) {
    Check(h.PartFirstTriangle[p] == first && h.PartFirstVertex[p] == 3 * first);
    Check(h.PartVertexCount[p] >= 0 && h.PartVertexCount[p] <= 3 * h.PartTriangleCount[p]);
    Check(model.GroupCount[p] >= 1 && model.GroupCount[p] <= kMaxSmoothingGroups);
    Check(model.CurrentGroup[p] < model.GroupCount[p]);
    Check(std::memchr(h.PartNames[p].data(), 0, h.PartNames[p].size()) != nullptr);
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      const Triangle& t = model.Triangles[first + i];
      Check(t.VertexBase == static_cast<std::uint32_t>(3 * first));
      for (std::int32_t c : t.Corners) Check(c >= 0 && c < h.PartVertexCount[p]);
    }
    first += h.PartTriangleCount[p];
  }
  Check(h.TriangleCount == static_cast<std::uint32_t>(first));
  // What was imported saves into a file that loads again with the same parts.
  MemoryFile saved(messages);
  Check(SaveModel(model, light, saved));
  MemoryFile reread(messages, saved.bytes());
  CarModel again;
  Check(LoadModel(again, light, messages, reread, false));
  Check(again.PartCount() == 3 && again.Header.TriangleCount == h.TriangleCount);
  return 0;
}

}  // namespace vornelle::fuzz
