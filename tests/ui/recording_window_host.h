// A window host that records what the window logic asked of the real window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/window_host.h"

namespace vornelle {

// Stands in for the real window by turning each WindowHost call into a counter, a map entry or a
// list element, which a test reads back through the public fields. Nothing is drawn or forwarded.
// No call resets a record, so a test that wants a count for one step must compare with the value
// before it.
class RecordingWindowHost final : public WindowHost {
 public:
  void SetTitle(const std::string& t) override { title = t, ++titleSets; }
  void InvalidateView() override { ++viewInvalidations; }
  void PresentViewNow() override { ++presents; }
  void InvalidateClient() override { ++clientInvalidations; }
  void InvalidateButton(int id) override { ++buttonRepaints[id]; }
  // Only the latest rectangle per id is kept, while hidden gains an entry at each hiding call; a
  // later call that shows the button does not remove it.
  void PlaceButton(int id, const Rect& r, bool shown) override {
    placed[id] = r;
    if (!shown) hidden.push_back(id);
  }
  void MenuItemChanged(int id) override { ++menuChanges[id]; }
  void PostQuit(int code) override { quitCodes.push_back(code); }
  void ShowStatus(const std::string& text) override { statusTexts.push_back(text); }

  std::string title;
  int titleSets = 0;
  int viewInvalidations = 0;
  int presents = 0;
  int clientInvalidations = 0;
  std::map<int, int> buttonRepaints;
  std::map<int, Rect> placed;
  std::vector<int> hidden;
  std::map<int, int> menuChanges;
  std::vector<int> quitCodes;
  std::vector<std::string> statusTexts;  // every ShowStatus text, oldest first
};

}  // namespace vornelle
