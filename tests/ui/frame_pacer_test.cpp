// The frame pacer on a virtual clock: at most 60 frames in any second, steady on late timers,
// no burst after a stall.
#include "ui/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornelle {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// Runs an idle loop for `totalMs` of virtual time: each turn waits as the pacer says, plus
// `lateMs` of timer lateness and `drawMs` of drawing; returns the times frames were drawn.
std::vector<std::int64_t> RunLoop(FramePacer& pacer, std::int64_t totalMs, std::int64_t lateMs,
                                  std::int64_t drawMs) {
  std::vector<std::int64_t> frames;
  std::int64_t now = 0;
  while (now < totalMs * kMs) {
    const std::int64_t wait = pacer.WaitNs(now);
    if (wait > 0) {
      now += wait + lateMs * kMs;
      continue;
    }
    frames.push_back(now);
    now += drawMs * kMs;
    pacer.FrameDrawn(frames.back());
  }
  return frames;
}

int MostInAnySecond(const std::vector<std::int64_t>& frames) {
  int most = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < frames.size() && frames[j] < frames[i] + 1000 * kMs; ++j) ++n;
    most = std::max(most, n);
  }
  return most;
}

TEST(FramePacer, AtMostSixtyFramesASecondWhateverTheDrawingCosts) {
  const struct {
    std::int64_t lateMs, drawMs;
    int fewest;  // frames the second must still have
  } cases[] = {{0, 0, 60}, {0, 1, 60}, {1, 0, 58}, {2, 5, 55}, {0, 30, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "late " << c.lateMs << " draw " << c.drawMs);
    FramePacer pacer;
    const auto frames = RunLoop(pacer, 3000, c.lateMs, c.drawMs);
    EXPECT_LE(MostInAnySecond(frames), 61);
    EXPECT_GE(static_cast<int>(frames.size()) / 3, c.fewest);
  }
}

TEST(FramePacer, TheFirstFrameComesAtOnceAndAStallMakesNoBurst) {
  FramePacer pacer;
  EXPECT_EQ(pacer.WaitNs(123 * kMs), 0);
  pacer.FrameDrawn(123 * kMs);
  EXPECT_GT(pacer.WaitNs(124 * kMs), 0);
  EXPECT_EQ(pacer.WaitNs(123 * kMs + pacer.IntervalNs), 0);
  // A stall of half a second: one frame then the normal interval again.
  pacer.FrameDrawn(123 * kMs + pacer.IntervalNs);
  const std::int64_t late = 700 * kMs;
  EXPECT_EQ(pacer.WaitNs(late), 0);
  pacer.FrameDrawn(late);
  EXPECT_EQ(pacer.WaitNs(late + 1), pacer.IntervalNs - 1);
  pacer.Reset();
  EXPECT_EQ(pacer.WaitNs(late + 1), 0);
}

TEST(FramePacer, ASlowerDisplaySetsTheIntervalAndAFasterOneDoesNot) {
  FramePacer pacer;
  pacer.SetDisplayRate(144.0);
  EXPECT_EQ(pacer.IntervalNs, 1'000'000'000 / 60);
  pacer.SetDisplayRate(50.0);
  EXPECT_EQ(pacer.IntervalNs, 20 * kMs);
  pacer.SetDisplayRate(0.0);
  EXPECT_EQ(pacer.IntervalNs, 1'000'000'000 / 60);
}

}  // namespace
}  // namespace vornelle
