// The edit panels: placing and filling their controls, the refreshers that keep the lists in
// step with the model, and the two owner-drawn item drawers.
//
// [SECTION] Helpers
// [SECTION] Showing and hiding
// [SECTION] Panel lists
// [SECTION] Fillers
// [SECTION] Refreshers
// [SECTION] Item drawing
#include "ui/panels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editing/colors.h"
#include "editing/dummies.h"
#include "editing/selection.h"
#include "model/text.h"
#include "ui/editor.h"
#include "ui/entry_boxes.h"
#include "ui/panel_state.h"
#include "ui/toolbar.h"
#include "view3d/view.h"

namespace vornelle {

// [SECTION] Helpers --------------------------------------------------------------------------

namespace {

// The pointer is dereferenced without a test, so the platform's controls must be set before a
// function that uses this helper runs.
Controls& Ui(Editor& editor) { return *editor.platform.controls; }

// Takes a size but hands Controls::Move edges: the part list at 8, 72 with size 140 x 272 becomes
// the rectangle 8, 72, 148, 344.
void Place(Controls& c, int id, int x, int y, int w, int h) {
  c.Move(id, Rect{x, y, x + w, y + h});
}
void PlaceButton(Controls& c, int id, int x, int y) { Place(c, id, x, y, 32, 32); }

void ShowIds(Controls& c, std::initializer_list<int> ids, bool show) {
  for (int id : ids) c.Show(id, show);
}
// Both ends are included and the ids are walked as plain numbers. A new control id placed inside a
// range used by ShowPanel is therefore shown and hidden with that panel.
void ShowRange(Controls& c, int first, int last, bool show) {
  for (int id = first; id <= last; ++id) c.Show(id, show);
}

// Needs a current part, because CurrentPart is used as an index here; ShowAngleLimit tests HasPart
// first. A group number at or above kMaxSmoothingGroups falls back to the last group, which keeps
// the index inside the part's group array.
int CurrentGroupIndex(const Editor& e) {
  const int g = e.model.CurrentGroup[e.model.CurrentPart];
  return g < kMaxSmoothingGroups ? g : kMaxSmoothingGroups - 1;
}

std::string NumberText(long n) { return std::to_string(n); }

// Item index and digit are the same number, which lets RefreshDummyPanel pass a digit from a dummy
// name directly as the item to select.
void FillDigitList(Controls& c, int id) {
  c.ClearList(id);
  for (int d = 0; d <= 9; ++d) c.AddItem(id, NumberText(d));
}

// Item index equals dummy index. The loop also stops at kMaxDummies, so a larger count in the
// header cannot run past the name array. No current item is set here; RefreshDummyPanel does that
// after the refill.
void FillDummyList(Editor& e) {
  Controls& c = Ui(e);
  c.ClearList(kDummyList);
  const int n = static_cast<int>(e.model.Header.DummyCount);
  for (int i = 0; i < n && i < kMaxDummies; ++i)
    c.AddItem(kDummyList, NameText(e.model.Header.DummyNames[i]));
}

// "Base", then "Group 1" .. "Group n-1" for the current part, its current group selected.
void FillGroupEntries(Editor& e) {
  Controls& c = Ui(e);
  c.ClearList(kGroupList);
  c.AddItem(kGroupList, "Base");
  // Without a part the list keeps "Base" alone, and no current item is set.
  if (!HasPart(e)) return;
  const int p = e.model.CurrentPart;
  const int n = e.model.GroupCount[p];
  // GroupCount includes the base group: a count of 3 adds "Group 1" and "Group 2" after "Base".
  // Item index thus equals group index, which the selection below relies on.
  for (int g = 1; g < n && g < kMaxSmoothingGroups; ++g)
    c.AddItem(kGroupList, "Group " + NumberText(g));
  c.SetCurrentItem(kGroupList, e.model.CurrentGroup[p]);
}

// The light's diffuse share as the thumb position 0..100.
int DiffusePosition(double diffuse) { return static_cast<int>(100.0 * diffuse); }

}  // namespace

// [SECTION] Showing and hiding ---------------------------------------------------------------

void ShowPanel(Editor& editor, int mode, bool show) {
  // When showing, the filler runs before the controls are made visible, so they appear already
  // placed and filled. Several panels share controls such as the title, the first group frame and
  // the axis buttons. Hide the old mode before showing the new one, or hiding it afterwards would
  // take the shared controls away again.
  Controls& c = Ui(editor);
  switch (mode) {
    case kModeCameraLight:
      if (show) FillCameraPanel(editor);
      ShowIds(c,
              {kLightTitle, kButtonResetCamera, kButtonResetLight, kGroupFrame2, kHeaderLightShare,
               kPanelScrollBar},
              show);
      // Covers ids 1239 to 1252: the seven view slots, then the orbit, pan, turn and light
      // buttons.
      ShowRange(c, kButtonViewSlot0, kButtonTurnLight, show);
      break;
    case kModeParts:
      if (show) FillPartsPanel(editor);
      ShowIds(c, {kPartList, kNameBox, kValueBoxX, kValueBoxY, kValueBoxZ, kGroupFrame1}, show);
      // Ids 1253 to 1257: the three axis buttons and the move part and move origin pair.
      ShowRange(c, kButtonAxisX, kButtonMoveOrigin, show);
      // Ids 1214 to 1222: import, export, duplicate, delete, the three mirror buttons and the two
      // centre buttons.
      ShowRange(c, kButtonImportPart, kButtonCenter1, show);
      break;
    case kModeSurfaces: {
      if (show) FillSurfacesPanel(editor);
      ShowIds(c,
              {kGroupFrame1, kGroupFrame2, kGroupFrame3, kGroupList, kAngleLabel, kPanelScrollBar,
               kFlagList},
              show);
      // Ids 1301 to 1306, so the light share header (1300) and the two dummy headers (1307 and
      // 1308) stay out.
      ShowRange(c, kHeaderAngleScale, kHeaderPolygonEffects, show);
      ShowRange(c, kButtonNewGroup, kButtonHardBorders, show);
      ShowRange(c, kButtonTool0, kButtonTool0 + 4, show);
      // Reads the driver mark that FillSurfacesPanel has just brought up to date, so the filler
      // must come first. When hiding, this is false whatever the part, and both driver controls go
      // away.
      const bool driver = show && HasPart(editor) &&
                          (editor.model.PartFlags[editor.model.CurrentPart] & kDriverPartMark) != 0;
      ShowIds(c, {kDriverMovementBox, kTestButton}, driver);
      break;
    }
    case kModeDummies:
      if (show) {
        FillDummiesPanel(editor);
        RefreshDummyPanel(editor, true, true);  // shows the name lists that fit
      } else {
        // Hides the light lists and the special name list together (ids 2011 to 2017), since
        // either set may be visible, depending on the last dummy shown.
        ShowRange(c, kLightKindList, kSpecialNameList, false);
        ShowIds(c, {kHeaderTypeColor, kHeaderFlashing}, false);
      }
      ShowIds(c,
              {kDummyList, kValueBoxX, kValueBoxY, kValueBoxZ, kGroupFrame1, kGroupFrame2,
               kButtonAxisX, kButtonAxisX + 1, kButtonAxisX + 2, kButtonAddSpecialDummy,
               kButtonAddLightDummy, kButtonDuplicate, kButtonDelete},
              show);
      break;
    case kModeColors:
      if (show) FillColorsPanel(editor);
      ShowIds(c,
              {kGroupFrame1, kButtonDuplicate, kButtonDelete, kPresetList, kHueBar, kColorField,
               kColorPreview},
              show);
      ShowRange(c, kButtonTable0, kButtonTable0 + 3, show);
      break;
    // An unknown mode leaves before the shared title is touched.
    default:
      return;
  }
  c.Show(kPanelTitle, show);
}

// [SECTION] Panel lists ----------------------------------------------------------------------

void BuildPanelLists(Editor& editor) {
  // The one-time part places the lists and fills those with fixed content; everything after it
  // runs on each call and refills the lists from the model.
  Controls& c = Ui(editor);
  PanelState& panels = editor.panels;
  if (!panels.ListsCreated) {
    // The list boxes start at their places of creation; the fillers move the few that
    // another panel shows elsewhere.
    Place(c, kPartList, 8, 72, 140, 272);
    Place(c, kGroupList, 16, 96, 72, 68);
    Place(c, kFlagList, 16, 96, 160, 96);
    Place(c, kDummyList, 8, 72, 140, 144);
    Place(c, kLightKindList, 16, 232, 64, 100);
    Place(c, kLightColorList, 88, 232, 48, 100);
    Place(c, kIntensityList, 144, 232, 32, 100);
    Place(c, kFlashingList, 16, 348, 80, 52);
    Place(c, kTimeList, 104, 348, 32, 52);
    Place(c, kDelayList, 144, 348, 32, 52);
    Place(c, kSpecialNameList, 16, 224, 160, 100);
    Place(c, kPresetList, 8, 72, 140, 132);
    // The lists stay hidden until ShowPanel shows the ones its mode uses.
    for (int id :
         {kPartList, kGroupList, kFlagList, kDummyList, kLightKindList, kLightColorList,
          kIntensityList, kFlashingList, kTimeList, kDelayList, kSpecialNameList, kPresetList})
      c.Show(id, false);

    // The name code lists never change after this.
    c.ClearList(kLightKindList);
    // Item k stands for code entry kKindEntries + k. The colour and flashing lists follow the same
    // pattern, and RefreshDummyPanel counts through the entries in this order to find the item for
    // a letter.
    for (int k = 0; k < kKindCount; ++k) c.AddItem(kLightKindList, DummyCodeText(kKindEntries + k));
    c.ClearList(kLightColorList);
    for (int k = 0; k < kLightColorCount; ++k)
      c.AddItem(kLightColorList, DummyCodeText(kColorEntries + k));
    c.ClearList(kFlashingList);
    for (int k = 0; k < kFlashingCount; ++k)
      c.AddItem(kFlashingList, DummyCodeText(kFlashingEntries + k));
    FillDigitList(c, kIntensityList);
    FillDigitList(c, kTimeList);
    FillDigitList(c, kDelayList);
    c.ClearList(kSpecialNameList);
    // Items keep the order of the table, because RefreshDummyPanel uses a table index as the item
    // to select.
    for (const auto& entry : kSpecialNameTable) c.AddItem(kSpecialNameList, NameText(entry));
    panels.ListsCreated = true;
  }

  // Step 1: the parts with their current bits.
  c.ClearList(kPartList);
  // Item index equals part index, and the selection copies the kPartCurrent bits, so more than one
  // item can be selected.
  for (int p = 0; p < editor.model.PartCount(); ++p) {
    c.AddItem(kPartList, NameText(editor.model.Header.PartNames[p]));
    c.SetItemSelected(kPartList, p, (editor.model.PartFlags[p] & kPartCurrent) != 0);
  }
  // Step 2.
  c.ClearList(kGroupList);
  // Only a starting entry: FillGroupEntries puts in the part's own groups when the Surfaces panel
  // is filled.
  c.AddItem(kGroupList, "Base");
  c.ClearList(kFlagList);
  // Skips the state mark and the blank, so the item string is the bare text; DrawFlagItem turns
  // the mark into colours.
  for (int k = 0; k < kFlagCount; ++k) c.AddItem(kFlagList, editor.panels.FlagNames[k].data() + 2);
  // Steps 4 and 5.
  FillDummyList(editor);
  c.ClearList(kPresetList);
  // Labels count from 1 while items count from 0: with three presets, "Color Preset 3" is item 2.
  for (int k = 1; k <= static_cast<int>(editor.model.Header.ColorCount) && k <= kMaxColors; ++k)
    c.AddItem(kPresetList, "Color Preset " + NumberText(k));
}

// [SECTION] Fillers --------------------------------------------------------------------------

void FillCameraPanel(Editor& editor) {
  Controls& c = Ui(editor);
  View3D& view = editor.view;
  c.SetText(kPanelTitle, " Camera");
  c.SetText(kLightTitle, " Light");
  Place(c, kPanelTitle, 8, 48, 176, 16);
  // Buttons are 32 pixels wide with a gap of 4, so the columns start at 8, 44, 80 and 116. Slots 0
  // to 3 fill this row; the next row holds the camera reset and slots 4 to 6.
  for (int k = 0; k < 4; ++k) PlaceButton(c, kButtonViewSlot0 + k, 8 + 36 * k, 72);
  PlaceButton(c, kButtonResetCamera, 8, 108);
  for (int k = 0; k < 3; ++k) PlaceButton(c, kButtonViewSlot0 + 4 + k, 44 + 36 * k, 108);
  for (int k = 0; k < 4; ++k) PlaceButton(c, kButtonOrbitAboutPart + k, 8 + 36 * k, 144);
  Place(c, kLightTitle, 8, 212, 176, 16);
  PlaceButton(c, kButtonResetLight, 8, 236);
  PlaceButton(c, kButtonLightFollows, 8, 272);
  PlaceButton(c, kButtonOrbitLight, 44, 272);
  // Skips the column at 80 so that this button stands in the same column as the camera turning
  // button above.
  PlaceButton(c, kButtonTurnLight, 116, 272);
  Place(c, kGroupFrame2, 8, 304, 176, 56);
  Place(c, kHeaderLightShare, 16, 320, 160, 16);
  Place(c, kPanelScrollBar, 16, 336, 160, 16);
  c.SetScrollRange(kPanelScrollBar, 0, 100);
  // The range is set first because the Surfaces panel uses the same scroll bar. The position drops
  // the fraction: a diffuse share of 0.756 gives 75.
  c.SetScrollPosition(kPanelScrollBar, DiffusePosition(editor.light.Diffuse));

  // In a parallel view the turning buttons stay disabled: they do nothing there.
  const bool parallel = view.ViewSlot != 0;
  const int sub = view.CameraSubMode;
  SetButtonState(editor, kButtonPanCamera, sub == kSubModePan ? kButtonPushed : kButtonNormal);
  // Disabled takes precedence over pushed, so a turning sub-mode still stored in the view does not
  // show as active in a parallel view. Panning is not restricted this way.
  SetButtonState(
      editor, kButtonTurnCamera,
      parallel ? kButtonDisabled : (sub == kSubModeTurnCamera ? kButtonPushed : kButtonNormal));
  SetButtonState(
      editor, kButtonTurnLight,
      parallel ? kButtonDisabled : (sub == kSubModeTurnLight ? kButtonPushed : kButtonNormal));
  SetButtonState(editor, kButtonOrbitAboutPart,
                 view.OrbitAboutPart ? kButtonPushed : kButtonNormal);
  SetButtonState(editor, kButtonLightFollows,
                 view.LightFollowsCamera ? kButtonPushed : kButtonNormal);
  for (int k = 0; k < kPresetViewCount; ++k)
    SetButtonState(editor, kButtonViewSlot0 + k,
                   k == view.ViewSlot ? kButtonPushed : kButtonNormal);
}

void FillPartsPanel(Editor& editor) {
  // Besides filling controls this changes the model: CurrentPart is set from the parts'
  // kPartCurrent bits.
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  c.SetText(kPanelTitle, " Parts");
  // The loop does not stop at the first marked part, so the last one wins: with parts 1 and 4
  // marked, the boxes show part 4 and CurrentPart ends as 4. With none marked, the boxes and
  // CurrentPart keep what they had.
  for (int p = 0; p < model.PartCount(); ++p) {
    if ((model.PartFlags[p] & kPartCurrent) == 0) continue;
    c.SetText(kNameBox, NameText(model.Header.PartNames[p]));
    const Vector3& at = model.Header.PartPositions[p];
    c.SetText(kValueBoxX, FormatPanelNumber(at.x));
    c.SetText(kValueBoxY, FormatPanelNumber(at.y));
    // The z value goes through FileZ, unlike x and y, so the box can differ from the z held in the
    // model.
    c.SetText(kValueBoxZ, FormatPanelNumber(FileZ(at)));
    // Set before the marker is built, because the builder receives the model and a kind but no
    // part index.
    model.CurrentPart = p;
    BuildCurrentItemMarker(editor.view, model, MarkerKind::Part);
  }
  Place(c, kPanelTitle, 8, 48, 176, 16);
  Place(c, kPartList, 8, 72, 140, 272);
  // Seven consecutive ids, import to mirror Z, run down the column from y 72 to y 288.
  for (int k = 0; k < 7; ++k) PlaceButton(c, kButtonImportPart + k, 152, 72 + 36 * k);
  Place(c, kGroupFrame1, 8, 332, 176, 72);
  Place(c, kNameBox, 16, 348, 160, 20);
  Place(c, kValueBoxX, 16, 376, 50, 20);
  Place(c, kValueBoxY, 71, 376, 50, 20);
  Place(c, kValueBoxZ, 126, 376, 50, 20);
  for (int k = 0; k < 5; ++k) PlaceButton(c, kButtonAxisX + k, 8 + 36 * k, 412);
  PlaceButton(c, kButtonCenter0, 116, 448);
  PlaceButton(c, kButtonCenter1, 152, 448);
  const EditingState& ed = editor.editing;
  for (int a = 0; a < 3; ++a)
    SetButtonState(editor, kButtonAxisX + a, ed.AxisEnabled[a] ? kButtonPushed : kButtonNormal);
  // The flag itself serves as the button state, so the two buttons get opposite values: 0 gives 1
  // and 0, 1 gives 0 and 1. This needs MoveOriginOnly to be 0 or 1.
  SetButtonState(editor, kButtonMovePart, 1 - ed.MoveOriginOnly);
  SetButtonState(editor, kButtonMoveOrigin, ed.MoveOriginOnly);
}

void FillSurfacesPanel(Editor& editor) {
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  c.SetText(kPanelTitle, " Surfaces");
  Place(c, kPanelTitle, 8, 48, 176, 16);
  Place(c, kGroupFrame1, 8, 72, 176, 64);
  Place(c, kHeaderSelection, 16, 72, 60, 16);
  // Only tools 0 to 2 sit in the selection frame; tools 3 and 4 are placed further down beside the
  // border buttons.
  for (int t = 0; t < 3; ++t) PlaceButton(c, kButtonTool0 + t, 16 + 36 * t, 96);
  PlaceButton(c, kButtonDeselectAll, 144, 96);
  Place(c, kGroupFrame2, 8, 144, 176, 232);
  Place(c, kHeaderSmoothingGroups, 16, 144, 120, 16);
  Place(c, kGroupList, 16, 168, 80, 68);
  PlaceButton(c, kButtonNewGroup, 108, 168);
  PlaceButton(c, kButtonAddToGroup, 144, 168);
  PlaceButton(c, kButtonDeleteGroup, 108, 204);
  PlaceButton(c, kButtonRemoveFromGroup, 144, 204);
  Place(c, kHeaderAngleLimit, 16, 252, 130, 16);
  Place(c, kAngleLabel, 146, 250, 30, 20);
  Place(c, kHeaderAngleScale, 16, 272, 160, 16);
  Place(c, kPanelScrollBar, 16, 288, 160, 16);
  Place(c, kHeaderGroupBorders, 16, 316, 160, 16);
  PlaceButton(c, kButtonSmoothBorders, 16, 336);
  PlaceButton(c, kButtonHardBorders, 52, 336);
  PlaceButton(c, kButtonTool0 + 3, 108, 336);
  PlaceButton(c, kButtonTool0 + 4, 144, 336);
  Place(c, kGroupFrame3, 8, 384, 176, 136);
  Place(c, kHeaderPolygonEffects, 16, 384, 96, 16);
  // The bar is shared with the Camera/Light panel, so its range is set again here, before
  // ShowAngleLimit sets the position.
  c.SetScrollRange(kPanelScrollBar, 0, 100);

  FillGroupEntries(editor);
  ShowAngleLimit(editor, false);

  for (int t = 0; t < 5; ++t)
    SetButtonState(editor, kButtonTool0 + t,
                   t == editor.view.SurfaceTool ? kButtonPushed : kButtonNormal);

  bool driver = false;
  if (HasPart(editor)) {
    const int p = model.CurrentPart;
    // The driver mark is worked out afresh from the part's name at each filling, and cleared as
    // well as set, so a renamed part does not keep an old mark. This must precede SyncFlagList,
    // which reads the mark, and ShowPanel's test for the driver controls.
    driver = NameText(model.Header.PartNames[p]) == ":OD";
    if (driver)
      model.PartFlags[p] |= kDriverPartMark;
    else
      model.PartFlags[p] &= ~kDriverPartMark;
  }
  if (driver) {
    Place(c, kDriverMovementBox, 16, 496, 128, 16);
    Place(c, kTestButton, 144, 496, 32, 16);
  }
  // For a driver part the list ends at 492 and leaves room for the check box and test button at
  // 496; otherwise it reaches down to 508.
  Place(c, kFlagList, 16, 408, 160, driver ? 84 : 100);
  SyncFlagList(editor);
  // Drops any selection rectangle left from an earlier drag.
  editor.view.Drag = DragRectangle{};
}

void FillDummiesPanel(Editor& editor) {
  Controls& c = Ui(editor);
  c.SetText(kPanelTitle, " Dummies");
  Place(c, kPanelTitle, 8, 48, 176, 16);
  Place(c, kDummyList, 8, 72, 140, 144);
  PlaceButton(c, kButtonAddSpecialDummy, 152, 72);
  PlaceButton(c, kButtonAddLightDummy, 152, 108);
  PlaceButton(c, kButtonDuplicate, 152, 144);
  PlaceButton(c, kButtonDelete, 152, 180);
  Place(c, kGroupFrame1, 8, 208, 176, 200);
  Place(c, kHeaderTypeColor, 16, 220, 160, 12);
  Place(c, kLightKindList, 16, 232, 64, 100);
  Place(c, kLightColorList, 88, 232, 48, 100);
  Place(c, kIntensityList, 144, 232, 32, 100);
  // Lies over the same area as the kind, colour and intensity lists. RefreshDummyPanel shows
  // either the light lists or this one, not both.
  Place(c, kSpecialNameList, 16, 224, 160, 100);
  Place(c, kHeaderFlashing, 16, 336, 160, 12);
  Place(c, kFlashingList, 16, 348, 80, 52);
  Place(c, kTimeList, 104, 348, 32, 52);
  Place(c, kDelayList, 144, 348, 32, 52);
  Place(c, kGroupFrame2, 8, 406, 176, 44);
  // The Parts panel puts these same boxes at y 376, so each filler must place shared controls
  // itself rather than rely on where they were left.
  Place(c, kValueBoxX, 16, 422, 50, 20);
  Place(c, kValueBoxY, 71, 422, 50, 20);
  Place(c, kValueBoxZ, 126, 422, 50, 20);
  for (int a = 0; a < 3; ++a) PlaceButton(c, kButtonAxisX + a, 8 + 36 * a, 456);
  for (int a = 0; a < 3; ++a)
    SetButtonState(editor, kButtonAxisX + a,
                   editor.editing.AxisEnabled[a] ? kButtonPushed : kButtonNormal);
  // Only the selection is set here; ShowPanel then calls RefreshDummyPanel, which refills the list
  // and selects again. An index of -1 stands for no dummy.
  c.SetCurrentItem(kDummyList, HasDummy(editor) ? editor.model.CurrentDummy : -1);
}

void FillColorsPanel(Editor& editor) {
  Controls& c = Ui(editor);
  c.SetText(kPanelTitle, " Colors");
  Place(c, kPanelTitle, 8, 48, 176, 16);
  Place(c, kPresetList, 8, 72, 140, 132);
  // Duplicate and delete are shared with the Parts and Dummies panels, which place them at y 144
  // and 180.
  PlaceButton(c, kButtonDuplicate, 152, 72);
  PlaceButton(c, kButtonDelete, 152, 108);
  for (int t = 0; t < 4; ++t) PlaceButton(c, kButtonTable0 + t, 8 + 36 * t, 210);
  Place(c, kGroupFrame1, 8, 242, 176, 210);
  Place(c, kHueBar, 16, 260, 24, 182);
  Place(c, kColorPreview, 47, 260, 130, 44);
  Place(c, kColorField, 47, 312, 130, 130);
  for (int t = 0; t < 4; ++t)
    SetButtonState(editor, kButtonTable0 + t,
                   t == editor.model.CurrentColorTable ? kButtonPushed : kButtonNormal);
  // No redraw is requested, since ShowPanel makes the picker controls visible after this filler
  // returns.
  RefreshColorPanel(editor, false);
}

// [SECTION] Refreshers -----------------------------------------------------------------------

void RefillPartList(Editor& editor) {
  // Rebuilds the list from the model's current bits, so those bits must be right before the call.
  // CurrentPart is left as it is, unlike in FillPartsPanel.
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  c.ClearList(kPartList);
  for (int p = 0; p < model.PartCount(); ++p) {
    c.AddItem(kPartList, NameText(model.Header.PartNames[p]));
    c.SetItemSelected(kPartList, p, (model.PartFlags[p] & kPartCurrent) != 0);
  }
  BuildCurrentItemMarker(editor.view, model, MarkerKind::Part);
}

void RefillGroupList(Editor& editor) {
  FillGroupEntries(editor);
  ShowAngleLimit(editor, true);
}

void ShowAngleLimit(Editor& editor, bool redraw) {
  // Without a part, the label and scroll bar keep their last values.
  if (!HasPart(editor)) return;
  Controls& c = Ui(editor);
  const int p = editor.model.CurrentPart;
  const int a = editor.model.SmoothingGroups[p][CurrentGroupIndex(editor)].AngleLimit;
  std::string text;
  int position;
  // Any limit above 90 is shown as "no" with the thumb at the far right; 0 is "off" at the far
  // left. In between the limit is the position: 60 gives the text 60 with a degree sign and
  // position 60, while 95 gives "no" and 100.
  if (a > 90) {
    text = "no";
    position = 100;
  } else if (a == 0) {
    text = "off";
    position = 0;
  } else {
    text = NumberText(a) + '\xB0';
    position = a;
  }
  c.SetScrollPosition(kPanelScrollBar, position);
  if (redraw) c.Redraw(kPanelScrollBar);
  c.SetText(kAngleLabel, text);
}

void SyncFlagList(Editor& editor) {
  // Brings the marks, the list selection and, for a driver part, the check box in step with the
  // selected triangles. It reads the model and does not change it.
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  std::array<int, kFlagCount> v{};
  const bool part = HasPart(editor);
  const int p = model.CurrentPart;
  int first = 0, count = 0;
  if (part) {
    first = model.Header.PartFirstTriangle[p];
    count = model.Header.PartTriangleCount[p];
    // The negative tests come first, so the cast and the addition in size_t work on valid values.
    // A range outside the triangle array is treated as empty, and both loops below then do
    // nothing.
    if (first < 0 || count < 0 || static_cast<std::size_t>(first) + count > model.Triangles.size())
      count = 0;
  }
  for (int t = first; t < first + count; ++t) {
    if (!IsSelected(model.Triangles[t])) continue;
    const std::uint32_t flags = model.Triangles[t].Flags;
    // Collects two bits per flag: 1 when a selected triangle has it, 2 when one lacks it. Flag
    // words 5 and 4 give v[0] = 3 (mixed), v[1] = 2 (none) and v[2] = 1 (all). With nothing
    // selected v stays 0, which is marked like none.
    for (int k = 0; k < kFlagCount; ++k) v[k] |= (flags & (1u << k)) ? 1 : 2;
  }
  for (int k = 0; k < kFlagCount; ++k) {
    editor.panels.FlagNames[k][0] = v[k] == 1 ? kMarkAll : v[k] == 3 ? kMarkSome : kMarkNone;
    // A mixed flag is left unselected with its own mark. That pair is what tells ApplyFlagList to
    // keep each triangle's bit, so mark and selection must be updated together.
    c.SetItemSelected(kFlagList, k, v[k] == 1);
  }
  // The marks live in FlagNames, outside the list box, so the redraw is needed for the new colours
  // to appear.
  c.Redraw(kFlagList);

  if (!part || (model.PartFlags[p] & kDriverPartMark) == 0) return;
  int seen = 0;  // 1: a corner that follows the driver, 2: one that stays
  for (int t = first; t < first + count; ++t) {
    const Triangle& tri = model.Triangles[t];
    if ((tri.Marks & kMarkSelected) == 0) continue;
    for (int k = 0; k < 3; ++k) {
      // The sum is formed in 64 bits so that it cannot wrap before the range test; corners that
      // point outside the animation array are skipped.
      const std::int64_t slot = static_cast<std::int64_t>(tri.VertexBase) + tri.Corners[k];
      if (slot < 0 || slot >= static_cast<std::int64_t>(model.VertexAnimFlags.size())) continue;
      // Only the value 4 counts as staying; other values count as following. Both kinds together
      // give 3, the mixed check state, and no usable corner gives 0, a clear box.
      seen |= model.VertexAnimFlags[slot] == 4 ? 2 : 1;
    }
  }
  c.SetCheck(kDriverMovementBox, seen == 1 ? kCheckSet : seen == 3 ? kCheckMixed : kCheckClear);
}

void RefreshDummyPanel(Editor& editor, bool refill, bool names) {
  // The position boxes and markers are updated on each call; `refill` adds rebuilding the list,
  // and `names` adds selecting the name parts and switching the name lists. As `names` makes
  // controls visible, pass it only while the Dummies panel is up.
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  const bool any = HasDummy(editor);
  const int i = model.CurrentDummy;
  if (refill) {
    FillDummyList(editor);
    c.SetCurrentItem(kDummyList, any ? i : -1);
  }
  if (any) {
    const Vector3& at = model.Header.DummyPositions[i];
    c.SetText(kValueBoxX, FormatPanelNumber(at.x));
    c.SetText(kValueBoxY, FormatPanelNumber(at.y));
    c.SetText(kValueBoxZ, FormatPanelNumber(FileZ(at)));
  } else {
    for (int id : {kValueBoxX, kValueBoxY, kValueBoxZ}) c.SetText(id, "");
  }
  if (names) {
    // Entry 0 merely gives the reference something to bind to when there is no dummy; the tests of
    // `any` keep its text from being used.
    const auto& name = model.Header.DummyNames[any ? i : 0];
    const bool light = any && IsLightDummyName(name);
    if (light) {
      // Selects the first item whose code letter matches. When no letter matches, the list keeps
      // its earlier current item.
      auto select = [&](int list, int entry0, int n, char letter) {
        for (int k = 0; k < n; ++k)
          if (DummyCodeLetter(entry0 + k) == letter) {
            c.SetCurrentItem(list, k);
            return;
          }
      };
      // A light name is read by position: character 0 is the kind, 1 the colour, 3 the flashing, 4
      // the intensity, 5 the time and 6 the delay.
      select(kLightKindList, kKindEntries, kKindCount, name[0]);
      select(kLightColorList, kColorEntries, kLightColorCount, name[1]);
      select(kFlashingList, kFlashingEntries, kFlashingCount, name[3]);
      // Anything that is not a digit selects item 0, so a damaged name cannot produce an index
      // outside the ten items.
      auto digit = [](char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; };
      c.SetCurrentItem(kIntensityList, digit(name[4]));
      c.SetCurrentItem(kTimeList, digit(name[5]));
      c.SetCurrentItem(kDelayList, digit(name[6]));
    } else {
      int entry = 0;
      if (any) {
        const std::string text = NameText(name);
        // Starts at 1 because entry 0 is the fallback for names that match nothing. The comparison
        // is by prefix and the first match wins, so a name that continues after a table entry
        // still selects it; table order matters if one entry begins another.
        for (int k = 1; k < static_cast<int>(kSpecialNameTable.size()); ++k) {
          const std::string special = NameText(kSpecialNameTable[k]);
          if (text.compare(0, special.size(), special) == 0) {
            entry = k;
            break;
          }
        }
      }
      c.SetCurrentItem(kSpecialNameList, any ? entry : -1);
    }
    // Without a dummy `light` is false, so the special name list is the one shown, with no item
    // selected.
    for (int id : {kLightKindList, kLightColorList, kIntensityList, kFlashingList, kTimeList,
                   kDelayList, kHeaderTypeColor, kHeaderFlashing})
      c.Show(id, light);
    c.Show(kSpecialNameList, !light);
  }
  if (any) BuildCurrentItemMarker(editor.view, model, MarkerKind::Dummy);
  // Runs even when no dummy is left, so that the markers also follow the removal of the last one.
  BuildDummyMarkers(editor.view, model, -1);
}

void RefreshColorPanel(Editor& editor, bool redraw) {
  Controls& c = Ui(editor);
  CarModel& model = editor.model;
  c.ClearList(kPresetList);
  const int n = static_cast<int>(model.Header.ColorCount);
  for (int k = 1; k <= n && k <= kMaxColors; ++k)
    c.AddItem(kPresetList, "Color Preset " + NumberText(k));
  // CurrentColor indexes both the list and the working colours, so it is used only after
  // HasPreset. Without a preset the picker field keeps its last pixels.
  if (HasPreset(editor)) {
    c.SetCurrentItem(kPresetList, model.CurrentColor);
    // Keeps the index within the four colour tables.
    const int table = model.CurrentColorTable & 3;
    FillField(editor.panels.Picker, model.WorkingColors[table][model.CurrentColor][0]);
  } else {
    c.SetCurrentItem(kPresetList, -1);
  }
  // Comes after FillField, so the redrawn field shows the new hue.
  if (redraw) {
    c.Redraw(kHueBar);
    c.Redraw(kColorField);
    c.Redraw(kColorPreview);
  }
}

// [SECTION] Item drawing ---------------------------------------------------------------------

void DrawPartItem(const Editor& editor, ItemCanvas& canvas, int item, const Rect& rect) {
  const CarModel& model = editor.model;
  // Tested before any access to the part arrays; an item outside the part count gets a plain
  // background and nothing else.
  const bool valid = item >= 0 && item < model.PartCount();
  const bool current = valid && (model.PartFlags[item] & kPartCurrent) != 0;
  canvas.FillRect(rect, current ? editor.HighlightColor : kItemBackground);
  if (!valid) return;
  const ViewBuffers& buffers = editor.view.Buffers;
  const int w = buffers.Frame.Width;
  const bool shown = (model.PartFlags[item] & kPartShown) != 0;
  // The icon is taken from the sprite area inside the view's own frame buffer, with its column
  // chosen by whether the part is shown and whether it is current.
  const int sx = SpriteArea::PartIconX(w, shown ? 0 : 1, current);
  const int sy = SpriteArea::PartIconY;
  // Skips the icon, but still draws the name, when the frame is too small to hold the sprite area
  // or its pixels are not allocated to full size.
  if (sx >= 0 && sy + kPartIconSize <= buffers.Frame.Height &&
      buffers.Frame.Pixels.size() >= static_cast<std::size_t>(w) * buffers.Frame.Height) {
    // Points at the icon's top left pixel and passes the frame width as the row step: with a width
    // of 800, sx 700 and sy 10, the copy starts at pixel 8700.
    canvas.CopyPixels(rect.left, rect.top, buffers.Frame.Pixels.data() + sy * w + sx, w,
                      kPartIconSize, kPartIconSize);
  }
  canvas.DrawText(rect.left + 20, rect.top, NameText(model.Header.PartNames[item]),
                  current ? kItemTextWhite : kItemTextBlack);
}

void DrawFlagItem(const Editor& editor, ItemCanvas& canvas, int item, const Rect& rect) {
  if (item < 0 || item >= kFlagCount) {
    canvas.FillRect(rect, kItemBackground);
    return;
  }
  // The colours come from the mark, not from the list box's selection, so FlagNames must be
  // current before a redraw; SyncFlagList keeps that order. A mixed flag gets its own background
  // although its item is not selected.
  const FlagName& entry = editor.panels.FlagNames[item];
  std::uint32_t background = kItemBackground, text = kItemTextBlack;
  if (entry[0] == kMarkAll) {
    background = editor.HighlightColor;
    text = kItemTextWhite;
  } else if (entry[0] == kMarkSome) {
    background = kItemMixedBackground;
    text = kItemTextWhite;
  }
  canvas.FillRect(rect, background);
  // Text starts at byte 2. The entries are zero-filled and InitialFlagNames copies at most 21
  // characters, so a terminating zero remains within the 24 bytes.
  canvas.DrawText(rect.left + 4, rect.top, std::string(entry.data() + 2), text);
}

}  // namespace vornelle
