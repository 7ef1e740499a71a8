/*
 * Fills the client's on-disk cache of factory tables from a simulated camera's flash and checks
 * which file each table's path then leads to. One provide() call is one pass over the tables, and
 * cache() names the folder for the numbers the client holds at that moment. The tests move from a
 * full read to a pass served from the cache, then to swapped cameras, damaged numbers, and flash
 * and file faults. Within a test, later steps build on the files that earlier ones left.
 */
#include <vector>

#include "client/fixture.hpp"
#include "harness/file_fault.hpp"
#include "talov7/camera/errors.hpp"
#include "talov7/platform/bundle.hpp"
#include "talov7/platform/sandbox.hpp"
#include "talov7/platform/user_defaults.hpp"

namespace talov7::test {
namespace {

using sim::Command;
using sim::Table;
using testing::ElementsAre;

class Provisioning : public ClientTest {
 protected:
  // Both records are cleared first, so afterwards they describe this pass alone. Each progress
  // call adds one character, F when the table came from flash and - when it did not.
  Outcome provide(bool high = true) {
    fractions.clear();
    fromFlash.clear();
    return outcomeOf([&](auto done) {
      client.getFlashDataFilePath(high, done, [&](bool read, float fraction) {
        fromFlash += read ? 'F' : '-';
        fractions.push_back(fraction);
      });
    });
  }

  Path cache() const { return sandbox::documents() / "flash_data" / client.productCalDocumentName(); }

