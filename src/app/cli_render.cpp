// vornelle-cli render IN.fce OUT.png [options]: one frame of the 3D view, drawn as the editor
// draws it after opening the file, written as a PNG of the view's size.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "editing/colors.h"
#include "editing/editing_state.h"
#include "editing/geometry.h"
#include "editing/mode_entry.h"
#include "editing/selection.h"
#include "editing/view_control.h"
#include "model/texture.h"
#include "scene/image_codec.h"
#include "view3d/view.h"

namespace vornelle {

namespace {

constexpr int kMaxRenderSide = 16384;

// What the command line asked for, with defaults for the rest. The Given fields tell an option
// left out from one given as 0, which is a valid angle; an empty `texture` means the car's own is
// looked for.
struct RenderOptions {
  std::string input, output, texture;
  int width = 800, height = 600;
  int viewSlot = 0;
  bool flagsGiven = false;
  std::uint32_t flags = kDefaultViewFlags;
  int mode = kModeCameraLight;
  bool azimuthGiven = false, elevationGiven = false, distanceGiven = false;
  int azimuth = 0, elevation = 0;
  float distance = 0.0f;
  bool lightAzimuthGiven = false, lightElevationGiven = false;
  int lightAzimuth = 0, lightElevation = 0;
  int threads = 0;  // 0: the view's default (VORNELLE_THREADS or the cores)
  int background = 0;  // 0 black, 1 grey, 2 white, as View > Background
};

// The whole text must be a number: "12a" fails because parsing stops at the a. from_chars takes no
// "0x" itself, so base 16 skips it first and "0x1F" gives 31; a bare "0x" is not skipped and fails
// at the x.
bool ParseInt(const char* text, int& value, int base = 10) {
  const char* end = text + std::strlen(text);
  if (base == 16 && end - text > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text += 2;
  auto r = std::from_chars(text, end, value, base);
  return r.ec == std::errc() && r.ptr == end && text != end;
}

// from_chars also accepts "inf" and "nan", which the isfinite test turns away.
bool ParseFloat(const char* text, float& value) {
  const char* end = text + std::strlen(text);
  auto r = std::from_chars(text, end, value);
  return r.ec == std::errc() && r.ptr == end && text != end && std::isfinite(value);
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
// is not a whole number. `w` and `h` may already be changed when this returns false, so the caller
// must not use them then.
bool ParseSize(const char* text, int& w, int& h) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const std::string a(text, x);
  return ParseInt(a.c_str(), w) && ParseInt(x + 1, h) && w >= 1 && h >= 1 && w <= kMaxRenderSide &&
         h <= kMaxRenderSide;
}

// Returns false with a message on stderr for a wrong command line.
bool ParseOptions(int argc, char** argv, RenderOptions& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only words starting with "--" are options, so they may stand before, between or after the
    // two file names.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "vornelle-cli render: %s needs a value\n", arg.c_str());
      return false;
    }
    // Each option takes the next word as its value whatever it looks like, which lets "--azimuth
    // -90" through. When an option is repeated, the last value counts.
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--size") {
      ok = ParseSize(value, o.width, o.height);
    } else if (arg == "--view") {
      ok = ParseInt(value, o.viewSlot) && o.viewSlot >= 0 && o.viewSlot < kPresetViewCount;
    } else if (arg == "--flags") {
      int f = 0;
      // Parsed as a signed int so that a negative number is caught by the range test before the
      // value is used as unsigned flags.
      ok = ParseInt(value, f, 16) && f >= 0 && f <= 0xFF;
      o.flags = static_cast<std::uint32_t>(f);
      o.flagsGiven = true;
    } else if (arg == "--mode") {
      ok = ParseInt(value, o.mode) && o.mode >= kModeCameraLight && o.mode <= kModeColors;
    } else if (arg == "--azimuth") {
      ok = ParseInt(value, o.azimuth);
      o.azimuthGiven = true;
    } else if (arg == "--elevation") {
      ok = ParseInt(value, o.elevation);
      o.elevationGiven = true;
    } else if (arg == "--distance") {
      ok = ParseFloat(value, o.distance) && o.distance > 0.0f;
      o.distanceGiven = true;
    } else if (arg == "--light-azimuth") {
      ok = ParseInt(value, o.lightAzimuth);
      o.lightAzimuthGiven = true;
    } else if (arg == "--light-elevation") {
      ok = ParseInt(value, o.lightElevation);
      o.lightElevationGiven = true;
    } else if (arg == "--threads") {
      ok = ParseInt(value, o.threads) && o.threads >= 1 && o.threads <= kMaxRenderThreads;
    } else if (arg == "--background") {
      const std::string b = value;
      // -1 marks an unknown word. It must be refused here, because the number later indexes
      // kBackgroundColors.
      o.background = b == "black" ? 0 : b == "grey" || b == "gray" ? 1 : b == "white" ? 2 : -1;
      ok = o.background >= 0;
    } else if (arg == "--texture") {
      o.texture = value;
      ok = !o.texture.empty();
    } else {
      std::fprintf(stderr, "vornelle-cli render: unknown option %s\n", arg.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "vornelle-cli render: bad value for %s: %s\n", arg.c_str(), value);
      return false;
    }
  }
  if (positional.size() != 2) return false;
  o.input = positional[0];
  o.output = positional[1];
  return true;
}

