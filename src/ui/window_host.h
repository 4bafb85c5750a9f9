// What the window logic asks of the real main window. The Qt window implements it; tests
// use RecordingWindowHost (ui/recording_window_host.h), which only counts and records.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vornelle {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void SetTitle(const std::string& title) = 0;  // Windows-1252 bytes
  // The view area (client left 192, top 48) is painted again soon from the frame buffer.
  virtual void InvalidateView() = 0;
  // The view image is copied to the window at once (no paint message).
  virtual void PresentViewNow() = 0;
  virtual void InvalidateClient() = 0;
  // Button `id` is drawn again because its state byte changed.
  virtual void InvalidateButton(int id) = 0;
  virtual void PlaceButton(int id, const Rect& client, bool shown) = 0;
  // Menu item `id` changed its grayed or checked state (Editor::Menu holds the new one).
  virtual void MenuItemChanged(int id) = 0;
  // Ends the loop after the current message; code 0 normal, -1 failed creation.
  virtual void PostQuit(int code) = 0;
  // The result of the last command for the status line, e.g. "Saved car.fce"
  // (Windows-1252 bytes). A window without a status line ignores it.
  virtual void ShowStatus(const std::string& text) { (void)text; }
};

}  // namespace vornelle
