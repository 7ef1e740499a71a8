// The coder's edge: checks the pointers, takes the steps in order and reports the first fault.

#include "kjpeg/buffers.hpp"
#include "kjpeg/container.hpp"
#include "platform/diagnostics.hpp"
#include "talov7/kjpeg/coder.hpp"

/// Prints a message in the name of the calling function.
#define KJPEG_ERROR(text) \
  TALOV7_DIAGNOSE_AT(kjpeg_error_print, "libkjpeg error", "kjpeg_coder", __func__, "%s", text)

/// Takes a step; at a fault, prints it and returns its code.
#define KJPEG_TRY(step)                 \
  do {                                  \
    if (const Outcome fault = (step)) { \
      KJPEG_ERROR(fault->text);         \
      return fault->code;               \
    }                                   \
  } while (false)

namespace talov7::kjpeg {
namespace {

constexpr const char* kNothingToPack = "kjpeg_alldata or ori_file_data is NULL";
constexpr const char* kNothingToUnpack = "kjpeg alldata or ori_file_data is NULL";
constexpr const char* kNoSegment = "cur_file_data pointer is error";
constexpr Fault kWrongMarker{kWrongInput, "section check fail"};

// Unlike the sections below, a wrong marker here has its own text and yields `kFailed` instead of
// `kWrongInput`.
constexpr Section kSection2{kHeader,
                            {kFailed, "check app2 header failed"},
                            "app2 len is error",
                            "cur_file_data and kjpeg_alldata is NULL"};
constexpr Section kSection5{kMeasuring, kWrongMarker, "app5 len is error", kNoSegment};
constexpr Section kSection6{kMixing, kWrongMarker, "app6 len is error", kNoSegment};
constexpr Section kSection7{kInstrument, kWrongMarker, "app7 len is error", kNoSegment};
constexpr Section kSection8{kDisplay, kWrongMarker, "app8 len is error", kNoSegment};
constexpr Section kSection9{kCameras, kWrongMarker, "app9 len is error", kNoSegment};

/// A segment between the long data and the last one.
struct Extractor {
  decltype(app5_data_extract)* extract;
  const char* whenFailed;
};

// The order is that of the segments in the file, since each extractor starts where the one before
// it stopped. APP9 is absent because its function has no `consumed` parameter and so a different
// type.
constexpr Extractor kExtractors[] = {
    {app5_data_extract, "extract app5 data failed"},
    {app6_data_extract, "extract app6 data failed"},
    {app7_data_extract, "extract app7 data failed"},
    {app8_data_extract, "extract app8 data failed"},
};

Outcome require(bool present, const char* whenMissing) {
  if (present) return {};
  return Fault{kFailed, whenMissing};
}

/// Passes on the code of a function that has printed its own reason.
Outcome outcomeOf(std::int32_t code, const char* whenFailed) {
  // The code is passed on unchanged and only the text is new. A failing inner step therefore
  // prints two lines, first its own reason and then the caller's.
  if (code == kSuccess) return {};
  return Fault{static_cast<Result>(code), whenFailed};
}

Outcome extract(const Section& section, const std::uint8_t* bytes, std::uint32_t length,
                std::uint32_t* consumed, Record* record) {
  // Checked before anything is dereferenced; the text depends on the section, so the same null
  // argument reads differently for APP2 and the others.
  if (!bytes || !consumed || !record) return Fault{kFailed, section.nullArgument};
  return readSection(section, {bytes, length}, *record, *consumed);
}

}  // namespace

TALOV7_DEFINE_DIAGNOSTICS(kjpeg, info)

const char* kjpeg_coder_version() {
  return "0.3.0";
}

std::int32_t check_data_integrity(const Record* kjpeg_alldata) {
  KJPEG_TRY(require(kjpeg_alldata != nullptr, kNothingToPack));
  KJPEG_TRY(checkDemandedBlocks(*kjpeg_alldata));
  return kSuccess;
}

// The first of the two packing calls. It also fills the lengths in `ori_file_data`, which
// `kjpeg_coder_pack` later compares, so the same descriptor has to be passed to both. Those
// lengths may already be changed when a later step fails.
std::int32_t kjpeg_coder_get_pack_size(const Record* kjpeg_alldata, Ori_File_Data_t* ori_file_data,
                                       std::uint32_t* pack_size) {
  KJPEG_TRY(require(kjpeg_alldata && ori_file_data && ori_file_data->file_data && pack_size, kNothingToPack));
  // Needed only to call `divideFile`; the positions of the old records do not matter for the size.
  std::vector<Extent> replaced;
  KJPEG_TRY(divideFile(*ori_file_data, replaced));
  KJPEG_TRY(checkVersions(*kjpeg_alldata));
  KJPEG_TRY(measurePacked(*kjpeg_alldata, *ori_file_data, *pack_size));
  return kSuccess;
}

// `out` comes without a length, so it must have room for the size that `kjpeg_coder_get_pack_size`
// reported, and the record and the file must not change between the two calls.
std::int32_t kjpeg_coder_pack(const Record* kjpeg_alldata, const Ori_File_Data_t* ori_file_data,
                              std::uint8_t* out) {
  KJPEG_TRY(require(kjpeg_alldata && ori_file_data && ori_file_data->file_data && out, kNothingToPack));
  KJPEG_TRY(outcomeOf(check_data_integrity(kjpeg_alldata), "check data integrity failed"));
  KJPEG_TRY(checkVersions(*kjpeg_alldata));

  // The descriptor's lengths decide what is copied, so they are taken from the file once more.
  Ori_File_Data_t file = *ori_file_data;
  std::vector<Extent> replaced;
  KJPEG_TRY(divideFile(file, replaced));
  // Stops a descriptor whose lengths were never filled in or belong to a file that is divided
  // differently.
  KJPEG_TRY(require(file.head_len == ori_file_data->head_len && file.rest_len == ori_file_data->rest_len,
                    "ori_file_data has not been through kjpeg_coder_get_pack_size"));
  std::uint32_t length = 0;
  // Called for its faults: a record that the format cannot hold is refused before the first byte
  // is written. The length itself is not used afterwards.
  KJPEG_TRY(measurePacked(*kjpeg_alldata, file, length));
  KJPEG_TRY(writePacked(*kjpeg_alldata, file, replaced, out));
  return kSuccess;
}

// The first of the two unpacking calls. It surveys the container and gives the record its memory,
// but leaves reading the segments to `kjpeg_coder_unpack`.
std::int32_t kjpeg_coder_unpack_init(const std::uint8_t* ori_file_data, std::uint32_t file_len,
                                     Record* kjpeg_alldata) {
  KJPEG_TRY(require(ori_file_data && kjpeg_alldata, kNothingToUnpack));
  Bytes container;
  KJPEG_TRY(findContainer({ori_file_data, file_len}, container));
  Contents contents;
  KJPEG_TRY(survey(container, contents));
  KJPEG_TRY(prepare(contents, *kjpeg_alldata));
  return kSuccess;
}

// Expects a record that `kjpeg_coder_unpack_init` has prepared from the same file, because it
// allocates nothing itself. A fault returns at once without undoing earlier steps, so the record
// may be partly filled.
std::int32_t kjpeg_coder_unpack(const std::uint8_t* ori_file_data, std::uint32_t file_len,
                                Record* kjpeg_alldata) {
  KJPEG_TRY(require(ori_file_data && kjpeg_alldata, kNothingToUnpack));
  Bytes container;
  KJPEG_TRY(findContainer({ori_file_data, file_len}, container));
  std::uint32_t consumed = 0;
  // Comes before the survey, so the APP2 fields are read even when a size announced further on
  // proves wrong.
  KJPEG_TRY(outcomeOf(app2_data_extract(container.data(), container.size(), &consumed, kjpeg_alldata),
                      "extract app2 data failed"));

  Contents contents;
  KJPEG_TRY(survey(container, contents));
  // Only reported: an empty APP3 does not end the unpacking, and the remaining segments are still
  // read.
  if (contents.raw.payloadSize == 0) {
    KJPEG_ERROR("app3 visual light data is NULL and extract app3 visual light data failed");
  }
  KJPEG_TRY(readLongData(contents, *kjpeg_alldata));

  Bytes rest = contents.fromApp5;
  for (const Extractor& next : kExtractors) {
    KJPEG_TRY(outcomeOf(next.extract(rest.data(), rest.size(), &consumed, kjpeg_alldata), next.whenFailed));
    // Moves to the next segment. If APP5 takes 40 bytes and APP6 takes 24, APP7 is read from
    // offset 64.
    rest = rest.subspan(consumed);
  }
  // Comes last and stands outside the loop, with nothing left to advance to.
  KJPEG_TRY(
      outcomeOf(app9_data_extract(rest.data(), rest.size(), kjpeg_alldata), "extract app9 data failed"));
  return kSuccess;
}

// Null is accepted and the result is always success. The pointers become null, while the length
// fields keep their values.
std::int32_t kjpeg_coder_unpack_release(Record* kjpeg_alldata) {
  if (kjpeg_alldata != nullptr) releaseAll(*kjpeg_alldata);
  return kSuccess;
}

// A macro rather than a shared function, because the error print uses `__func__` and should name
// the extractor that was called.
#define KJPEG_DEFINE_EXTRACTOR(name, section)                                                           \
  std::int32_t name(const std::uint8_t* cur_file_data, std::uint32_t rest_len, std::uint32_t* consumed, \
                    Record* kjpeg_alldata) {                                                            \
    KJPEG_TRY(extract(section, cur_file_data, rest_len, consumed, kjpeg_alldata));                      \
    return kSuccess;                                                                                    \
  }

KJPEG_DEFINE_EXTRACTOR(app2_data_extract, kSection2)
KJPEG_DEFINE_EXTRACTOR(app5_data_extract, kSection5)
KJPEG_DEFINE_EXTRACTOR(app6_data_extract, kSection6)
KJPEG_DEFINE_EXTRACTOR(app7_data_extract, kSection7)
KJPEG_DEFINE_EXTRACTOR(app8_data_extract, kSection8)

std::int32_t app9_data_extract(const std::uint8_t* cur_file_data, std::uint32_t rest_len,
                               Record* kjpeg_alldata) {
  // Needed because `extract` refuses a null `consumed`; the value is dropped, as no segment is
  // read after this one.
  std::uint32_t consumed = 0;
  KJPEG_TRY(extract(kSection9, cur_file_data, rest_len, &consumed, kjpeg_alldata));
  return kSuccess;
}

}  // namespace talov7::kjpeg
