// The pace of the frames while a motion runs.
#include "ui/frame_pacer.h"

namespace vornelle {

// Paces frames by a due time: WaitNs gives the nanoseconds left until it, and FrameDrawn then
// advances it.
void FramePacer::SetDisplayRate(double hertz) {
  const std::int64_t fastest = 1'000'000'000 / kMaxFramesPerSecond;
  IntervalNs = fastest;
  if (hertz > 0.0 && hertz < kMaxFramesPerSecond)
    IntervalNs = static_cast<std::int64_t>(1e9 / hertz);
}

std::int64_t FramePacer::WaitNs(std::int64_t nowNs) const {
  if (!Started || nowNs >= NextFrameNs) return 0;
  return NextFrameNs - nowNs;
}

void FramePacer::FrameDrawn(std::int64_t nowNs) {
  // A frame late by a whole interval or more restarts from now, avoiding a catch-up burst; smaller
  // lateness keeps the beat.
  if (!Started || nowNs - NextFrameNs >= IntervalNs)
    NextFrameNs = nowNs + IntervalNs;
  else
    NextFrameNs += IntervalNs;
  Started = true;
}

}  // namespace vornelle
