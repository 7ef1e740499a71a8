/*
 * Makes a chosen file step fail, or ends the process there, by standing between the callers and
 * the system's file functions. A FileFault loads one process-wide countdown and two flags; each
 * counted wrapper asks stepFails() first, and passes the call on to its __real_ counterpart unless
 * the countdown strikes. Because the state is shared and not held in the object, a second
 * FileFault would overwrite the countdown of the first. LocksRefused uses a flag of its own, apart
 * from the countdown.
 */
#include "harness/file_fault.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>

namespace talov7::test {
namespace {

/// Steps up to and including the failing one. Relaxed, so that it hides no race from ThreadSanitizer.
std::atomic<int> stepsLeft = 0;
// Whether unlink, rmdir and unlinkat take part in the countdown.
std::atomic<bool> removalsCount = false;
std::atomic<bool> stopsThere = false;
std::atomic<bool> locksRefused = false;

// Takes one step off the countdown, but never goes below zero. `left` ends up as the value before
// the decrement: from 3, successive calls see 3, 2 and 1, the third fails, and later ones see 0
// and succeed.
bool stepFails() {
  int left = stepsLeft.load(std::memory_order_relaxed);
  // A failed exchange reloads `left`, so of several threads only one can take the step from 1 to
  // 0.
  while (left > 0 && !stepsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  if (left != 1) return false;
  // _exit runs no exit handlers or destructors and flushes no stdio buffers, so nothing is tidied
  // up that a killed process would leave behind.
  if (stopsThere.load(std::memory_order_relaxed)) _exit(FileFault::kStopped);
  errno = EIO;
  return true;
}

}  // namespace

// The countdown is stored after the flags because a positive value is what arms the wrappers. With
// a step of 0 nothing fails and struck() holds from the start.
FileFault::FileFault(int step, Steps steps, Effect effect) {
  removalsCount = steps == Steps::withRemovals;
  stopsThere = effect == Effect::stop;
  stepsLeft = step;
}

// Zero disarms both kinds of effect, so the flags can keep their values until the next constructor
// sets them.
FileFault::~FileFault() {
  stepsLeft = 0;
}

// The countdown reaches zero just when the chosen step is taken: with step 5 and three steps done
// it stands at 2, and this is false.
bool FileFault::struck() const {
  return stepsLeft == 0;
}

LocksRefused::LocksRefused() {
  locksRefused = true;
}

LocksRefused::~LocksRefused() {
  locksRefused = false;
}

// The linker sends the test program's calls here (--wrap), which leaves the sanitisers' own hooks in place.
extern "C" {

// With --wrap the linker resolves each __real_ name to the function that the wrapper replaces.
int __real_open(const char* path, int flags, ...);
ssize_t __real_write(int file, const void* bytes, std::size_t count);
int __real_fsync(int file);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_rmdir(const char* path);
int __real_openat(int folder, const char* path, int flags, ...);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int __real_link(const char* from, const char* to);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_unlinkat(int folder, const char* path, int flags);
int __real_flock(int file, int operation);

// Refuses every operation, unlocking included, and takes no step off the countdown.
int __wrap_flock(int file, int operation) {
  if (!locksRefused.load(std::memory_order_relaxed)) return __real_flock(file, operation);
  errno = ENOLCK;
  return -1;
}

// Without O_CREAT the call goes through uncounted. With it the caller has passed a mode, which
// must be read and handed on by name, since variadic arguments do not forward themselves.
int __wrap_open(const char* path, int flags, ...) {
  if ((flags & O_CREAT) == 0) return __real_open(path, flags);
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = va_arg(arguments, mode_t);
  va_end(arguments);
  return stepFails() ? -1 : __real_open(path, flags, mode);
}

// A struck write stores nothing at all, not a part. Data written in several calls takes as many
// steps.
ssize_t __wrap_write(int file, const void* bytes, std::size_t count) {
  return stepFails() ? -1 : __real_write(file, bytes, count);
}

int __wrap_fsync(int file) {
  return stepFails() ? -1 : __real_fsync(file);
}

int __wrap_rename(const char* from, const char* to) {
  return stepFails() ? -1 : __real_rename(from, to);
}

// The flag is tested first, so that a removal that does not count leaves the countdown untouched.
int __wrap_unlink(const char* path) {
  return removalsCount.load(std::memory_order_relaxed) && stepFails() ? -1 : __real_unlink(path);
}

int __wrap_rmdir(const char* path) {
  return removalsCount.load(std::memory_order_relaxed) && stepFails() ? -1 : __real_rmdir(path);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
  if ((flags & O_CREAT) == 0) return __real_openat(folder, path, flags);
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = va_arg(arguments, mode_t);
  va_end(arguments);
  return stepFails() ? -1 : __real_openat(folder, path, flags, mode);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  return stepFails() ? -1 : __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  return stepFails() ? -1 : __real_renameat2(fromFolder, from, toFolder, to, flags);
}

int __wrap_link(const char* from, const char* to) {
  return stepFails() ? -1 : __real_link(from, to);
}

int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return stepFails() ? -1 : __real_linkat(fromFolder, from, toFolder, to, flags);
}

int __wrap_unlinkat(int folder, const char* path, int flags) {
  return removalsCount.load(std::memory_order_relaxed) && stepFails() ? -1
                                                                      : __real_unlinkat(folder, path, flags);
}

}  // extern "C"

}  // namespace talov7::test
