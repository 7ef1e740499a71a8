#pragma once

namespace talov7::test {

/// Makes one file step of the SDK fail, as a full or broken disk would. The steps are creating a file,
/// writing, flushing and renaming, and with `Steps::withRemovals` also removing a file or an empty folder,
/// counted from 1 on all threads while this object lives; what other libraries do with their files is not
/// counted. One at a time. To fail each step in turn:
///
///     for (int step = 1;; ++step) {
///       const FileFault fault(step);
///       const bool saved = save();
///       if (!fault.struck()) break;
///       EXPECT_FALSE(saved);
///     }
class FileFault {
 public:
  enum class Steps { withoutRemovals, withRemovals };

  explicit FileFault(int step, Steps steps = Steps::withoutRemovals);
  FileFault(const FileFault&) = delete;
  FileFault& operator=(const FileFault&) = delete;
  ~FileFault();

  /// Whether the step has been reached. All later steps succeed.
  bool struck() const;
};

}  // namespace talov7::test
