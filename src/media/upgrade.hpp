#pragma once

#include "talov7/platform/files.hpp"

namespace talov7 {

/// Adds to the database the tables, columns and indexes of the template that it lacks, and gives it the
/// template's version, in one transaction. Nothing else is removed or rewritten. False leaves the file as
/// it was: it is damaged, the template is missing, or its rows break one of the template's indexes.
bool upgradeDatabase(const Path& path, const Path& templatePath);

}  // namespace talov7
