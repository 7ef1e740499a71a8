#pragma once

/// Marks a function of pixel loops: it is compiled for several vector widths, and the widest that the
/// processor has is chosen when the library loads. What it calls must be inline to share the gain.
/// It must stand in an unnamed namespace, or GCC exports it whatever its visibility.
/// ARM64 always has its vectors, and the sanitisers are not running yet when the choice is made.
/// A build may define it itself, as `[[gnu::flatten]]` to run the plain x86-64 kernels on any processor.
#ifndef TALOV7_VECTORISED
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define TALOV7_VECTORISED [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), gnu::flatten]]
/// Where the clones are made, a kernel may also be written for each width by hand: one function of the same
/// name under each of `[[gnu::target("arch=x86-64-v4")]]`, `[[gnu::target("arch=x86-64-v3")]]` and
/// `[[gnu::target("default")]]`, chosen when the library loads in the same way. Elsewhere only the portable
/// one is built.
#define TALOV7_WIDTH_KERNELS 1
#else
#define TALOV7_VECTORISED
#endif
#endif
