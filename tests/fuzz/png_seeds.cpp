// Writes a small seed corpus for fuzz_png into the folder named on the command line: the data builder's
// RGBA PNG, and PNGs written with libpng in every colour type at several depths, interlaced, with tRNS
// (palette alpha and a key colour); near-valid ones cut short or with a damaged IDAT.
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/PngSheet.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Plan {
    int width, height, colourType, bitDepth;
    bool interlaced = false;
    bool paletteAlpha = false;
    bool keyColour = false;
};

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void flushNothing(png_structp) {}

// Samples are a simple ramp; a PNG the fuzzer starts from need not look like anything.
Bytes write(const Plan& plan) {
    const int channels = plan.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : plan.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : plan.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1;
    const size_t rowBytes = (size_t(plan.width) * channels * plan.bitDepth + 7) / 8;
    Bytes samples(rowBytes * size_t(plan.height));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 37);
    std::vector<png_bytep> rows;
    for (int y = 0; y < plan.height; ++y)
        rows.push_back(samples.data() + size_t(y) * rowBytes);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(plan.width), png_uint_32(plan.height), plan.bitDepth, plan.colourType,
                 plan.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}};
    png_byte alpha[4] = {0, 128, 255, 0};
    if (plan.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
    if (plan.paletteAlpha) png_set_tRNS(png, info, alpha, 4, nullptr);
    png_color_16 key{0, 37, 74, 111, 5}; // grey 5 fits every depth from 4 bits
    if (plan.keyColour) png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The target's input: the control byte, then the PNG.
Bytes input(uint8_t control, const Bytes& png) {
    return kelvra::fuzz::withControl(control, png);
}

kelvra::fuzz::Seeds makeSeeds() {
    kelvra::tools::SheetImage sheet;
    sheet.width = 5;
    sheet.height = 3;
    for (int i = 0; i < 15; ++i)
        sheet.argb.push_back(i % 4 == 0 ? 0u : 0xFF000000u | uint32_t(i * 0x112233));

    kelvra::fuzz::Seeds seeds = {{"builder", input(0x11, kelvra::tools::encodePng(sheet))}};
    const struct {
        const char* name;
        Plan plan;
    } plans[] = {
        {"rgb8", {6, 4, PNG_COLOR_TYPE_RGB, 8}},
        {"rgb16", {3, 3, PNG_COLOR_TYPE_RGB, 16}},
        {"rgba8", {4, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8}},
        {"grey1", {9, 2, PNG_COLOR_TYPE_GRAY, 1}},
        {"grey4-key", {5, 2, PNG_COLOR_TYPE_GRAY, 4, false, false, true}},
        {"greyalpha", {3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
        {"palette2-alpha", {7, 3, PNG_COLOR_TYPE_PALETTE, 2, false, true}},
        {"rgb-key", {4, 4, PNG_COLOR_TYPE_RGB, 8, false, false, true}},
        {"interlaced", {9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}},
    };
    uint8_t control = 0;
    for (const auto& p : plans) {
        const Bytes png = write(p.plan);
        seeds.push_back({p.name, input(control++ * 29, png)});
        if (std::string(p.name) == "rgb8") {
            seeds.push_back({"cut", input(1, Bytes(png.begin(), png.begin() + png.size() / 2))});
            Bytes damaged = png;
            damaged[damaged.size() - 20] ^= 0x5A;
            seeds.push_back({"damaged", input(2, damaged)});
        }
    }
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
