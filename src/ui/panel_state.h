// The edit panels' own state: the ids of the panel controls, the marks of the triangle flag
// list, the text carried into and out of the entry boxes, and what the panel lists hold.
//
// [SECTION] Control ids
// [SECTION] Button ids used by the panels
// [SECTION] Flag list
// [SECTION] PanelState
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editing/colors.h"

namespace vornelle {

// [SECTION] Control ids ----------------------------------------------------------------------

// Panel controls reached through Controls by id.
constexpr int kPartList = 2001;   // owner-drawn, multiple selection; item = part index
constexpr int kNameBox = 2002;    // static, notify; the current part's name
constexpr int kValueBoxX = 2003;  // static, notify, centred; "%.3f"
constexpr int kValueBoxY = 2004;
constexpr int kValueBoxZ = 2005;
constexpr int kPanelScrollBar = 2007;     // horizontal, range 0..100
constexpr int kGroupList = 2008;          // strings: "Base", "Group 1", ...
constexpr int kFlagList = 2009;           // owner-drawn, multiple selection; item = flag 0..10
constexpr int kDummyList = 2010;          // strings: the dummy names
constexpr int kLightKindList = 2011;      // "Head" .. "Siren"
constexpr int kLightColorList = 2012;     // "White" .. "Orange"
constexpr int kIntensityList = 2013;      // "0" .. "9"
constexpr int kFlashingList = 2014;       // "No", "Moment 1", "Moment 2"
constexpr int kTimeList = 2015;           // "0" .. "9"
constexpr int kDelayList = 2016;          // "0" .. "9"
constexpr int kSpecialNameList = 2017;    // " no name", ":LICENSE_EURO", ...
constexpr int kPresetList = 2018;         // "Color Preset 1" ...
constexpr int kDriverMovementBox = 2020;  // three-state check box "Driver movement"
constexpr int kTestButton = 2021;         // push button "Test"
constexpr int kHueBar = 2022;             // owner-drawn, 24 x 182
constexpr int kColorField = 2023;         // owner-drawn saturation/brightness square, 130 x 130
constexpr int kAngleLabel = 2050;         // static, centred: "off", "no" or "60\xB0"
constexpr int kColorPreview = 2051;       // owner-drawn static

// The statics and frames that the main window makes without a notification id get ids of
// their own here so that the panels can address them through Controls; they never send a
// command.
constexpr int kPanelTitle = 2040;   // static, TitleFont, white on RGB(128,128,128)
constexpr int kLightTitle = 2041;   // static, as PanelTitle
constexpr int kGroupFrame1 = 2042;  // group box frames, first to third
constexpr int kGroupFrame2 = 2043;
constexpr int kGroupFrame3 = 2044;

// The nine header images: the bitmap of id 1300 + k is resources/header_13xx.png.
constexpr int kHeaderImageFirst = 1300;
constexpr int kHeaderImageLast = 1308;
constexpr int kHeaderLightShare = 1300;       // scale 0 .. 100 per cent, 160 x 16
constexpr int kHeaderAngleScale = 1301;       // scale OFF, 30, 60, 90 degrees, 160 x 16
constexpr int kHeaderSmoothingGroups = 1302;  // 120 x 16
constexpr int kHeaderSelection = 1303;        // 60 x 16
constexpr int kHeaderAngleLimit = 1304;       // "Smooth by Angle Limit", 130 x 16
constexpr int kHeaderGroupBorders = 1305;     // 160 x 16
constexpr int kHeaderPolygonEffects = 1306;   // 96 x 16
constexpr int kHeaderTypeColor = 1307;        // "Type, Color, Intensity", 160 x 12
constexpr int kHeaderFlashing = 1308;         // "Flashing, Time, Delay", 160 x 12

// Size of header image id (width, height) in pixels.
struct HeaderSize {
  int width, height;
};
constexpr HeaderSize HeaderImageSize(int id) {
  switch (id) {
    case 1302:
      return {120, 16};
    case 1303:
      return {60, 16};
    case 1304:
      return {130, 16};
    case 1306:
      return {96, 16};
    case 1307:
    case 1308:
      return {160, 12};
    default:
      return {160, 16};
  }
}

// List box notification codes and scroll bar codes as the panel handler receives them.
constexpr int kListSelectionChanged = 1;
constexpr int kListDoubleClick = 2;
constexpr int kScrollLineLeft = 0;
constexpr int kScrollLineRight = 1;
constexpr int kScrollPageLeft = 2;
constexpr int kScrollPageRight = 3;
constexpr int kScrollThumbPosition = 4;  // the thumb was released at `position`
constexpr int kScrollThumbTrack = 5;     // the thumb is being dragged

// Check box states (Controls::SetCheck / Check).
constexpr int kCheckClear = 0;
constexpr int kCheckSet = 1;
constexpr int kCheckMixed = 2;

// Entry box dialogs.
constexpr int kValueEntryBox = 3000;
constexpr int kNameEntryBox = 3001;

// [SECTION] Button ids used by the panels ----------------------------------------------------

// (The button state bytes kButtonNormal, kButtonPushed, kButtonDisabled are in editor.h.)
constexpr int kButtonResetCamera = 1205;
constexpr int kButtonResetLight = 1206;
constexpr int kButtonNewGroup = 1207;
constexpr int kButtonAddToGroup = 1208;
constexpr int kButtonDeleteGroup = 1209;
constexpr int kButtonRemoveFromGroup = 1210;
constexpr int kButtonDeselectAll = 1211;
constexpr int kButtonSmoothBorders = 1212;
constexpr int kButtonHardBorders = 1213;
constexpr int kButtonImportPart = 1214;
constexpr int kButtonExportPart = 1215;
constexpr int kButtonDuplicate = 1216;  // part, dummy or preset by mode
constexpr int kButtonDelete = 1217;     // part, dummy or preset by mode
constexpr int kButtonMirrorX = 1218;    // Y 1219, Z 1220
constexpr int kButtonCenter0 = 1221;
constexpr int kButtonCenter1 = 1222;
constexpr int kButtonAddSpecialDummy = 1223;
constexpr int kButtonAddLightDummy = 1224;
constexpr int kButtonViewSlot0 = 1239;  // 1239 + slot, slots 0..6
constexpr int kButtonOrbitAboutPart = 1246;
constexpr int kButtonOrbitCamera = 1247;
constexpr int kButtonPanCamera = 1248;
constexpr int kButtonTurnCamera = 1249;
constexpr int kButtonLightFollows = 1250;
constexpr int kButtonOrbitLight = 1251;
constexpr int kButtonTurnLight = 1252;
constexpr int kButtonAxisX = 1253;  // Y 1254, Z 1255
constexpr int kButtonMovePart = 1256;
constexpr int kButtonMoveOrigin = 1257;
constexpr int kButtonTool0 = 1258;   // 1258 + SurfaceTool, tools 0..4
constexpr int kButtonTable0 = 1263;  // 1263 + CurrentColorTable, tables 0..3

// [SECTION] Flag list ------------------------------------------------------------------------

constexpr int kFlagCount = 11;  // surface flags 0..10, bit 2^k of a triangle's flag word
// State marks of the flag list (Windows-1252 bytes).
constexpr char kMarkNone = '\x96';  // en dash: no selected triangle has the flag
constexpr char kMarkAll = '+';      // every selected triangle has it
constexpr char kMarkSome = '\xB1';  // plus-minus sign: some have it

// One entry: byte 0 the state mark, byte 1 a blank, from byte 2 the text.
using FlagName = std::array<char, 24>;
// The eleven entries with every mark set to kMarkNone.
inline std::array<FlagName, kFlagCount> InitialFlagNames() {
  static constexpr const char* kTexts[kFlagCount] = {
      "Don't Chrome", "High Chrome",  "No Cull",      "Semi Transparent",
      "Unknown",      "All Windows",  "Front Window", "Left Window",
      "Back Window",  "Right Window", "Broken Window"};
  std::array<FlagName, kFlagCount> names{};
  for (int k = 0; k < kFlagCount; ++k) {
    names[k][0] = kMarkNone;
    names[k][1] = ' ';
    for (int i = 0; kTexts[k][i] != '\0' && i < 21; ++i) names[k][2 + i] = kTexts[k][i];
  }
  return names;
}

// [SECTION] PanelState -----------------------------------------------------------------------

struct PanelState {
  std::array<FlagName, kFlagCount> FlagNames = InitialFlagNames();  // marks via SyncFlagList
  bool ListsCreated = false;  // the panel list boxes exist (made on the first load)
  // Carries the text into and out of both entry boxes; at most 63 characters.
  std::string EntryText;
  // The colour picker's two images (hue bar 24 x 182, field 130 x 130), framed and filled
  // when the panel state is made; the field is refilled for the current hue.
  PickerImages Picker = [] {
    PickerImages images;
    BuildPickerImages(images);
    return images;
  }();
};

}  // namespace vornelle
