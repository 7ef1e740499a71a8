// The kernels that the compiler builds for each width, against their plain form, on the frames and sizes of
// `every_width.hpp` and their parameters at their ends.

#include <bit>
#include <cstring>

#include "isp/core/gaussian_blur.hpp"
#include "isp/kernels/bilinear.hpp"
#include "isp/kernels/detail.hpp"
#include "isp/kernels/display.hpp"
#include "isp/kernels/histogram.hpp"
#include "isp/kernels/stripes.hpp"
#include "isp/modules/tnr.hpp"
#include "talov7/ir/rirudov.hpp"
#include "talov7/ir/ruzuze.hpp"
#include "talov7/ir/vadozaess.hpp"
#include "widths/every_width.hpp"

namespace talov7::test {
namespace {

using namespace isp;
using ir::PixelPoint;
using ir::Resolution;

/// Each frame of each size.
template <typename Check>
void forEachFrame(std::uint32_t seed, const Check& check) {
  // Every size gets the same seed, and the product is taken in std::size_t so that two narrow
  // sides cannot overflow on the way.
  for (const Size size : kSizes) {
    for (const Frame& frame : framesOf(std::size_t{size.width} * size.height, seed)) check(size, frame);
  }
}

TEST(Kernels, StripeOffsetsAndTheirCorrectionGiveTheSameAtEveryWidth) {
  // The four limits differ in both numbers, so threshold_diff alone tells them apart in the label
  // below.
  const StripeLimits limits[] = {{0, 0}, {100, 3}, {65535, 65535}, {20, 1}};
  forEachFrame(11, [&](Size size, const Frame& frame) {
    const ImageSize image = {size.width, size.height};
    for (const Axis axis : {Axis::rows, Axis::columns}) {
      for (const int reach : {0, 1, 3, 4, 20, 300}) {
        for (const StripeLimits limit : limits) {
          expectSameAtEveryWidth(
              [&] {
                // Built inside the lambda, so each run starts with scratch memory of its own and
                // nothing carries over from another width.
                StripeScratch scratch(image);
                std::vector<std::int16_t> offsets(lineCount(axis, image));
                // This has to come before the correction, which reads the offsets. Both are
                // returned, so a difference shows whether it began in the offsets or only in
                // applying them.
                stripeOffsets(axis, frame.samples, offsets, image, reach, limit, scratch);
                Samples out(frame.samples.size());
                (axis == Axis::rows ? hbc_cal : vbc_cal)(frame.samples, offsets, out, image);
                return std::pair(offsets, out);
              },
              nameOf(size, frame) + (axis == Axis::rows ? ", rows" : ", columns") + ", reach " +
                  std::to_string(reach) + ", limit " + std::to_string(limit.threshold_diff));
        }
      }
    }
  });
}

TEST(Kernels, HistogramSearchAndMappingGiveTheSameAtEveryWidth) {
  const Samples counts = randomSamples(kY14Levels, 0, 65535, 12);
  std::vector<std::uint32_t> cumulative(kY14Levels);
  std::uint32_t sum = 0;
  // A running total: counts of 5, 0, 7 give 5, 5, 12. Even 16384 counts of 65535 add up to
  // 1,073,725,440, which still fits 32 bits.
  for (std::size_t i = 0; i < kY14Levels; ++i) cumulative[i] = sum += counts[i];
  const Samples curve = randomSamples(kY14Levels, 0, 16383, 13);
  // These are the running totals, not the curve above in wider entries; they give the mapping a
  // table of 32-bit entries.
  const std::vector<std::uint32_t> wideCurve(cumulative.begin(), cumulative.end());
  // The sum is widened before the one is added, so that threshold is above the sum whatever the
  // sum is; in 32 bits the largest sum would wrap to 0.
  for (const std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{sum / 3},
                                        std::uint64_t{sum}, std::uint64_t{sum} + 1, ~std::uint64_t{0}}) {
    expectSameAtEveryWidth(
        [&] {
          // One search over 16-bit entries and one over 32-bit entries. levelsAt gets a bare
          // pointer with no length, so each table here has to hold all kY14Levels entries.
          return std::pair(firstBinAbove(levelsAt(counts.data()), threshold),
                           firstBinAbove(levelsAt(cumulative.data()), threshold));
        },
        "threshold " + std::to_string(threshold));
  }
  forEachFrame(14, [&](Size size, const Frame& frame) {
    expectSameAtEveryWidth(
        [&] {
          Samples narrow(frame.samples.size()), wide(frame.samples.size());
          // What each call returns is compared as well as the samples it maps.
          const std::size_t first = lookUp(frame.samples, levelsAt(curve.data()), narrow.data());
          const std::size_t second = lookUp(frame.samples, levelsAt(wideCurve.data()), wide.data());
          return std::tuple(first, second, narrow, wide);
        },
        nameOf(size, frame));
  });
}

// Each frame against itself moved by a little noise, so that rows hold still pixels and moved ones; the
// thresholds at their ends take none, a change of 2^15 only from 32769 on, and every pixel.
TEST(Kernels, TheBandStepGivesTheSameAtEveryWidth) {
  // The comparison is strict: 10 takes noise of 9 but not of 10.
  const std::uint16_t thresholds[] = {0, 1, 10, 32768, 32769, 65535};
  forEachFrame(21, [&](Size size, const Frame& frame) {
    Samples moved = randomSamples(frame.samples.size(), 0, 12, 22);
    // Pixels 0, 5, 10 and so on move by 2^15, the others by their noise of 0 to 12. The sum is cut
    // to 16 bits: 40000 + 32768 = 72768 becomes 7232, which is still 32768 away from 40000.
    for (std::size_t i = 0; i < moved.size(); ++i)
      moved[i] = frame.samples[i] + (i % 5 == 0 ? 32768 : moved[i]);
    for (const std::uint16_t threshold : thresholds) {
      expectSameAtEveryWidth(
          [&] {
            // Fresh copies for each run, so that anything the step writes into its frames cannot
            // reach the next run. The block holds only pointers into these vectors, which must
            // therefore outlive the call.
            Samples current = moved;
            Samples last = frame.samples;
            // One coefficient for each row.
            std::vector<float> coefficients(size.height);
            tnr_priv_handle_t block;
            block.band = {
                .threshold_diff = threshold, .threshold_num_ratio = 0.25F, .iir_coef = {0.5F, 0, 6, 1}};
            block.iir_row_array = coefficients.data();
            block.current_frame = current.data();
            block.last_frame = last.data();
            Samples out(current.size());
            EXPECT_EQ(correct_temporal_horizontal_band_process(&block, {size.width, size.height}, out.data()),
                      0);
            for (const float coefficient : coefficients) {
              // The coefficients join the samples as raw bits, low half first: 0.5F is 0x3F000000
              // and adds 0x0000, then 0x3F00. The comparison is thus exact to the bit, telling 0
              // from -0 and letting a NaN match itself.
              const auto bits = std::bit_cast<std::uint32_t>(coefficient);
              out.insert(out.end(),
                         {static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(bits >> 16)});
            }
            return out;
          },
          nameOf(size, frame) + ", threshold " + std::to_string(threshold));
    }
  });
}

TEST(Kernels, DetailGivesTheSameAtEveryWidth) {
  // Built once, outside the runs, so every width works with the same blur.
  const GaussianBlur blur(3, 1);
  forEachFrame(15, [&](Size size, const Frame& frame) {
    expectSameAtEveryWidth(
        [&] {
          std::vector<std::int16_t> detail(frame.samples.size());
          detailextract(frame.samples.data(), {size.width, size.height}, blur, detail.data());
          return detail;
        },
        nameOf(size, frame));
  });
}

TEST(Kernels, MagnifyingGivesTheSameAtEveryWidth) {
  const std::pair<double, double> scales[] = {{1, 1}, {1.5, 1.25}, {2.7, 3.1}, {0.5, 0.75}, {8, 8}};
  forEachFrame(16, [&](Size size, const Frame& frame) {
    for (const auto& [x, y] : scales) {
      for (const bool bordered : {false, true}) {
        // A bordered plan is tried only where both sides have at least two pixels.
        if (bordered && (size.width < 2 || size.height < 2)) continue;
        // Sides are cut to whole pixels: 5 at 1.5 gives 7, and 1 at 0.5 gives 0, an empty
        // destination. A product must stay below 65536 for the conversion to be defined, so at
        // scale 8 a side may be 8191 at most.
        const FrameSize destination = {static_cast<std::uint16_t>(size.height * y),
                                       static_cast<std::uint16_t>(size.width * x)};
        // FrameSize takes rows first, while Size is read by width and height, hence the swapped
        // order.
        const Magnification plan = {{size.height, size.width}, destination, x, y, bordered};
        expectSameAtEveryWidth(
            [&] {
              Samples words(std::size_t{destination.rows} * destination.columns);
              magnify(plan, frame.samples.data(), words.data());
              // Pixels of three bytes need 3 bytes a sample where the frame has 2, so the last
              // third stays zero: 6 samples fill 12 of 18 bytes.
              std::vector<std::uint8_t> bytes(3 * frame.samples.size());
              std::memcpy(bytes.data(), frame.samples.data(),
                          std::min(bytes.size(), 2 * frame.samples.size()));
              std::vector<std::uint8_t> pixels(3 * words.size());
              magnify(plan, bytes.data(), pixels.data());
              return std::pair(words, pixels);
            },
            nameOf(size, frame) + ", " + std::to_string(x) + " x " + std::to_string(y));
      }
    }
  });
}

TEST(Kernels, ColouringGivesTheSameAtEveryWidth) {
  // Red, green and blue for each of 256 levels.
  std::vector<std::int32_t> palette(3 * 256);
  // As 7 is odd, any 256 entries in a row take each value from 0 to 255 once; entry 36 is 252 and
  // entry 37 wraps to 3.
  for (int i = 0; i < 3 * 256; ++i) palette[i] = (i * 7) % 256;
  // In turn a very wide window, a narrow one, one whose ends meet and so has no width to divide
  // by, one far below zero and one far above any 16-bit value.
  const display::TemperatureWindow windows[] = {
      {0, 1e9F}, {300, 310}, {4000, 4000}, {-1e30F, -1e29F}, {1e30F, 1e31F}};
  forEachFrame(17, [&](Size size, const Frame& frame) {
    // Drawn apart from the frame and outside the runs, so every width and window sees the same
    // map.
    const Samples map = randomSamples(frame.samples.size(), 0, 65535, 18);
    for (const display::TemperatureWindow window : windows) {
      expectSameAtEveryWidth(
          [&] {
            const Data colours =
                display::pseudo(size.width, size.height, frame.samples, map, palette, window);
            // Four bytes for each pixel.
            EXPECT_EQ(colours.size(), 4 * frame.samples.size());
            return std::vector<std::uint8_t>(colours.bytes().begin(), colours.bytes().end());
          },
          nameOf(size, frame) + ", from " + std::to_string(window.lowest));
    }
  });
}

TEST(Kernels, TheImageLibrariesGiveTheSameAtEveryWidth) {
  using vadozaess::IR_PROC_src_fmt_t;
  forEachFrame(19, [&](Size size, const Frame& frame) {
    const Resolution resolution = {size.width, size.height};
    const auto count = static_cast<std::int32_t>(frame.samples.size());
    const std::uint16_t* source = frame.samples.data();
    // The byte values follow the machine's byte order, which does no harm because the widths are
    // compared with each other and not with fixed results.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    expectSameAtEveryWidth(
        [&] {
          // The places taken below add up to exactly 16 bytes a sample: 1 + 3 + 3 for the first
          // three, then 2 + 1 + 2 + 2 + 2. A further conversion needs a larger buffer.
          std::vector<std::uint8_t> out(16 * frame.samples.size());
          Samples words(frame.samples.size());
          std::size_t used = 0;
          // The next `length` bytes of `out`.
          const auto place = [&](std::size_t length) {
            // exchange hands back the old position and moves it on: lengths of 10 and 30 start at
            // 0 and 10. Nothing checks the end of the buffer here.
            return out.data() + std::exchange(used, used + length);
          };
          EXPECT_EQ(rirudov::y16_to_y14(source, count, words.data()), 0);
          EXPECT_EQ(rirudov::y14_to_y8(source, count, place(count)), 0);
          EXPECT_EQ(rirudov::y14_to_rgb(source, count, place(3 * count)), 0);
          EXPECT_EQ(rirudov::y14_to_yuv444(source, count, place(3 * count)), 0);
          // Of the frame's bytes, as many pixels of three bytes, or pairs of four, as they hold.
          if (count >= 2) {
            // The frame has 2 * count bytes, so the division rounds down to whole pixels: 4
            // samples are 8 bytes, hence 2 pixels, with 2 bytes left over. The unwritten end of a
            // place stays zero and compares equal.
            EXPECT_EQ(rirudov::yuv444_to_yuv422(bytes, 2 * count / 3, place(2 * count)), 0);
            // A negative amount, which takes a luma below 40 past the lower end of a byte.
            EXPECT_EQ(rirudov::yuv422_add_y(bytes, count / 2, -40, place(count)), 0);
            EXPECT_EQ(rirudov::yuv422_to_rgb(bytes, count / 2, place(2 * count)), 0);
            EXPECT_EQ(rirudov::yuv444_to_rgb(bytes, 2 * count / 3, place(2 * count)), 0);
            EXPECT_EQ(rirudov::rgb_to_bgr(bytes, 2 * count / 3, place(2 * count)), 0);
          }
          return std::pair(out, words);
        },
        nameOf(size, frame) + ", conversions");
    expectSameAtEveryWidth(
        [&] {
          std::vector<Samples> results;
          // The five turns share one signature, so one loop serves them all.
          for (const auto turn : {vadozaess::rotate_left_90, vadozaess::rotate_right_90,
                                  vadozaess::rotate_180, vadozaess::mirror, vadozaess::flip}) {
            Samples words(frame.samples.size());
            EXPECT_EQ(turn(source, resolution, IR_PROC_src_fmt_t::kY14, words.data()), 0);
            results.push_back(words);
            // Pixels of three bytes, in the frame's bytes.
            const Resolution pixels = {size.width, static_cast<std::uint16_t>(2 * size.height / 3)};
            // A height of 1 gives 2 / 3 = 0 rows, so only the 16-bit turn is kept. This depends on
            // the size alone, so the results line up at every width.
            if (pixels.pixels() == 0) continue;
            for (const auto format : {IR_PROC_src_fmt_t::kRgb, IR_PROC_src_fmt_t::kBgr}) {
              // Large enough, as the rows were rounded down: for height 5 there are 3 rows, 9
              // bytes a column out of 10.
              Samples turned(frame.samples.size());
              EXPECT_EQ(turn(source, pixels, format, turned.data()), 0);
              results.push_back(turned);
            }
          }
          Samples blurred(frame.samples.size()), smoothed(frame.samples.size());
          EXPECT_EQ(vadozaess::gaussian_filter(source, resolution, 5, blurred.data(), 1.2F), 0);
          EXPECT_EQ(vadozaess::y14_image_spatial_noise_reduction(source, resolution, smoothed.data()), 0);
          results.push_back(blurred);
          results.push_back(smoothed);
          return results;
        },
        nameOf(size, frame) + ", turns and filters");
    // Ends the work on this frame only; with a side of one pixel some of the lines below would
    // start and end on the same point.
    if (size.width < 2 || size.height < 2) return;
    const PixelPoint corner = {size.width - 1, size.height - 1};
    // Along the top row, down the left column and across the diagonal: a 4 by 3 frame has its
    // corner at (3, 2), and the lines end at (3, 0), (0, 2) and (3, 2).
    for (const auto& [start, end] :
         {std::pair(PixelPoint{0, 0}, PixelPoint{corner.x, 0}),
          std::pair(PixelPoint{0, 0}, PixelPoint{0, corner.y}), std::pair(PixelPoint{0, 0}, corner)}) {
      expectSameAtEveryWidth(
          [&] {
            ruzuze::TempStatistics statistics;
            const int result = ruzuze::get_line_temp(source, resolution, start, end, &statistics);
            EXPECT_EQ(result, 0);
            // The positions are compared too, so where several pixels share the highest or lowest
            // value, every width must pick the same one.
            return std::vector<int>{result,
                                    statistics.maximum,
                                    statistics.minimum,
                                    statistics.average,
                                    statistics.maximum_position.x,
                                    statistics.maximum_position.y,
                                    statistics.minimum_position.x,
                                    statistics.minimum_position.y};
          },
          nameOf(size, frame) + ", a line");
    }
  });
}

}  // namespace
}  // namespace talov7::test
