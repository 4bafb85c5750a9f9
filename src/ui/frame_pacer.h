// The pace of the frames while a motion runs: one frame per display refresh, at most 60 a
// second, however fast the machine could draw. The desktop layer asks before each idle frame
// how long to wait and tells when it drew one; times are nanoseconds of a steady clock (a test
// passes its own).
#pragma once

#include <cstdint>

namespace vornelle {

constexpr int kMaxFramesPerSecond = 60;

struct FramePacer {
  std::int64_t IntervalNs = 1'000'000'000 / kMaxFramesPerSecond;
  std::int64_t NextFrameNs = 0;  // when the next frame is due
  bool Started = false;          // a frame was drawn since the motion began

  // For a display of `hertz` refreshes a second (0 or less: unknown): the interval of one
  // refresh, never shorter than 1/60 s.
  void SetDisplayRate(double hertz);
  // Nanoseconds to wait at `nowNs` before the next frame; 0: draw now.
  std::int64_t WaitNs(std::int64_t nowNs) const;
  // A frame was drawn at `nowNs`: the next is due one interval after this one was due, so the
  // rate holds on timers that fire late; one that fell more than a frame behind starts again
  // from now instead of drawing the missed frames in a burst.
  void FrameDrawn(std::int64_t nowNs);
  // The motion ended: the next one starts with a frame at once.
  void Reset() { Started = false; }
};

}  // namespace vornelle
