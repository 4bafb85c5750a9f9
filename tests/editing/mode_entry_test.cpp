// Entering the Colors and Surfaces modes: the message, the view turning textured, the tinted
// texture copy, and the normals question with both answers.
#include "editing/mode_entry.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "model/edit_mode.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

using test::BuildModel;
using test::Soup;

// Two triangles sharing an edge, one colour and, on request, a texture buffer of two equal halves.
// The halves start out different, black and coloured, so a first half that turns non-zero shows
// that mode entry rebuilt it from the second.
CarModel Car(bool textured) {
  CarModel model;
  BuildModel(model, {Soup({{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}},
                           {Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}}})});
  model.Header.ColorCount = 1;
  if (textured) {
    model.TextureLoaded = true;
    model.TexturePixels.assign(2 * kTexelsPerCopy, 0);  // the drawn copy black
    for (std::size_t i = kTexelsPerCopy; i < 2 * kTexelsPerCopy; ++i)
      model.TexturePixels[i] = 0x00C08040;  // the source copy: alpha 0 keeps its colour
  }
  return model;
}

// The message depends on the view flag and the tint on the texture: an already textured view stays
// silent but is still tinted, while a car without a texture gets the message and keeps its solid
// view. Entry succeeds in all three cases.
TEST(ModeEntry, ColorsShowOnTheTextureOnly) {
  const std::uint32_t solid = kViewSolid, textured = kViewTextures;
  struct Case {
    const char* what;
    bool texture;
    std::uint32_t flags, expectFlags;
    bool message, tinted;
  } cases[] = {
      {"a solid view of a textured car", true, solid, textured, true, true},
      {"a textured view", true, textured, textured, false, true},
      {"a car without a texture", false, solid, solid, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CarModel model = Car(c.texture);
    Light light;
    RecordingMessages messages;
    std::uint32_t flags = c.flags;
    EXPECT_TRUE(PrepareModeEntry(model, light, flags, messages, kModeColors, 0.01f));
    EXPECT_EQ(flags, c.expectFlags);
    EXPECT_EQ(messages.shown.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages.shown[0], "Message: Colors can only be displayed on textures.");
    }
    if (c.texture) {
      // Texel 0 starts at zero in the drawn half. The check is skipped without a texture because
      // the helper then never fills the buffer.
      EXPECT_EQ(model.TexturePixels[0] != 0, c.tinted);
    }
  }
}

TEST(ModeEntry, SurfacesAskBeforeTheNormalsAreInitialisedAndACancelChangesNothing) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "OK" : "Cancel");
    CarModel model = Car(false);
    // A copy taken before the call, because the Cancel branch compares every component with it.
    const auto normals = model.Normals;
    Light light;
    RecordingMessages messages;
    messages.question_answers = {answer};
    std::uint32_t flags = kViewSolid;
    EXPECT_EQ(PrepareModeEntry(model, light, flags, messages, kModeSurfaces, 0.01f), answer);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "Question: The normals of the selected part have to be initalized.");
    EXPECT_EQ((model.PartFlags[0] & kPartNormalsInitialised) != 0, answer);
    if (!answer)
      for (std::size_t i = 0; i < normals.size(); ++i) {
        EXPECT_EQ(model.Normals[i].x, normals[i].x);
        EXPECT_EQ(model.Normals[i].y, normals[i].y);
        EXPECT_EQ(model.Normals[i].z, normals[i].z);
      }
    // Initialised normals are not asked for again.
    if (answer) {
      // Cleared so that the check below sees only what the second call shows. The second entry
      // must succeed without a question.
      messages.shown.clear();
      EXPECT_TRUE(PrepareModeEntry(model, light, flags, messages, kModeSurfaces, 0.01f));
      EXPECT_TRUE(messages.shown.empty());
    }
  }
  // The other modes need nothing.
  CarModel model = Car(false);
  Light light;
  RecordingMessages messages;
  // One flags variable passes through all three modes, so a change made by any of them would show
  // in the final comparison.
  std::uint32_t flags = kViewSolid;
  for (int mode : {kModeCameraLight, kModeParts, kModeDummies})
    EXPECT_TRUE(PrepareModeEntry(model, light, flags, messages, mode, 0.01f));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(flags, kViewSolid);
}

}  // namespace
}  // namespace vornelle
