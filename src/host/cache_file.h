#pragma once

#include <cstddef>
#include <string>

namespace nuvela::host {

// Puts `size` bytes in the file at `path` in one step: written whole under a
// name of its own (the parent folders made, the file the owner's only), then
// put in the file's place, so that a run reading the file meanwhile keeps the
// one it opened and, of two runs saving at once, the last one's file stays,
// whole. False, with nothing left behind, when a step fails.
bool replaceCacheFile(const std::string &path, const void *bytes, std::size_t size);

} // namespace nuvela::host
