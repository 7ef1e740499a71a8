#include "talov7/media/record_storage.hpp"

namespace talov7 {
namespace {

template <typename Storage, typename Record>
void list(const Storage& storage, const std::function<void(std::vector<Record>)>& completion) {
  if (!completion) return;
  const auto toRecord = [](const Dictionary& row) {
    return std::optional(KWBeanUtils::objectForClass<Record>(row));
  };
  completion(storage.fetchObjectsWithBlock(toRecord, "SELECT * FROM " + Database::quoted(Storage::kTable)));
}

}  // namespace

void KWImageStorage::saveImageModel(const KWImageModel& model, const Completion& comletion) const {
  saveObjects(std::vector{model}, kTable, comletion);
}

void KWImageStorage::getImageModels(const std::function<void(std::vector<KWImageModel>)>& completion) const {
  list(*this, completion);
}

void KWVideoStorage::saveVideoModel(const KWVideoModel& model, const Completion& comletion) const {
  saveObjects(std::vector{model}, kTable, comletion);
}

void KWVideoStorage::getVideoModels(const std::function<void(std::vector<KWVideoModel>)>& completion) const {
  list(*this, completion);
}

}  // namespace talov7
