/*
 * Builds WAVE files in memory, has outside encoders turn them into OGG or MP3, and decodes OGG
 * data with Tremor for comparison. Both encoders share one runner, which passes data through files
 * in a temporary folder and reports failure as an empty optional. The Tremor decode needs no file:
 * three callbacks let the library read, seek and tell within a byte vector.
 */
#include "tools/lib/SoundFiles.h"

#include <spawn.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace kelvra::tools {

namespace {

// Stores the low `width` bytes of v, least significant first; the caller makes sure they fit in b.
// For example, 22050 (0x5622) with width 4 becomes 22 56 00 00.
void putLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Borrows the vector, which must outlive the decoder. pos never exceeds the vector's size, so the
// subtraction in readMemory cannot wrap.
struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// Works like fread and hands out whole items only: with 10 bytes left and items of 4, it copies 8
// bytes and returns 2.
size_t readMemory(void* ptr, size_t size, size_t n, void* s) {
    auto* src = static_cast<MemorySource*>(s);
    if (size == 0) return 0;
    const size_t items = std::min(n, (src->bytes->size() - src->pos) / size);
    std::memcpy(ptr, src->bytes->data() + src->pos, items * size);
    src->pos += items * size;
    return items;
}

int seekMemory(void* s, ogg_int64_t offset, int whence) {
    auto* src = static_cast<MemorySource*>(s);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(src->pos)
                                                  : static_cast<ogg_int64_t>(src->bytes->size());
    // The position just past the last byte is allowed, so a seek to the end followed by a tell
    // gives the length. A refused seek leaves pos as it was.
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(src->bytes->size())) return -1;
    src->pos = static_cast<size_t>(base + offset);
    return 0;
}

long tellMemory(void* s) {
    return static_cast<long>(static_cast<MemorySource*>(s)->pos);
}

} // namespace

std::vector<uint8_t> wavFile(const WavFormat& format, const std::vector<uint8_t>& pcm,
                             std::optional<uint32_t> dataSize) {
    std::vector<uint8_t> b(44);
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36 header bytes plus the PCM.
    putLe(b, 4, static_cast<uint32_t>(36 + pcm.size()), 4);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    putLe(b, 16, 16, 4);
    putLe(b, 20, 1, 2);
    putLe(b, 22, format.channels, 2);
    putLe(b, 24, format.rate, 4);
    // Bytes per sample frame: 16-bit stereo gives 4, so at 22050 Hz the byte rate is 88200.
    const auto blockAlign = static_cast<uint32_t>(format.channels * format.bits / 8);
    putLe(b, 28, format.rate * blockAlign, 4);
    putLe(b, 32, blockAlign, 2);
    putLe(b, 34, format.bits, 2);
    std::memcpy(&b[36], "data", 4);
    // An override changes this field only; the RIFF size above still follows the real PCM.
    putLe(b, 40, dataSize.value_or(static_cast<uint32_t>(pcm.size())), 4);
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

namespace {

// Runs an encoder on the WAVE file (without a shell, in a scratch folder); the arguments "IN" and "OUT"
// become the input and output paths. Its output, or nothing when it cannot be run, fails or writes nothing.
std::optional<std::vector<uint8_t>> runEncoder(std::vector<std::string> args, const std::vector<uint8_t>& wav,
                                               const char* outName) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so the string holds the new folder's name
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "kelvra-encode-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const fs::path dir = pattern;
    const std::string in = (dir / "in.wav").string();
    const std::string out = (dir / outName).string();
    // The temporary stream closes at the end of this statement, so the data is flushed before the
    // encoder starts.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    for (std::string& a : args)
        if (a == "IN")
            a = in;
        else if (a == "OUT")
            a = out;
    // These pointers borrow the strings in args, so they are taken only after the placeholders are
    // replaced; a later assignment could move a string's buffer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::optional<std::vector<uint8_t>> result;
    pid_t pid = 0;
    // The encoder is looked up on PATH. A program that cannot be executed may show up only as a
    // failed exit of the child, so the exit status is checked as well.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::ifstream file(out, std::ios::binary);
            result =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // An output file that was never written also reads as an empty vector, so this test covers it.
    if (result && result->empty()) result.reset();
    return result;
}

} // namespace

std::optional<std::vector<uint8_t>> encodeOgg(const std::vector<uint8_t>& wav) {
    // A fixed serial number keeps the output the same from run to run.
    return runEncoder({"oggenc", "-Q", "--serial", "1", "-o", "OUT", "IN"}, wav, "out.ogg");
}

std::optional<std::vector<uint8_t>> encodeMp3(const std::vector<uint8_t>& wav) {
    return runEncoder({"lame", "--quiet", "--noreplaygain", "-b", "64", "IN", "OUT"}, wav, "out.mp3");
}

OggReference referenceDecodeOgg(const std::vector<uint8_t>& ogg) {
    MemorySource source{&ogg, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = readMemory;
    callbacks.seek_func = seekMemory;
    callbacks.tell_func = tellMemory;
    OggReference out;
    OggVorbis_File vf;
    // When the data cannot be opened, the caller gets the zero defaults and no PCM.
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return out;
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    out.frames = ov_pcm_total(&vf, -1);
    char chunk[4096];
    int section = 0;
    long got = 0;
    while ((got = ov_read(&vf, chunk, sizeof chunk, &section)) > 0)
        out.pcm.insert(out.pcm.end(), chunk, chunk + got);
    ov_clear(&vf);
    return out;
}

} // namespace kelvra::tools
