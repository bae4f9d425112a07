/*
 * Writes finished frames as PNG files for a numbered series. A caller prepares the folder with
 * makeFolders, gets each file's path from frameDumpPath and passes it to writePng, which creates
 * no folders itself.
 */
#include "host/FrameDump.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace kelvra::host {

bool writePng(const std::string& path, const Frame& frame) {
    // The loop below reads width * height pixels, so a shorter buffer is refused first.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(frame.width) * frame.height; i < n; ++i) {
        uint32_t pixel = frame.pixels[i];
        // Red is in bits 16 to 23: 0x00102030 gives the bytes 0x10, 0x20, 0x30. The top byte is
        // dropped.
        rgb[3 * i] = static_cast<uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixel);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST; // dumps are written on the presenting thread: speed over size
    // Kept in the same folder, so the rename stays within one file system.
    std::string temporary = path + ".part";
    bool written =
        png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), frame.width * 3, nullptr) != 0;
    png_image_free(&image);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string frameDumpPath(const std::string& folder, uint64_t number) {
    char name[48];
    // Frame 7 gives "frame000007.png". Numbers above 999999 just get longer, and the 20 digits of
    // the largest still fit.
    snprintf(name, sizeof name, "frame%06" PRIu64 ".png", number);
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool makeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // The search starts at 1 to pass over a leading '/'. "/a/b" creates "/a", then the whole path
    // once no slash is left.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace kelvra::host
