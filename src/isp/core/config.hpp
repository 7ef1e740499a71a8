#pragma once

// Reading the configuration file:
//
//     config.section("crop", "crop_v1").read({
//         {"src_format", params.src_format, kSourceFormats},
//         {"start_row", params.start_row},
//     });

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include "isp/core/samples.hpp"
#include "talov7/isp/core/image_helpers.hpp"
#include "talov7/isp/core/json.hpp"

namespace talov7::isp {

/// A number of the file in a field's type. An integer is truncated toward zero and cut to the field's width.
template <typename T>
constexpr T fromConfig(double number) {
  if constexpr (std::is_floating_point_v<T>) {
    constexpr double kLargest = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(number, -kLargest, kLargest));
  } else {
    return static_cast<T>(truncateTo<std::int64_t>(number));
  }
}

/// One of the texts that a key may hold, and what it stands for.
struct Choice {
  const char* text;
  std::uint32_t value;
};

constexpr Choice kSourceFormats[] = {
    {"SRC_FMT_Y14", SRC_FMT_Y14},       {"SRC_FMT_YUV422", SRC_FMT_YUV422},
    {"SRC_FMT_YUV444", SRC_FMT_YUV444}, {"SRC_FMT_RGB888", SRC_FMT_RGB888},
    {"SRC_FMT_BGR888", SRC_FMT_BGR888},
};

/// A key and the field that it fills: with a number, or with the value of one of `choices`.
class Key {
 public:
  template <typename T>
  Key(const char* name, T& target, std::span<const Choice> choices = {})
      : name_(name), target_(&target), choices_(choices), integer_(!std::is_floating_point_v<T>) {
    store_ = [](void* field, double number) {
      return static_cast<double>(*static_cast<T*>(field) = fromConfig<T>(number));
    };
  }

 private:
  friend class Section;

  const char* name_;
  void* target_;
  std::span<const Choice> choices_;
  bool integer_;
  double (*store_)(void* field, double number);
};

/// A value in the file, or the absence of one; everything inside an absent value is absent too.
class Section {
 public:
  explicit Section(const cJSON* node = nullptr) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }

  /// The member of an object.
  Section operator[](const char* name) const;

  /// The length of an array (0 for anything else), and its elements.
  std::size_t length() const;
  Section at(std::size_t index) const;

  /// Nothing when the value is not a number. `fromConfig` makes a field's value of it.
  std::optional<double> number() const;

  /// Stores each key that is present and prints "key: value". A missing key, a value of the wrong kind and an
  /// unknown text leave the field as it is.
  void read(std::initializer_list<Key> keys) const;

  /// Stores the numbers of the array `name`, as many as fit, and prints "name[i]: value" for each. Gives the
  /// array's own length.
  template <typename T>
  std::size_t readList(const char* name, std::span<T> list) const {
    const Section array = (*this)[name];
    const std::size_t count = array.length();
    for (std::size_t i = 0; i < std::min(count, list.size()); ++i) {
      array.at(i).store({name, list[i]}, i);
    }
    return count;
  }

 private:
  void store(const Key& key, std::optional<std::size_t> index) const;
  void choose(const Key& key) const;

  const cJSON* node_;
};

/// The parsed configuration file. Its sections live as long as it does.
class Config {
 public:
  /// Reads the file that `file_path` names. When that fails it prints why and is false, without any section.
  static Config load(const char* unreadable = "fail to read param from isp.json!");

  explicit operator bool() const { return tree_ != nullptr; }

  Section section(const char* module, const char* version) const {
    return Section(tree_.get())[module][version];
  }

 private:
  struct Deleter {
    void operator()(cJSON* tree) const;
  };

  std::unique_ptr<cJSON, Deleter> tree_;
};

}  // namespace talov7::isp
