// The view's worker pool and its thread count.
#include "view3d/workers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vornelle {

namespace {

// How long a thread keeps looking for more work before it sleeps: the pieces of one frame
// (transform, list, bands) follow each other within microseconds, and a wake-up through the
// condition variable costs tens of them. Idle, every thread sleeps after this. While it
// looks, it yields its core: on a machine with more runnable threads than cores, a thread
// still drawing a band gets the core sooner (measured: a third off the frame under load).
constexpr auto kSpinTime = std::chrono::microseconds(50);

// Spins until `ready` holds or kSpinTime has passed; true when it holds.
template <typename F>
bool SpinUntil(F&& ready) {
  const auto end = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (ready()) return true;
      std::this_thread::yield();
    }
    if (std::chrono::steady_clock::now() >= end) return ready();
  }
}

int AvailableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace

// [SECTION] Thread count ---------------------------------------------------------------------

int DefaultRenderThreads() {
  if (const char* text = std::getenv("VORNELLE_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= kMaxRenderThreads) return static_cast<int>(n);
  }
  return std::clamp(AvailableCores(), 1, kMaxRenderThreads);
}

// [SECTION] Pool -----------------------------------------------------------------------------

WorkerPool::WorkerPool(int threads) : threads_(std::clamp(threads, 1, kMaxRenderThreads)) {
  workers_.reserve(static_cast<std::size_t>(threads_ - 1));
  for (int w = 1; w < threads_; ++w) workers_.emplace_back([this, w] { WorkerLoop(w); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerPool::Drain(std::uint32_t generation, int pieces, Job job, void* context, int worker) {
  const std::uint64_t tag = static_cast<std::uint64_t>(generation) << 32;
  std::uint64_t v = next_.load(std::memory_order_relaxed);
  for (;;) {
    if ((v & ~0xFFFFFFFFull) != tag) return;  // a later job: none of ours is left
    const int piece = static_cast<int>(v & 0xFFFFFFFFu);
    if (piece >= pieces) return;
    if (!next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel,
                                     std::memory_order_relaxed))
      continue;
    job(context, piece, worker);
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // The last piece: wake the caller (under the mutex, so the wake cannot be missed).
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
    v = next_.load(std::memory_order_relaxed);
  }
}

void WorkerPool::WorkerLoop(int worker) {
  std::uint32_t seen = 0;
  for (;;) {
    SpinUntil([&] {
      return static_cast<std::uint32_t>(next_.load(std::memory_order_acquire) >> 32) != seen;
    });
    Job job;
    void* context;
    int pieces;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      job = job_;
      context = context_;
      pieces = pieces_;
    }
    Drain(seen, pieces, job, context, worker);
  }
}

void WorkerPool::Run(int pieces, Job job, void* context) {
  if (pieces <= 0) return;
  if (workers_.empty() || pieces == 1) {
    for (int p = 0; p < pieces; ++p) job(context, p, 0);
    return;
  }
  std::uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = ++generation_;
    job_ = job;
    context_ = context;
    pieces_ = pieces;
    remaining_.store(pieces, std::memory_order_relaxed);
    next_.store(static_cast<std::uint64_t>(generation) << 32, std::memory_order_release);
  }
  wake_.notify_all();
  Drain(generation, pieces, job, context, 0);
  if (SpinUntil([&] { return remaining_.load(std::memory_order_acquire) == 0; })) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
}

}  // namespace vornelle
