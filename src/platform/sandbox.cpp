/*
 * Resolves the application's folders below one root and makes sure that each exists when asked
 * for. A root set by the caller wins; otherwise it is the bundle identifier's folder in the user's
 * data folder, such as "/home/u/.local/share/<identifier>".
 */
#include "talov7/platform/sandbox.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/guarded.hpp"
#include "platform/immortal.hpp"
#include "talov7/platform/app.hpp"

namespace talov7::sandbox {
namespace {

Guarded<Path>& chosenRoot() {
  static Immortal<Guarded<Path>> root;
  return *root;
}

Path variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

Path homeFolder() {
  if (Path home = variable("HOME"); !home.empty()) return home;
  passwd entry{};
  passwd* found = nullptr;
  char texts[4096];
  getpwuid_r(getuid(), &entry, texts, sizeof texts, &found);
  // Without `HOME` and without an entry in the user database, the working directory stands in.
  return found != nullptr ? found->pw_dir : ".";
}

Path dataHome() {
  // The XDG rules call a relative path invalid.
  const Path folder = variable("XDG_DATA_HOME");
  return folder.is_absolute() ? folder : homeFolder() / ".local/share";
}

Path provided(const char* name) {
  Path folder = root() / name;
  files::ensureDirectory(folder);
  return folder;
}

}  // namespace

void setRoot(const Path& root) {
  std::error_code ignored;
  // Made absolute now, so that a later change of working directory does not move the root. An
  // empty path stays empty, which brings the default back.
  chosenRoot().set(root.empty() ? root : std::filesystem::absolute(root, ignored));
}

Path root() {
  Path chosen = chosenRoot().get();
  return chosen.empty() ? dataHome() / app::info().bundleIdentifier : chosen;
}

Path documents() {
  return provided("Documents");
}

Path caches() {
  return provided("Library/Caches");
}

Path preferences() {
  return provided("Library/Preferences");
}

}  // namespace talov7::sandbox
