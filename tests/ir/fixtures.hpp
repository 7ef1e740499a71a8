#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "harness/harness.hpp"
#include "talov7/ir/rirudov.hpp"
#include "talov7/ir/temp_correct.hpp"
#include "talov7/ir/vadozaess.hpp"

namespace talov7::test {

// Buffers live on the heap at their exact size, where the address sanitiser sees every overrun.
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The same noise on every run.
inline Words noise(std::size_t count, int lowest, int highest) {
  std::mt19937 random(7);
  Words words(count);
  for (std::uint16_t& word : words) word = lowest + random() % (highest - lowest + 1);
  return words;
}

/// A NUC-T table from 250 K up in 1/16 K an entry, so NUC = 32 x (kelvin - 250).
inline Words linearNucTable() {
  Words table(ruzuze::kNucTableSize);
  for (std::size_t k = 0; k < table.size(); ++k) table[k] = 4000 + k;
  return table;
}

/// A call that must fail, with the end of its last error line: "function] message".
struct Refusal {
  std::function<int()> call;
  std::string line;
  int code = -1;
};

inline void expectRefusals(const std::vector<Refusal>& refusals) {
  rirudov::rirudov_log_register(1);
  vadozaess::vadoza_log_register(1);
  ruzuze::ruzuze_log_register(1);
  ConsoleCapture console;
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(refusal.call(), refusal.code) << refusal.line;
    EXPECT_THAT(console.take(), testing::EndsWith("/" + refusal.line + "\n"));
  }
}

}  // namespace talov7::test
