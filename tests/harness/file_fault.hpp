#pragma once

namespace talov7::test {

/// Makes one file step of the SDK fail, as a full or broken disk would. The steps are creating a file,
/// writing, flushing, renaming and linking, by path or in an open folder (`openat`, `renameat`, ...), and
/// with `Steps::withRemovals` also removing a file or an empty folder,
/// counted from 1 on all threads while this object lives; what other libraries do with their files is not
/// counted. One at a time. To fail each step in turn:
///
///     for (int step = 1;; ++step) {
///       const FileFault fault(step);
///       const bool saved = save();
///       if (!fault.struck()) break;
///       EXPECT_FALSE(saved);
///     }
///
/// With `Effect::stop` the process ends there instead, with `_exit(kStopped)`, as if it had been killed just
/// before the step; for a child process.
class FileFault {
 public:
  enum class Steps { withoutRemovals, withRemovals };
  enum class Effect { fail, stop };
  static constexpr int kStopped = 86;

  explicit FileFault(int step, Steps steps = Steps::withoutRemovals, Effect effect = Effect::fail);
  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
  ~FileFault();

  /// Whether the step has been reached. All later steps succeed.
  bool struck() const;
};

/// Makes every `flock` of the SDK fail with ENOLCK while it lives, as on a file system that keeps no locks.
class LocksRefused {
 public:
  LocksRefused();
  LocksRefused(const LocksRefused&) = delete;
  LocksRefused& operator=(const LocksRefused&) = delete;
  ~LocksRefused();
};

}  // namespace talov7::test
