/*
 * Wraps one kjpeg record in an object: versions, sign, raw blocks and measurements are converted
 * between the record's fixed fields and standard types. The accessors work on the same record,
 * whose address the constructor hands them. Block memory goes through the `Buffer` constants,
 * which change a pointer but not the announced length, so the length has to be set separately. The
 * object pins its record for its whole life and lets go of the memory before unpinning.
 */
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "kjpeg/buffers.hpp"
#include "kjpeg/text_field.hpp"
#include "platform/immortal.hpp"
#include "platform/text.hpp"
#include "talov7/kjpeg/accessors.hpp"
#include "talov7/platform/console.hpp"

namespace talov7 {
namespace {

using kjpeg::Buffer;
using kjpeg::Record;
using VersionField = std::uint8_t[4];

std::string versionText(const VersionField& field) {
  return formatText("%u.%u.%u.%u", field[0], field[1], field[2], field[3]);
}

// Text that the parser rejects leaves the field as it was. Each number is narrowed to one byte, so
// a part of 300 is stored as 44.
void storeVersion(VersionField& field, std::string_view text) {
  if (const auto numbers = TQDataChecker::isDataVersion(text))
    std::copy(numbers->begin(), numbers->end(), field);
}

// A null pointer gives nothing. Otherwise the copy covers the announced bytes, cut to the size of
// the holding if the record has one.
std::optional<Data> copyOfBlock(const Record& record, const Buffer& block) {
  if (!block.isPresent(record)) return std::nullopt;
  return Data::copyOf(block.bytes(record));
}

// The length field must be set before this call, because it decides how much is read. With 100
// bytes announced, a file of 80 is refused and one of 120 is asked for its first 100.
bool loadBlock(Record& record, const Buffer& block, const Path& path) {
  const std::uint64_t size = block.announcedSize(record);
  const auto content = files::size(path) >= size ? files::read(path, size) : std::nullopt;
  // The size is compared again because the read may yield less than the earlier size query
  // promised.
  if (content && content->size() == size) return block.copy(record, content->bytes());
  // A failed load also drops the previous block, so old bytes never stand under a length meant for
  // new ones.
  block.release(record);
  return false;
}

/// The length and the first bytes.
std::string describe(const std::optional<Data>& data) {
  if (!data) return "(null)";
  constexpr std::size_t kShown = 24;
  std::string text = formatText("{length = %zu, bytes = 0x", data->size());
  for (const std::uint8_t byte : data->first(kShown)) text += formatText("%02x", byte);
  return text + (data->size() > kShown ? " ...}" : "}");
}

/// Copies all but the label, either way, between a node and a `TQTempMeasureInfo`.
template <typename From, typename To>
void copyNumbers(const From& from, To& to) {
  // A node's `next` is left out as well, so filling a node does not break the links that
  // `init_list_node` made.
  to.type = from.type;
  to.x1 = from.x1;
  to.y1 = from.y1;
  to.x2_or_r1 = from.x2_or_r1;
  to.y2_or_r2 = from.y2_or_r2;
  to.dist = from.dist;
  to.ems = from.ems;
  to.refTemp = from.refTemp;
  to.maxTemp = from.maxTemp;
  to.minTemp = from.minTemp;
  to.avgTemp = from.avgTemp;
  to.maxTempPointX = from.maxTempPointX;
  to.maxTempPointY = from.maxTempPointY;
  to.minTempPointX = from.minTempPointX;
  to.minTempPointY = from.minTempPointY;
}

}  // namespace

TQJPEGAllData::TQJPEGAllData() {
  const std::initializer_list<TQBaseData*> accessors = {
      irDataInfo_.get(),      tempDataInfo_.get(),  vlDataInfo_.get(),  &factDefaultTempInfo_,
      &factRealTimeTempInfo_, &factStatusTempInfo_, &factDistTempInfo_, &userTempInfo_,
      &calTempInfo_,          &mixParam_,           &irCameraInfo_,     &vlCameraInfo_};
  for (TQBaseData* accessor : accessors) accessor->setAllData(&record_);
  // Pinning must happen while the record still holds no memory, since it changes the key under
  // which holdings are filed.
  kjpeg::pin(record_);
}

TQJPEGAllData::~TQJPEGAllData() {
  // Must precede `unpin`: the holdings are filed under field addresses, and once unpinned the
  // record would be looked up by pointer value and miss them.
  kjpeg::releaseAll(record_);
  kjpeg::unpin(record_);
}

std::shared_ptr<TQJPEGAllData> TQJPEGAllData::create() {
  return std::make_shared<TQJPEGAllData>();
}

std::shared_ptr<TQJPEGAllData> TQJPEGAllData::sharedInstance() {
  static Immortal<std::shared_ptr<TQJPEGAllData>> instance(create());
  return *instance;
}

std::string TQJPEGAllData::kjpegVersion() const {
  return versionText(record_.kjpeg_version);
}

void TQJPEGAllData::setKjpegVersion(std::string_view version) {
  storeVersion(record_.kjpeg_version, version);
}

std::string TQJPEGAllData::factTempParamVersion() const {
  return versionText(record_.fact_temp_param.fact_temp_param_version);
}

void TQJPEGAllData::setFactTempParamVersion(std::string_view version) {
  storeVersion(record_.fact_temp_param.fact_temp_param_version, version);
}

std::optional<std::string> TQJPEGAllData::kjpegSign() const {
  // Takes the whole field, so trailing zero bytes are part of the result and its size is constant.
  std::string sign(std::begin(record_.kjpeg_sign), std::end(record_.kjpeg_sign));
  if (!kjpeg::isUtf8(sign)) return std::nullopt;
  return sign;
}

void TQJPEGAllData::setKjpegSign(std::optional<std::string_view> sign) {
  std::string bytes(sign.value_or(""));
  // Cuts or zero-fills to the field's size. The cut counts bytes and may split a multi-byte
  // character, after which `kjpegSign` returns nothing.
  bytes.resize(sizeof record_.kjpeg_sign);
  std::copy(bytes.begin(), bytes.end(), record_.kjpeg_sign);
}

// Null is ignored here and in the two setters below, so the current accessor stays in place.
void TQJPEGAllData::setIrDataInfo(std::shared_ptr<TQDataInfoData> info) {
  if (info) irDataInfo_ = std::move(info);
}

void TQJPEGAllData::setTempDataInfo(std::shared_ptr<TQDataInfoData> info) {
  if (info) tempDataInfo_ = std::move(info);
}

void TQJPEGAllData::setVlDataInfo(std::shared_ptr<TQDataInfoData> info) {
  if (info) vlDataInfo_ = std::move(info);
}

std::optional<Data> TQJPEGAllData::irOriginData() const {
  auto data = copyOfBlock(record_, kjpeg::kIrBlock);
  if (console::enabled()) {
    console::log("======= irOriginData =======");
    console::log("data ===> %s", describe(data).c_str());
  }
  return data;
}

std::optional<Data> TQJPEGAllData::tempOriginData() const {
  return copyOfBlock(record_, kjpeg::kTempBlock);
}

std::optional<Data> TQJPEGAllData::vlOriginData() const {
  return copyOfBlock(record_, kjpeg::kVlBlock);
}

// The length field is untouched: with 1000 bytes given and 800 announced, `irOriginData` returns
// 800.
void TQJPEGAllData::setIrOriginData(const Data& data) {
  kjpeg::kIrBlock.borrow(record_, data);
}

void TQJPEGAllData::setTempOriginData(const Data& data) {
  kjpeg::kTempBlock.borrow(record_, data);
}

void TQJPEGAllData::setVlOriginData(const Data& data) {
  kjpeg::kVlBlock.borrow(record_, data);
}

bool TQJPEGAllData::setIrOriginDataFilePath(const Path& path) {
  return loadBlock(record_, kjpeg::kIrBlock, path);
}

bool TQJPEGAllData::setTempOriginDataFilePath(const Path& path) {
  return loadBlock(record_, kjpeg::kTempBlock, path);
}

bool TQJPEGAllData::setVLOriginDataFilePath(const Path& path) {
  return loadBlock(record_, kjpeg::kVlBlock, path);
}

std::vector<TQTempMeasureInfo> TQJPEGAllData::tempMessureInfo() const {
  std::vector<TQTempMeasureInfo> measurements;
  for (const kjpeg::list_node* node = record_.temp_measure_list; node != nullptr; node = node->next) {
    TQTempMeasureInfo& measurement = measurements.emplace_back();
    copyNumbers(*node, measurement);
    measurement.label = kjpeg::textOf(node->label);
  }
  return measurements;
}

void TQJPEGAllData::setTempMessureInfo(const std::vector<TQTempMeasureInfo>& measurements) {
  // An empty vector keeps the existing list, while failed memory leaves none. The record's own
  // count of measurements is not set here.
  if (measurements.empty() || !kjpeg::init_list_node(record_, measurements.size())) return;
  kjpeg::list_node* node = record_.temp_measure_list;
  for (const TQTempMeasureInfo& measurement : measurements) {
    copyNumbers(measurement, *node);
    kjpeg::storeText(node->label, measurement.label);
    // Reaches null only after the last measurement, because the list was made with exactly one
    // node for each.
    node = node->next;
  }
}

}  // namespace talov7
