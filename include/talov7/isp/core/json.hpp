#pragma once

#include <cstdio>

struct cJSON;

#pragma GCC visibility push(default)
namespace talov7::isp {

/// Parses a configuration file of 1 to 8191 bytes; null for any other length, for bad JSON and without a
/// stream. The caller deletes the tree with `cJSON_Delete` and closes the stream.
cJSON* JSON_read(std::FILE* stream);

/// Writes the tree as formatted text; 0, or -1 when it cannot be rendered or written.
int JSON_write(std::FILE* stream, const cJSON* tree);

}  // namespace talov7::isp
#pragma GCC visibility pop
