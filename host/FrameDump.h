#pragma once
// Frame dumps: every presented frame written to a folder as a numbered PNG ("frame000001.png", ...),
// so a headless run can be looked at afterwards.
#include <string>

#include "host/Picture.h"

namespace kelvra::host {

// Writes `frame` as an 8-bit RGB PNG, through a temporary file renamed into place so that a reader
// never sees half a file. Returns false when the file cannot be written.
bool writePng(const std::string& path, const Frame& frame);

// The dump file of frame `number` in `folder`.
std::string frameDumpPath(const std::string& folder, uint64_t number);

// Makes `folder` and its missing parents (mode 0700). True when it exists afterwards.
bool makeFolders(const std::string& folder);

} // namespace kelvra::host
