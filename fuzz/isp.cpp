// Set-up, frames and calibrations of the ISP on arbitrary files. An input is a scenario (isp_scenario.hpp).
// Changing bytes of a JSON file mostly makes it unreadable, so the mutations here work on whole steps.

#include <algorithm>
#include <random>
#include <sstream>

#include "harness.hpp"
#include "isp_scenario.hpp"

namespace talov7::fuzz {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kEdges[] = {"0",     "1",     "-1",         "127",        "128",       "255",   "256",
                                  "1023",  "8191",  "8192",       "16383",      "16384",     "32767", "32768",
                                  "65535", "65536", "2147483647", "2147483648", "4294967295"};
// As a float, 1e-44 is below the smallest normal value, 3e38 is a little under the largest, and
// 1e999 becomes infinite.
constexpr const char* kReals[] = {"0",     "1",       "-1",  "0.5",  "0.999", "1.5",   "3.9",   "1e-9",
                                  "1e-44", "-273.15", "1e9", "-1e9", "3e38",  "1e999", "-1e999"};
constexpr const char* kNonNumbers[] = {"null", "true", "{}", "[]", "\"\"", "\"%s%n\"", "[[1],null]"};
constexpr const char* kChoices[] = {"TURN_OFF_GREY_CONTROL_MODE",
                                    "BORDER_V1",
                                    "DYNAMIC_PLATFORM",
                                    "USE_RATIO_TO_CALCULATE_VACANT_FLATFORM_VALUE",
                                    "USE_LOW_FLATFORM_VALUE_AS_VACANT_FLATFORM_VALUE",
                                    "DP_HIGH_TEMP_MODE",
                                    "DP_LOW_TEMP_MODE",
                                    "SRC_FMT_YUV422",
                                    "SRC_FMT_RGB888"};

// An empty text gives no pieces. A separator at the very end adds no empty piece, whereas two in a
// row inside the text do.
Lines split(const std::string& text, char separator) {
  Lines pieces;
  std::istringstream stream(text);
  for (std::string piece; std::getline(stream, piece, separator);) pieces.push_back(piece);
  return pieces;
}

std::string join(const Lines& pieces, char separator) {
  std::string text;
  for (const std::string& piece : pieces) text += piece + separator;
  if (!text.empty()) text.pop_back();
  return text;
}

// The choices all come from one generator, so the same seed and the same lines give the same
// result. Reordering the draws changes what every seed leads to.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  /// Several changes at once, since trying a scenario takes far longer than making one.
  void mutate(Lines& lines) {
    for (std::size_t changes = 1 + below(4); changes > 0; --changes) {
      // With no lines there is nothing to change or erase, and below(0) would divide by zero, so a
      // step is inserted. Otherwise half of the changes insert, a quarter alter an argument and a
      // quarter erase, so a scenario tends to grow.
      const std::size_t kind = lines.empty() ? 0 : below(8);
      if (kind < 4) {
        const std::size_t at = below(lines.size() + 1);
        lines.insert(lines.begin() + at, step());
      } else if (kind < 6) {
        changeAnArgument(lines[below(lines.size())]);
      } else {
        lines.erase(lines.begin() + below(lines.size()));
      }
    }
  }

 private:
  std::size_t below(std::size_t limit) { return random_() % limit; }

  template <typename List>
  std::string oneOf(const List& list) {
    return list[below(std::size(list))];
  }

  /// Each length in bits is as likely as any other.
  std::string ofBits(int most) { return std::to_string(below(std::size_t{2} << below(most))); }

  std::string step() {
    std::vector<int> weights;
    for (const VerbShape& shape : shapes_) weights.push_back(shape.weight);
    // The weights stand in the order of shapes_, so the drawn index picks the shape. They add up
    // to 179, of which `set` has 90, so about every second new step changes the configuration.
    const VerbShape& shape = shapes_[std::discrete_distribution(weights.begin(), weights.end())(random_)];
    Lines words = {shape.name};
    for (const Argument kind : shape.arguments) words.push_back(argument(kind));
    return join(words, ' ');
  }

  void changeAnArgument(std::string& line) {
    Lines words = split(line, ' ');
    for (const VerbShape& shape : shapes_) {
      // The line stays as it is if it has no argument, or more words than its verb takes, like a
      // splice whose text has spaces: `splice 5 3 a b` has five words where four are allowed.
      // Missing arguments do not matter, since the index is drawn from the words that are there.
      if (words.size() < 2 || words[0] != shape.name || words.size() > shape.arguments.size() + 1) continue;
      const std::size_t index = below(words.size() - 1);
      words[index + 1] = argument(shape.arguments[index]);
    }
    line = join(words, ' ');
  }

  std::string argument(Argument kind) {
    switch (kind) {
      case Argument::key:
        return oneOf(configurationKeys());
      case Argument::section:
        return section();
      case Argument::json:
        return json();
      case Argument::table:
        return oneOf(tableNames());
      case Argument::offset:
        // A third are 0, a twelfth are edges, and the rest go up to 16383: ofBits(14) shifts 2 by
        // at most 13, which gives a limit of 16384.
        return below(3) == 0 ? "0" : below(8) == 0 ? oneOf(kEdges) : ofBits(14);
      case Argument::count:
        return below(2) == 0 ? "16384" : ofBits(14);
      case Argument::side:
        return ofBits(9);
      case Argument::sample:
        return below(3) == 0 ? oneOf(kEdges) : std::to_string(below(1 << 14));
      case Argument::small:
        return ofBits(3);
      case Argument::real:
        return below(16) == 0 ? "nan" : real();
      case Argument::text:
        return text();
    }
    return {};
  }