// Packs the view's pixels into rows of 3 * w bytes without padding, 1,440,000 bytes for 800 x 600.
// Each source row is found through RowOffsets, so nothing here assumes that the frame's rows are
// as wide as the view.
bool WritePng(FileSystem& files, const std::string& path, const ViewBuffers& b,
              Messages& messages) {
  const int w = b.Rect.Width, h = b.Rect.Height;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = b.Frame.Pixels.data() + b.RowOffsets[static_cast<std::size_t>(y)];
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8040 becomes the
      // bytes FF, 80, 40. The top byte is dropped.
      out[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
      out[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  // The picture is made in memory and written as every other file is, so a planted link or a
  // full disk cannot cost the old picture.
  const std::vector<std::uint8_t> png = EncodePng(rgb.data(), w, h, 3);
  // Returning before the write leaves a picture already at `path` as it was.
  if (png.empty()) {
    messages.Error("Can't write the PNG file: the picture could not be encoded.");
    return false;
  }
  return WriteFileSafely(files, messages, path, png.data(), png.size());
}

}  // namespace

// Loads the car and its texture, sets up a view without a window, applies the options over the
// reset view and light, and draws one frame. Wrong options return 2 before a file is opened; later
// failures return 1.
int RunRender(int argc, char** argv) {
  RenderOptions o;
  if (!ParseOptions(argc, argv, o)) return UsageError(*FindCommand("render"));
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(o.input, *car, *files, messages)) return 1;
  CarModel& model = car->model;
  Light& light = car->light;

  // The texture, as the editor finds it; a missing default texture only means none.
  const bool textureGiven = !o.texture.empty();
  if (textureGiven) {
    if (!ReadChosenTexture(model, messages, *files, car->opened.source, o.texture)) return 1;
  } else {
    ReadCarTexture(model, messages, *files, car->opened);
  }

  // A screen just large enough for the view beside the panel and below the toolbar.
  auto view = std::make_unique<View3D>();
  const int screenWidth = o.width + kViewLeft, screenHeight = o.height + kViewTop;
  InitView3D(*view, screenWidth, screenHeight);
  if (o.threads > 0) view->RenderThreads = o.threads;
  if (!CreateView3DBuffers(*view, messages)) return 1;
  SetViewSize(view->Buffers, screenWidth, screenHeight);
  PrepareSprites(view->Buffers);
  view->Buffers.BackgroundColor = kBackgroundColors[o.background];
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  // Flags from the command line are taken exactly as given, even when a texture was loaded.
  // Without them, a loaded texture turns textures on and solid off, and no texture leaves the
  // defaults.
  view->ViewFlags = o.flagsGiven          ? o.flags
                    : model.TextureLoaded ? ((kDefaultViewFlags | kViewTextures) & ~kViewSolid)
                                          : kDefaultViewFlags;

  // As after opening a file: view and light reset.
  ResetView(*view, model);
  ResetLight(*view, light);
  Camera& cam = view->Cam;
  // These must follow the resets above, which would otherwise overwrite them. The angles were
  // parsed without a range test, so they go through WrapAngle here.
  if (o.azimuthGiven) cam.Azimuth = WrapAngle(o.azimuth);
  if (o.elevationGiven) cam.Elevation = WrapAngle(o.elevation);
  if (o.distanceGiven) cam.Distance = o.distance;
  // The direction is derived from the angles and the distance, so it is worked out again after
  // they change; the light below does the same with a fixed distance of 1.
  cam.Direction = DirectionFromAngles(view->Sine, cam.Elevation, cam.Azimuth, cam.Distance);
  if (o.lightAzimuthGiven) light.Azimuth = WrapAngle(o.lightAzimuth);
  if (o.lightElevationGiven) light.Elevation = WrapAngle(o.lightElevation);
  light.Direction = DirectionFromAngles(view->Sine, light.Elevation, light.Azimuth, 1.0f);
  light.IntensitiesValid = false;

  // Slot 0 is the one set up so far, so only another number needs a switch, and the new slot is
  // reset only when the switch returns true.
  if (o.viewSlot != 0 && SwitchViewSlot(*view, o.viewSlot)) ResetView(*view, model);

  // Entering the mode as the editor does (the normals question is answered with OK here).
  PrepareModeEntry(model, light, view->ViewFlags, messages, o.mode, kDefaultWeldTolerance);
  view->EditMode = o.mode;
  // The markers are built for the mode just entered and must be ready before the scene is
  // transformed and drawn.
  if (o.mode == kModeParts) BuildCurrentItemMarker(*view, model, MarkerKind::Part);
  if (o.mode == kModeDummies) {
    BuildCurrentItemMarker(*view, model, MarkerKind::Dummy);
    BuildDummyMarkers(*view, model, -1);
  }

  // The order is fixed: the scene is transformed, the frame is drawn from it, and WritePng then
  // reads the finished pixels out of the view's buffers.
  TransformScene(*view, model, light);
  RenderFrame(*view, model);
  return WritePng(*files, o.output, view->Buffers, messages) ? 0 : 1;
}

}  // namespace vornelle
