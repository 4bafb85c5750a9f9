// The view's worker threads: a pool made once with the view's buffers, whose threads sleep
// on a condition variable between frames, and which hands out the numbered pieces of one job
// at a time (bands of the view, chunks of the vertices). Handing out a job allocates nothing.
//
// [SECTION] Thread count
// [SECTION] Pool
//
// Built on std::thread, std::mutex and std::condition_variable: the standard library has
// everything a fixed pool of a few threads needs, and the thread sanitizer understands it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vornelle {

// [SECTION] Thread count ---------------------------------------------------------------------

constexpr int kMaxRenderThreads = 256;

// The threads a view draws with unless told otherwise: VORNELLE_THREADS when it holds a
// whole number from 1 to kMaxRenderThreads, else the cores this process may run on (at least
// 1). One thread is the plain single-threaded frame.
int DefaultRenderThreads();

// [SECTION] Pool -----------------------------------------------------------------------------

class WorkerPool {
 public:
  using Job = void (*)(void* context, int piece, int worker);

  // `threads` counts the calling thread: a pool of 1 starts no thread and runs every job
  // on the caller.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return threads_; }

  // Runs job(context, piece, worker) for every piece 0..pieces-1 and returns when all have
  // run. The caller is worker 0 and takes pieces too; worker numbers are below Threads()
  // and no two pieces run at once with the same worker number. Pieces are handed out in
  // ascending order to whichever worker asks next. One job at a time: the caller must not
  // call Run from inside a job.
  void Run(int pieces, Job job, void* context);

  // Run with a callable f(piece, worker).
  template <typename F>
  void For(int pieces, F&& f) {
    Run(
        pieces,
        [](void* c, int piece, int worker) {
          (*static_cast<std::remove_reference_t<F>*>(c))(piece, worker);
        },
        &f);
  }

 private:
  void WorkerLoop(int worker);
  // Takes and runs pieces of the job of `generation` until none is left.
  void Drain(std::uint32_t generation, int pieces, Job job, void* context, int worker);

  int threads_ = 1;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a new job or the end
  std::condition_variable done_;  // the last piece of a job has run
  bool stop_ = false;
  // The job being handed out; written under mutex_ with a new generation.
  Job job_ = nullptr;
  void* context_ = nullptr;
  int pieces_ = 0;
  // High 32 bits: the generation of the job; low 32 bits: the next piece to hand out. A
  // worker that wakes late finds another generation and takes nothing of a job not its own.
  std::atomic<std::uint64_t> next_{0};
  std::atomic<int> remaining_{0};  // pieces of the current job not yet finished
  std::uint32_t generation_ = 0;
};

}  // namespace vornelle