  std::vector<float> fractions;
  std::string fromFlash;
};

TEST_F(Provisioning, CachesEachGainsFactoryTablesAndThenReadsOnlyTheNumbers) {
  const std::pair<Table, Path (TQClient::*)() const> items[] = {
      {Table::kt, &TQClient::ktPath},
      {Table::bt, &TQClient::btPath},
      {Table::nucT, &TQClient::nuctPath},
      {Table::k, &TQClient::kPath},
      {Table::deadPixels, &TQClient::dpPath},
      {Table::cover, &TQClient::rmvcPath},
      {Table::trims, &TQClient::smartDataPath},
      {Table::offsetCodes, &TQClient::oocPath},
      {Table::temperatureParameters, &TQClient::tempparamPath}};
  for (const bool high : {true, false}) {
    ASSERT_TRUE(provide(high));
    EXPECT_EQ(fromFlash, "FFFFFFFFF");
    for (const auto& [table, path] : items) {
      EXPECT_EQ((client.*path)().parent_path(), cache() / (high ? "high" : "low"));
      EXPECT_EQ(files::read((client.*path)()),
                camera->sensor().factoryTable(table, high ? sim::Gain::high : sim::Gain::low))
          << (client.*path)();
    }
  }

  // Drops the commands of the two passes above, so that the reads gathered below belong to start()
  // alone.
  camera->takeCommands();
  ASSERT_TRUE(start());
  std::vector<std::uint32_t> reads;
  for (const sim::ReceivedCommand& command : camera->takeCommands()) {
    if (command.command == Command::flashRead) reads.push_back(command.address());
  }
  EXPECT_THAT(reads, ElementsAre(0x42030, 0x42000));
  ASSERT_TRUE(provide());
  EXPECT_EQ(fromFlash, "---------");
  EXPECT_THAT(fractions, ElementsAre(0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 1.0F));
  EXPECT_FALSE(camera->isStreaming());
}

// printf adds no newline to the digested text, head cuts off the name that md5sum prints after its
// 32 digits, and tr gives the capitals the folder names use. The text enters the command unquoted,
// so it must hold no spaces or shell characters.
std::optional<std::string> md5Of(const std::string& text) {
  return outputOf("printf %s " + text + " | md5sum | head -c 32 | tr a-f A-F");
}

TEST_F(Provisioning, TwoCamerasGetTwoCachesNamedByTheirSerialNumbers) {
  for (const std::uint32_t seed : {1, 2}) {
    camera->unplug();
    camera = sim::Camera::make(seed);
    camera->plugIn();
    ASSERT_TRUE(startAndCycle());
    show(sim::Scene({60}));
    EXPECT_NEAR(measure(), 60, 0.5);

    EXPECT_EQ(client.productCalDocumentName(), md5Of(camera->serialNumber() + "_" + camera->partNumber()));
    const Value record = Value::fromJson(files::read(cache() / "sensor_info.json")->text()).value();
    EXPECT_EQ(record, Value(Dictionary{{"sn", camera->serialNumber()}, {"pn", camera->partNumber()}}));
    EXPECT_EQ(user_defaults::get("kSNUserDefaultKey"), Value(*client.sn()));
  }
  // One folder per seed: the second camera neither reused nor removed the first one's.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache().parent_path()), {}), 2);
}

TEST_F(Provisioning, TheFoldersDigestEndsAtTheSerialNumbersPadding) {
  const std::uint8_t padding[4] = {};
  // Four zero bytes after the twelfth character end the serial number there. The digest then
  // covers those twelve characters alone, without the underscore and part number.
  ASSERT_TRUE(camera->flash().write(0x42030 + 12, padding));
  EXPECT_TRUE(provide());
  EXPECT_EQ(client.productCalDocumentName(), md5Of(camera->serialNumber().substr(0, 12)));
}

TEST_F(Provisioning, ACameraWithoutNumbersSharesTheGeneralFolder) {
  camera->flash().eraseBlock(0x42000);
  EXPECT_TRUE(provide());
  EXPECT_EQ(client.sn(), std::nullopt);
  EXPECT_EQ(client.ktPath(), sandbox::documents() / "flash_data/General/high/kt.bin");
  EXPECT_FALSE(files::exists(cache() / "sensor_info.json"));
}

TEST_F(Provisioning, WhatCannotBeReadOrCachedFallsBackToTheBundle) {
  const Path defaults = *bundle::path() / "bin/high";
  camera->inject({.command = Command::flashRead, .address = 0xF7000 + 128});
  // The pass still succeeds but carries the read error's code. The table that failed gets no
  // cached file, so its path leads to the bundle.
  const Outcome unreadable = provide();
  EXPECT_TRUE(unreadable);
  EXPECT_EQ(unreadable.code(), kFlashReadErrorCode);
  EXPECT_EQ(client.rmvcPath(), defaults / "cover.bin");
  EXPECT_FALSE(files::exists(cache() / "high/rmvc.bin"));

  // One byte short of the full 2402, so that the file's presence alone must not pass for a cached
  // table.
  std::filesystem::resize_file(client.ktPath(), 2401);
  // Each round moves the fault one step on, until a round ends without it having struck. Removing
  // the file gives every round a table to write, and wherever the fault falls, rmvcPath() must
  // lead to a file that exists.
  for (int step = 1;; ++step) {
    files::remove(cache() / "high/rmvc.bin");
    const FileFault fault(step);
    EXPECT_TRUE(provide());
    EXPECT_TRUE(files::exists(client.rmvcPath())) << step;
    if (!fault.struck()) break;
  }
  EXPECT_EQ(fromFlash, "-----FFFF");
  EXPECT_EQ(client.ktPath(), cache() / "high/kt.bin") << "a short file is read again";
  EXPECT_EQ(files::size(cache() / "high/kt.bin"), 2402U);

  camera->unplug();
  EXPECT_FALSE(provide());
  EXPECT_EQ(fromFlash, "");
  EXPECT_EQ(client.kPath(), defaults / "k.bin");
  client.setISPGainMode(true);
  // kPath() has just led into the bundle, so the clearing must not delete the files there.
  client.clearCalibrationData();
  for (const char* name : {"kt.bin", "dp.bin", "cover.bin", "smartData.bin"})
    EXPECT_TRUE(files::exists(defaults / name));
}

}  // namespace
}  // namespace talov7::test
