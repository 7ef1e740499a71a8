#pragma once

#include <functional>
#include <vector>

#include "talov7/media/records.hpp"
#include "talov7/media/storage.hpp"

// The two tables of the media library's index. A save replaces the row with the same creation time. A
// list arrives on the calling thread, in the database's own order, before the call returns.

#pragma GCC visibility push(default)
namespace talov7 {

class KWImageStorage : public KWDefaultStorage {
 public:
  static constexpr const char* kTable = "photo_data";

  using KWDefaultStorage::KWDefaultStorage;

  void saveImageModel(const KWImageModel& model, const Completion& comletion) const;
  void getImageModels(const std::function<void(std::vector<KWImageModel>)>& completion) const;
};

class KWVideoStorage : public KWDefaultStorage {
 public:
  static constexpr const char* kTable = "video_data";

  using KWDefaultStorage::KWDefaultStorage;

  void saveVideoModel(const KWVideoModel& model, const Completion& comletion) const;
  void getVideoModels(const std::function<void(std::vector<KWVideoModel>)>& completion) const;
};

}  // namespace talov7
#pragma GCC visibility pop