  /// A key, or one of the sections around it.
  std::string section() {
    Lines names = split(oneOf(configurationKeys()), '/');
    // At least the first name is kept. Of agc/agc_v3/weight_value/2 this leaves one to four names,
    // so a `remove` can take away a whole section or a single entry.
    names.resize(1 + below(names.size()));
    return join(names, '/');
  }

  std::string real() {
    if (below(3) == 0) return oneOf(kReals);
    const std::string whole = ofBits(9);
    return whole + "." + ofBits(7);
  }

  std::string number() {
    const std::size_t kind = below(8);
    return kind < 3 ? oneOf(kEdges) : kind < 5 ? real() : kind < 7 ? ofBits(6) : ofBits(17);
  }

  std::string json() {
    switch (below(24)) {
      case 0:
        return oneOf(kNonNumbers);
      case 1:
        return '"' + oneOf(kChoices) + '"';
      case 2:
        return '[' + join(numbers(), ',') + ']';
      default:
        return number();
    }
  }

  Lines numbers() {
    Lines list(below(60));
    std::generate(list.begin(), list.end(), [this] { return number(); });
    return list;
  }

  /// Any bytes; now and then enough of them to reach the limit of the file's length.
  std::string text() {
    if (below(8) == 0) return std::string(below(3500), "[ 1"[below(3)]);
    // One of these bytes may be a line break. The step is then a single entry here, but two lines
    // once the text is split again.
    std::string bytes(below(8), ' ');
    for (char& byte : bytes)
      byte = below(2) == 0 ? static_cast<char>(random_()) : R"({}[],:"\-.e0)"[below(12)];
    return bytes;
  }

  const std::vector<VerbShape> shapes_ = verbShapes();
  std::mt19937 random_;
};

}  // namespace

/// Each mode of the ISP at least once, and then again with many random steps.
std::vector<Data> seeds() {
  const Lines scenarios = {
      "window 256 192\nsnr 1\nzoom 2",
      "low_gain\ntalk\nsnr 1\nframes 2\nscene 3000 40 20 9000\nstretch 1",
      "zoom 1.5\nlevels 100 200\ndetail 2\nconditions 0.9 10 5\ncorrect 300",
      "fill dp 0 48 0 0 3\nfill cover 0 768 0 1 50\nfill b 0 768 100 0 20\nsnr 1\nframes 6",
      "scene 6000 0 4 0\ngains 3000\nsetup",
      "offsets\nfill k 40 3 100 0 0\ndead_pixels 3 4\nhousing\nframes 5",
      "one_point 60\nsetup",
      "scene 6000 0 0 0\ntwo_points 30 3000 100",
  };
  std::vector<Data> all;
  for (const std::string& scenario : scenarios) all.push_back(Data::copyOf(scenario));

  const std::string toneMapping =
      "dual_platform 1\nset agc/agc_v3/area_of_interest/end_row 24\nset agc/agc_v3/area_of_interest/end_col "
      "32\n"
      "frames 3\nscene 5000 100 50 3000\nframes 1\n";
  // The `set` stands after the frames in the text and still acts on them, as the steps that change
  // files are played before the set-up.
  for (const char* mode : {"", "grey_control \"TURN_OFF_GREY_CONTROL_MODE\"", "border \"BORDER_V1\"",
                           "platform_type \"DYNAMIC_PLATFORM\"", "dp_control \"DP_HIGH_TEMP_MODE\"",
                           "dp_control \"DP_LOW_TEMP_MODE\""}) {
    all.push_back(Data::copyOf(toneMapping + "set agc/agc_v3/" + mode));
  }

  // The number is taken before the loop lengthens the list. Each of the 14 scenarios so far is
  // mutated five times, with a different seed each time, which adds 70.
  const std::size_t plain = all.size();
  for (unsigned seed = 0; seed < 5 * plain; ++seed) {
    Lines lines = split(std::string(all[seed % plain].text()), '\n');
    // Insertions outweigh erasures, so the list gets there. It ends with 30 to 33 entries, as a
    // call starts from at most 29 and adds at most four.
    for (Mutator mutator(seed); lines.size() < 30;) mutator.mutate(lines);
    all.push_back(Data::copyOf(join(lines, '\n')));
  }
  return all;
}

void run(Bytes input) {
  play({reinterpret_cast<const char*>(input.data()), input.size()});
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
  Lines lines = split(std::string(data, data + size), '\n');
  Mutator(seed).mutate(lines);
  // The text is cut at maxSize, perhaps in the middle of a step. The player can still read that, a
  // missing argument being 0 or empty. The number of bytes copied is the new size.
  return join(lines, '\n').copy(reinterpret_cast<char*>(data), maxSize);
}

/// The beginning of one scenario and the end of another.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* first, std::size_t firstSize,
                                                 const std::uint8_t* second, std::size_t secondSize,
                                                 std::uint8_t* out, std::size_t maxSize, unsigned seed) {
  std::mt19937 random(seed);
  Lines lines = split(std::string(first, first + firstSize), '\n');
  const Lines others = split(std::string(second, second + secondSize), '\n');
  // Whole lines are kept, so the steps on both sides of the joint stay complete. Of three lines,
  // none to three remain, and the second scenario likewise gives anything from nothing to all of
  // its lines.
  lines.resize(random() % (lines.size() + 1));
  lines.insert(lines.end(), others.begin() + random() % (others.size() + 1), others.end());
  return join(lines, '\n').copy(reinterpret_cast<char*>(out), maxSize);
}

}  // namespace talov7::fuzz
