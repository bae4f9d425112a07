#pragma once
// Replacing a file so that a crash or power cut at any point leaves either the old file or the
// complete new one, never a torn mix.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace kelvra::tools {

class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the bytes to a temporary file in the target's folder, flushes it to disk, renames it over
// the target and flushes the folder. The folder must exist. The new file gets mode 0644. Throws
// FileWriteError with the reason; the temporary file is removed on failure.
void writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

} // namespace kelvra::tools
