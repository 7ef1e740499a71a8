/*
 * Translates a hardware identifier into a product name by searching a constant table from top to
 * bottom. The table is built at compile time and its texts are literals, so the returned view
 * needs no owner and stays valid as long as the process runs.
 */
#include "support/model_names.hpp"

#include <algorithm>
#include <array>

namespace talov7 {
namespace {

struct Model {
  std::string_view name;
  // Up to four identifiers share a name. Places not filled in the table are empty views; a fifth
  // identifier would not compile until the array is enlarged.
  std::array<std::string_view, 4> identifiers;
};

// Several identifiers in a row are variants sold under one name: "iPhone9,1" and "iPhone9,3" both
// give "iPhone 7". The numbers in an identifier don't follow those in the name, as "iPhone10,3" is
// the iPhone X, so a new row can't be derived from its neighbours. Each identifier occurs once,
// which makes the order of the rows irrelevant to the result; if one were repeated, the earlier
// row would win.
constexpr Model kModels[] = {
    {"iPhone 2G", {"iPhone1,1"}},
    {"iPhone 3G", {"iPhone1,2"}},
    {"iPhone 3GS", {"iPhone2,1"}},
    {"iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
    {"iPhone 4S", {"iPhone4,1"}},
    {"iPhone 5", {"iPhone5,1", "iPhone5,2"}},
    {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}},
    {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}},
    {"iPhone 6", {"iPhone7,2"}},
    {"iPhone 6 Plus", {"iPhone7,1"}},
    {"iPhone 6s", {"iPhone8,1"}},
    {"iPhone 6s Plus", {"iPhone8,2"}},
    {"iPhone SE", {"iPhone8,4"}},
    {"iPhone 7", {"iPhone9,1", "iPhone9,3"}},
    {"iPhone 7 Plus", {"iPhone9,2", "iPhone9,4"}},
    {"iPhone 8", {"iPhone10,1", "iPhone10,4"}},
    {"iPhone 8 Plus", {"iPhone10,2", "iPhone10,5"}},
    {"iPhone X", {"iPhone10,3", "iPhone10,6"}},
    {"iPhone XR", {"iPhone11,8"}},
    {"iPhone XS", {"iPhone11,2"}},
    {"iPhone XS Max", {"iPhone11,4", "iPhone11,6"}},
    {"iPhone 11", {"iPhone12,1"}},
    {"iPhone 11 Pro", {"iPhone12,3"}},
    {"iPhone 11 Pro Max", {"iPhone12,5"}},
    {"iPhone SE 2nd Gen", {"iPhone12,8"}},
    {"iPhone 12 mini", {"iPhone13,1"}},
    {"iPhone 12", {"iPhone13,2"}},
    {"iPhone 12 Pro", {"iPhone13,3"}},
    {"iPhone 12 Pro Max", {"iPhone13,4"}},
    {"iPhone 13 mini", {"iPhone14,4"}},
    {"iPhone 13", {"iPhone14,5"}},
    {"iPhone 13 Pro", {"iPhone14,2"}},
    {"iPhone 13 Pro Max", {"iPhone14,3"}},
    {"iPad", {"iPad1,1"}},
    {"iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
    {"iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
    {"iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
    {"iPad 5", {"iPad6,11", "iPad6,12"}},
    {"iPad 6", {"iPad7,5", "iPad7,6"}},
    {"iPad 7", {"iPad7,11", "iPad7,12"}},
    {"iPad 8", {"iPad11,6", "iPad11,7"}},
    {"iPad Pro 9.7-inch", {"iPad6,3", "iPad6,4"}},
    {"iPad Pro 12.9-inch", {"iPad6,7", "iPad6,8"}},
    {"iPad Pro 12.9-inch 2", {"iPad7,1", "iPad7,2"}},
    {"iPad Pro 10.5-inch", {"iPad7,3", "iPad7,4"}},
    {"iPad Pro 11 inch", {"iPad8,1", "iPad8,2", "iPad8,3", "iPad8,4"}},
    {"iPad Pro 11 inch 2", {"iPad8,9", "iPad8,10"}},
    {"iPad Pro 12.9 inch 3", {"iPad8,5", "iPad8,6", "iPad8,7", "iPad8,8"}},
    {"iPad Pro 12.9 inch 4", {"iPad8,11", "iPad8,12"}},
    {"iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}},
    {"iPad Air 2", {"iPad5,3", "iPad5,4"}},
    {"iPad Air 3", {"iPad11,3", "iPad11,4"}},
    {"iPad Air 4", {"iPad13,1", "iPad13,2"}},
    {"iPad mini", {"iPad2,5", "iPad2,6", "iPad2,7"}},
    {"iPad mini 2", {"iPad4,4", "iPad4,5", "iPad4,6"}},
    {"iPad mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
    {"iPad mini 4", {"iPad5,1", "iPad5,2"}},
    {"iPad mini 5", {"iPad11,1", "iPad11,2"}},
    {"iTouch", {"iPod1,1"}},
    {"iTouch2", {"iPod2,1"}},
    {"iTouch3", {"iPod3,1"}},
    {"iTouch4", {"iPod4,1"}},
    {"iTouch5", {"iPod5,1"}},
    {"iTouch6", {"iPod7,1"}},
    {"iTouch7", {"iPod9,1"}},
    {"iPhone Simulator", {"i386", "x86_64"}},
};

}  // namespace

// The comparison is exact, including case and comma: "iPad4,4" gives "iPad mini 2", while
// "ipad4,4" or "iPad4" gives "Unknown". An empty identifier has to be ruled out separately, since
// it equals the unused places and would otherwise match the very first row, "iPhone 2G". The end
// of the table is tested before `model` is read.
std::string_view marketingNameOf(std::string_view identifier) {
  const auto* model = std::find_if(std::begin(kModels), std::end(kModels), [&](const Model& entry) {
    return std::count(entry.identifiers.begin(), entry.identifiers.end(), identifier) > 0;
  });
  // The unused places of an entry are empty texts.
  return identifier.empty() || model == std::end(kModels) ? "Unknown" : model->name;
}

}  // namespace talov7
