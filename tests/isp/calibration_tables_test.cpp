// What each kind of stored calibration table may hold.

#include <algorithm>
#include <random>
#include <vector>

#include "harness/file_fault.hpp"
#include "isp/core/calibration_tables.hpp"
#include "isp/fixture.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/sim/sensor.hpp"

namespace talov7::test {
namespace {

using isp::TableKind;
using Bytes = std::vector<std::uint8_t>;

// The order matters: the bundle test pairs these entries by index with its list of file names, so
// a new kind needs its name at the same place there.
constexpr std::pair<sim::Table, TableKind> kKinds[] = {
    {sim::Table::kt, TableKind::driftGains},
    {sim::Table::bt, TableKind::driftOffsets},
    {sim::Table::nucT, TableKind::nucT},
    {sim::Table::temperatureParameters, TableKind::tempParams},
    {sim::Table::k, TableKind::gains},
    {sim::Table::deadPixels, TableKind::deadPixels},
    {sim::Table::cover, TableKind::cover},
    {sim::Table::trims, TableKind::trims},
    {sim::Table::offsetCodes, TableKind::offsetCodes},
};

// Puts the low byte first, whatever the machine's own order: 0x1234 becomes 0x34, 0x12.
Bytes bytesOfWords(const Samples& words) {
  Bytes bytes;
  for (const std::uint16_t word : words)
    bytes.insert(bytes.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
  return bytes;
}

// Guards against checks that are too strict: the tables of three simulated cameras and the bundled
// files must pass at both gains.
TEST(CalibrationTables, TheBundlesAndEveryCamerasOwnPass) {
  for (const sim::Gain gain : {sim::Gain::high, sim::Gain::low}) {
    const isp::TableScope scope{gain == sim::Gain::high};
    for (const std::uint32_t seed : {1, 2, 3}) {
      const sim::Sensor sensor(seed);
      for (const auto& [table, kind] : kKinds) {
        EXPECT_EQ(isp::tableProblem(kind, scope, sensor.factoryTable(table, gain).bytes()), std::nullopt)
            << int(kind) << " of camera " << seed;
      }
    }
    const Path folder = *bundle::path() / (scope.gainHigh ? "bin/high" : "bin/low");
    const char* const names[] = {"kt.bin", "bt.bin",    "nuc_t.bin",     "tempparam.bin", "k.bin",
                                 "dp.bin", "cover.bin", "smartData.bin", "ooc.bin"};
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
      EXPECT_TRUE(isp::checkStoredTable(kKinds[i].second, scope, folder / names[i])) << folder / names[i];
    }
  }
}

TEST(CalibrationTables, AStoredTableThatCannotBeReadSaysSo) {
  const Path folder = scratchDirectory();
  // The target is relative to the link's own folder, so the link leads to itself and can never be
  // opened. It must be told apart from a file that is missing.
  std::filesystem::create_symlink("self.bin", folder / "self.bin");
  std::filesystem::create_directory(folder / "folder.bin");
  const isp::TableScope high{true};
  EXPECT_EQ(isp::checkStoredTable(TableKind::tempParams, high, folder / "self.bin").problem,
            "cannot be read");
  EXPECT_EQ(isp::checkStoredTable(TableKind::tempParams, high, folder / "folder.bin").problem,
            "cannot be read");
  EXPECT_EQ(isp::checkStoredTable(TableKind::tempParams, high, folder / "none.bin").problem, "is missing");
}

TEST(CalibrationTables, WhatNoCameraHoldsIsRefused) {
  // 1/16 K: a curve from 400 K down to 250 K, and the same with one step back up.
  Samples falling(8192);
  // In sixteenths of a kelvin this runs from 6400 down to 6400 - 2400 = 4000. Integer division
  // makes steps of 0 or 1, so equal neighbours occur and must be allowed.
  for (int i = 0; i < 8192; ++i) falling[i] = static_cast<std::uint16_t>(6400 - i * 2400 / 8191);
  Samples turning = falling;
  // One unit above its neighbour in an otherwise falling curve is enough to be refused: a curve
  // may rise or fall, but not both.
  turning[4000] = turning[3999] + 1;
  // A camera's own curve from −105 °C up to 150 °C, and one whose entry i is 4370 + i, which reaches 512 °C.
  Samples cold(8192);
  // The first entry is 16 * 168.15 K, cut to 2690, and the last is 2690 + 4080 = 6770, or about
  // 423.1 K.
  for (int i = 0; i < 8192; ++i) cold[i] = static_cast<std::uint16_t>(16 * 16815 / 100 + i * 4080 / 8191);
  Samples example(8192);
  for (int i = 0; i < 8192; ++i) example[i] = static_cast<std::uint16_t>(4370 + i);
  Samples flatThenTurning(8192, 5000);
  // A single step at the very end separates this curve from the wholly flat one, which is refused.
  flatThenTurning.back() = 4999;
  Samples drift(1201, 16384);
  Samples jumping = drift;
  jumping[600] += 2049;  // More than an eighth of unity.
  Samples garbled(49152);
  // The seed is fixed and the standard defines this generator's output, so the garbled table is
  // the same in every run.
  std::mt19937 random(7);
  for (std::uint16_t& word : garbled) word = static_cast<std::uint16_t>(random());
  Bytes dead(6144, 0xFF);
  // A cleared bit marks a dead pixel. 1536 zero bytes make 12288 of the 49152 pixels, which is
  // still accepted; the 0xFE below clears one bit more and tips the table over.
  std::fill_n(dead.begin(), 6144 / 4, 0);  // Exactly one pixel in 4.
  Bytes deader = dead;
  deader[6144 / 4] = 0xFE;

  // The drift offsets show why the kind matters: all 0xFFFF is refused as gains but accepted as
  // offsets, where a signed word reads it as -1, while 0x8000, or -32768, is refused. The last row
  // fails by its length, 100 bytes where the other curves have 16384.
  const struct {
    TableKind kind;
    Bytes table;
    bool plausible;
  } cases[] = {
      {TableKind::nucT, bytesOfWords(falling), true},
      {TableKind::nucT, bytesOfWords(turning), false},
      {TableKind::nucT, bytesOfWords(cold), true},
      {TableKind::nucT, bytesOfWords(example), true},
      {TableKind::nucT, bytesOfWords(Samples(8192, 5000)), false},
      {TableKind::nucT, bytesOfWords(flatThenTurning), true},
      {TableKind::driftGains, bytesOfWords(drift), true},
      {TableKind::driftGains, bytesOfWords(jumping), false},
      {TableKind::driftGains, bytesOfWords(Samples(1201, 0xFFFF)), false},
      {TableKind::driftOffsets, bytesOfWords(neutralOffsets(0)), true},
      {TableKind::driftOffsets, bytesOfWords(Samples(1201, 0)), true},
      {TableKind::driftOffsets, bytesOfWords(Samples(1201, 0xFFFF)), true},
      {TableKind::driftOffsets, bytesOfWords(Samples(1201, 0x8000)), false},
      {TableKind::deadPixels, dead, true},
      {TableKind::deadPixels, deader, false},
      {TableKind::gains, bytesOfWords(Samples(49152, 32768)), true},
      {TableKind::gains, bytesOfWords(Samples(49152, 0xFFFF)), false},
      {TableKind::gains, bytesOfWords(garbled), false},
      {TableKind::cover, bytesOfWords(Samples(49152, 0)), false},
      {TableKind::tempParams, Bytes(48), false},
      {TableKind::trims, Bytes(256, 0xFF), false},
      {TableKind::offsetCodes, Bytes(26260, 0x66), true},
      {TableKind::offsetCodes, Bytes(26260, 0), false},
      {TableKind::nucT, Bytes(100, 1), false},
  };
  for (const bool gainHigh : {true, false}) {
    for (const auto& [kind, table, plausible] : cases) {
      EXPECT_EQ(!isp::tableProblem(kind, {gainHigh}, table), plausible)
          << int(kind) << " " << &table - &cases[0].table << (gainHigh ? " high" : " low");
    }
  }
}

// A drift pair saved together, stopped before each step of its save in turn (a failed step leaves the files
// as a kill there would, less the temporary): wherever it stops, the two tables that pass their checks are
// both of the old pair or both of the new, whether the old pair was saved together or each alone as before.
TEST(CalibrationTables, APairSavedTogetherIsNeverHalfNewBesideHalfOld) {
  const Path folder = scratchDirectory();
  const isp::TableScope high{true};
  const Path kt = folder / "new_kt_data.bin";
  const Path bt = folder / "new_bt_data.bin";
  // The factory's pair, and the pair that a calibration makes from it: a little more gain and offset.
  const sim::Sensor sensor(1);
  // Adds the same amount to every word of both factory tables. The sum wraps at 16 bits, which is
  // right for negative offsets: 0xFFFE, or -2, plus 3 gives 1.
  const auto pairOf = [&](std::uint16_t more) {
    std::vector<isp::StoredTable> pair;
    for (const auto& [file, table] : {std::pair(kt, sim::Table::kt), std::pair(bt, sim::Table::bt)}) {
      const Data factory = sensor.factoryTable(table, sim::Gain::high);
      Samples words(factory.samples().begin(), factory.samples().end());
      for (std::uint16_t& word : words) word += more;
      // The bytes are copied because the vector they come from is gone at the end of this
      // statement.
      pair.push_back({file, Data::copyOf(bytesOfWords(words))});
    }
    return pair;
  };
  const std::vector<isp::StoredTable> before = pairOf(0);
  const std::vector<isp::StoredTable> after = pairOf(3);
  for (const bool savedTogether : {true, false}) {
    // The number of steps in a save is not written down here: the loop goes on until a save ends
    // before its fault is reached, so steps added to the save later are covered too.
    for (int step = 1;; ++step) {
      SCOPED_TRACE(std::string(savedTogether ? "together" : "alone") + ", step " + std::to_string(step));
      for (const isp::StoredTable& table : before) {
        // The digests left by the previous round go first, so that they cannot tie or reject the
        // old tables written next.
        files::remove(isp::digestPathOf(table.file));
        ASSERT_TRUE(savedTogether ? isp::saveTables(before)
                                  : isp::saveTable(table.file, table.content.bytes()));
      }
      bool saved = false;
      bool struck = false;
      {
        // The fault is confined to this block, so that the checks below and the next round's
        // restore lie outside it; struck() has to be read before it ends.
        const FileFault fault(step, FileFault::Steps::withRemovals);
        saved = isp::saveTables(after);
        struck = fault.struck();
      }
      // A save must report failure exactly when one of its steps failed, even if both files
      // already hold the new content.
      EXPECT_EQ(saved, !struck);
      const isp::TableCheck ktCheck = isp::checkStoredTable(TableKind::driftGains, high, kt);
      const isp::TableCheck btCheck = isp::checkStoredTable(TableKind::driftOffsets, high, bt);
      // Only a pair that would be accepted is examined: both tables pass alone and their tie is
      // not half. A pair with no tie at all gets through too, as old tables saved singly need.
      if (ktCheck && btCheck &&
          isp::checkTie(std::vector<isp::StoredTable>{{kt, *ktCheck.content}, {bt, *btCheck.content}}) !=
              isp::TieCheck::half) {
        const bool old = *ktCheck.content == before[0].content && *btCheck.content == before[1].content;
        const bool fresh = *ktCheck.content == after[0].content && *btCheck.content == after[1].content;
        // One old table beside one new one makes both values false, which is the mixture this test
        // exists to catch.
        EXPECT_TRUE(old || fresh);
        // Finding the old pair is acceptable only after a failed step; a save that ran through
        // must have left the new one.
        EXPECT_TRUE(fresh || struck);
      } else {
        // A refused pair is likewise acceptable only after a failed step.
        EXPECT_TRUE(struck);
      }
      if (!struck) break;
    }
  }
}

}  // namespace
}  // namespace talov7::test
