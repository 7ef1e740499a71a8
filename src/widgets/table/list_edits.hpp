#pragma once

// The edits that a list of rows and a list of sections have in common. None minds a position out of range.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "talov7/widgets/table/section.hpp"

namespace talov7::lists {

template <typename T>
using List = std::vector<std::shared_ptr<T>>;

template <typename T>
std::optional<std::size_t> positionOf(const List<T>& list, const T* element) {
  for (std::size_t index = 0; index < list.size(); ++index) {
    if (list[index].get() == element) return index;
  }
  return std::nullopt;
}

/// The positions of the range that a list of `size` elements has.
inline ui::IndexSet positionsIn(IndexRange range, std::size_t size) {
  ui::IndexSet indexes;
  for (std::size_t index = range.location; index < size && indexes.size() < range.length; ++index) {
    indexes.insert(index);
  }
  return indexes;
}

/// The positions that `count` elements take at the end of a list of `size`.
inline ui::IndexSet positionsAfter(std::size_t size, std::size_t count) {
  return positionsIn({size, count}, size + count);
}

/// Every position at which one of the elements stands.
template <typename T>
ui::IndexSet positionsOf(const List<T>& list, const List<T>& elements) {
  ui::IndexSet indexes;
  for (std::size_t index = 0; index < list.size(); ++index) {
    if (std::find(elements.begin(), elements.end(), list[index]) != elements.end()) indexes.insert(index);
  }
  return indexes;
}

/// Calls `adopt` on each element that is inserted. `elements` is a copy because it may be the list itself.
template <typename T, typename Adopt>
void insert(List<T>& list, List<T> elements, const ui::IndexSet& indexes, Adopt adopt) {
  auto index = indexes.begin();
  for (auto element = elements.begin(); element != elements.end() && index != indexes.end();
       ++element, ++index) {
    if (!*element) continue;
    adopt(**element);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(*index, list.size())),
                std::move(*element));
  }
}

template <typename T>
void remove(List<T>& list, const ui::IndexSet& indexes) {
  for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
    if (*index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
  }
}

template <typename T>
void removeInRange(List<T>& list, const std::shared_ptr<T>& element, IndexRange range) {
  ui::IndexSet indexes = positionsIn(range, list.size());
  std::erase_if(indexes, [&](std::size_t index) { return list[index] != element; });
  remove(list, indexes);
}

}  // namespace talov7::lists
