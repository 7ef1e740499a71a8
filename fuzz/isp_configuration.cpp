/*
 * Edits one of the bundle's two JSON files as a cJSON tree, and finds out which keys the ISP
 * reads. The edits go by path and come out again as text. For the keys, the linker routes
 * cJSON_GetObjectItem to the wrapper, which hands the call on unless `survey` is set; then the
 * survey notes the path and answers with an empty object where the file has nothing. The searches
 * behind the edits use the case-sensitive call, which is not wrapped, so they are not noted.
 */
#include "isp_configuration.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "harness.hpp"
#include "talov7/platform/bundle.hpp"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's name
extern "C" cJSON* __real_cJSON_GetObjectItem(const cJSON* object, const char* name);

namespace talov7::fuzz {
namespace {

/// Notes the ISP's look-ups, so that no list of keys has to be kept up by hand.
struct Survey {
  cJSON* lookUp(cJSON* object, const char* name) {
    cJSON* item = __real_cJSON_GetObjectItem(object, name);
    // Should it be a section, the ISP goes on to ask for its keys.
    if (item == nullptr) item = cJSON_AddObjectToObject(object, name);
    const bool isRoot = object->string == nullptr;
    if (!isRoot) sections.insert(paths[object]);
    // An object was itself looked up before its keys, so its path is known: agc_v3 asked of agc
    // becomes agc/agc_v3, and agc then counts as a section.
    const Path path = paths[item] = isRoot ? Path(name) : paths[object] / name;
    keys.insert(path);
    for (int i = 0; cJSON_IsArray(item) && i < cJSON_GetArraySize(item); ++i)
      keys.insert(path / std::to_string(i));
    return item;
  }

  std::map<const cJSON*, Path> paths;
  std::set<Path> keys;
  std::set<Path> sections;
};

Survey* survey = nullptr;

cJSON* childOf(const cJSON* node, const Path& name) {
  if (cJSON_IsArray(node)) return cJSON_GetArrayItem(node, std::atoi(name.c_str()));
  return cJSON_GetObjectItemCaseSensitive(node, name.c_str());
}

cJSON* find(cJSON* node, const Path& path) {
  for (const Path& name : path) node = childOf(node, name);
  return node;
}

cJSON* findOrMake(cJSON* node, const Path& path) {
  for (const Path& name : path) {
    cJSON* child = childOf(node, name);
    // Only an object gets a new child. Below a number, or past the end of an array, the result is
    // null, and set then changes nothing.
    node = child == nullptr && cJSON_IsObject(node) ? cJSON_AddObjectToObject(node, name.c_str()) : child;
  }
  return node;
}

std::string shippedText(bool gainHigh) {
  const Path file = bundle::path().value() / "json" / (gainHigh ? "isp_H.json" : "isp_L.json");
  return std::string(files::read(file).value().text());
}

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's name
extern "C" cJSON* __wrap_cJSON_GetObjectItem(cJSON* object, const char* name) {
  return survey != nullptr ? survey->lookUp(object, name) : __real_cJSON_GetObjectItem(object, name);
}

Configuration::Configuration(bool gainHigh)
    : tree_(cJSON_Parse(shippedText(gainHigh).c_str()), cJSON_Delete) {}

std::vector<std::string> Configuration::keysAskedFor(const std::function<void()>& work) {
  Survey seen;
  // `work` must be done with its look-ups when it returns, since this points to a local.
  survey = &seen;
  work();
  survey = nullptr;
  std::vector<std::string> keys;
  std::set_difference(seen.keys.begin(), seen.keys.end(), seen.sections.begin(), seen.sections.end(),
                      std::back_inserter(keys));
  require(!keys.empty(), "the ISP's look-ups are seen");
  return keys;
}

bool Configuration::has(const std::string& key) const {
  return find(tree_.get(), key) != nullptr;
}

void Configuration::set(const std::string& key, const std::string& text) {
  const Path path(key);
  cJSON* const old = path.has_filename() ? findOrMake(tree_.get(), path) : nullptr;
  if (old == nullptr) return;
  cJSON* const value = cJSON_CreateRaw(text.c_str());
  // Replacing by pointer does not carry the name over, so the new item takes it first; otherwise
  // the text would lose its key. The replacement frees the old item.
  std::swap(value->string, old->string);
  cJSON_ReplaceItemViaPointer(find(tree_.get(), path.parent_path()), old, value);
}

void Configuration::remove(const std::string& key) {
  const Path path(key);
  cJSON* const old = path.has_filename() ? find(tree_.get(), path) : nullptr;
  if (old != nullptr) cJSON_Delete(cJSON_DetachItemViaPointer(find(tree_.get(), path.parent_path()), old));
}

std::string Configuration::text() const {
  const std::unique_ptr<char, decltype(&cJSON_free)> printed(cJSON_PrintUnformatted(tree_.get()), cJSON_free);
  return printed.get();
}

}  // namespace talov7::fuzz
