/*
 * Builds sprites and writes them in the game's binary layout. A JSON description is parsed into a
 * SpriteSource, its image modules are cut from a sheet, reduced to palette indices and packed, and
 * encodeSprite writes the result; buildSpriteFont reaches the same structure from rendered glyphs
 * instead. The flags tie the steps together: they choose field widths and optional sections, so
 * fitSpriteFlags has to run once the pixels are packed and before encoding. Extra palettes are
 * added after the first one is built, since they are copies of it with colours replaced. Values
 * that do not fit throw SpriteError.
 */
#include "tools/lib/SpriteWriter.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace kelvra::tools {

namespace {

using Bytes = std::vector<uint8_t>;

void fail(const std::string& what) {
    throw SpriteError("sprite: " + what);
}

void check(bool ok, const std::string& what) {
    if (!ok) fail(what);
}

// Checks the range before the cast, which would otherwise wrap silently and write 256 as 0.
void u8(Bytes& out, int v, const char* what) {
    check(v >= 0 && v <= 255, std::string(what) + " " + std::to_string(v) + " does not fit a byte");
    out.push_back(uint8_t(v));
}
void s8(Bytes& out, int v, const char* what) {
    check(v >= -128 && v <= 127, std::string(what) + " " + std::to_string(v) + " does not fit a signed byte");
    out.push_back(uint8_t(v));
}
// Writes the low byte first. `isSigned` changes the accepted range and not the bytes: -2 becomes
// FE FF, the same as 65534 would unsigned.
void le16(Bytes& out, int v, const char* what, bool isSigned) {
    const bool fits = isSigned ? v >= -32768 && v <= 32767 : v >= 0 && v <= 65535;
    check(fits, std::string(what) + " " + std::to_string(v) + " does not fit 16 bits");
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Low byte first, so 0x00000410 becomes 10 04 00 00.
void le32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Counts are limited to the positive half of a signed 16-bit field; the check comes before the
// narrowing to int.
void count16(Bytes& out, size_t n, const char* what) {
    check(n <= 32767, std::string("too many ") + what);
    le16(out, int(n), what, true);
}

// The bytes do not follow the kind numbers by a formula, so they are looked up: kind 3 gives 0xFC
// but kind 5 gives 0xFD.
int kindByte(int kind) {
    static constexpr int bytes[8] = {0x00, 0xFF, 0xFE, 0xFC, 0xFB, 0xFD, 0xFA, 0xF9};
    check(kind >= 0 && kind < 8, "unknown module kind " + std::to_string(kind));
    return bytes[kind];
}

// The fewest bits that can hold the indices 0 to colours - 1: 5 colours need 3 bits, 256 need 8,
// and a single colour needs 0.
int indexWidth(int colours) {
    int b = 0;
    while ((1 << b) < colours)
        ++b;
    return b;
}

// Has to accept the same ranges as u8 and s8. If it were looser, fitSpriteFlags would leave a
// field at one byte and encodeSprite would then throw.
bool fitsByte(int v, bool isSigned) {
    return isSigned ? v >= -128 && v <= 127 : v >= 0 && v <= 255;
}

} // namespace

// Keeps the top five bits of each colour channel and reduces alpha to one bit, set for any alpha
// above zero. 0xFFA0C8FF has red 20, green 25 and blue 31, which gives 0xD33F.
uint16_t colour5515(uint32_t argb) {
    const uint32_t r = (argb >> 19) & 0x1F, g = (argb >> 11) & 0x1F, b = (argb >> 3) & 0x1F;
    return uint16_t(((argb >> 24) ? 0x8000 : 0) | (r << 10) | (g << 5) | b);
}

// Widens fields where a value needs it. Bits are added to the flags the sprite already has and
// none is cleared, so a description can ask for wide fields itself. The pixels must be packed
// already, because their length decides 0x80.
uint32_t fitSpriteFlags(const SpriteSource& s) {
    uint32_t flags = s.flags;
    for (const auto& m : s.modules) {
        if (m.width > 255 || m.height > 255) flags |= 0x10;
        if (m.pixels.size() > 32767) flags |= 0x80;
    }
    // One bit covers frame-module offsets, table rectangles and frame rectangles alike, so a
    // single large value widens them all.
    auto frameValue = [&](int v, bool isSigned) {
        if (!fitsByte(v, isSigned)) flags |= 0x400;
    };
    for (const auto& fm : s.fmodules) {
        frameValue(fm.x, true);
        frameValue(fm.y, true);
    }
    // The first two values are a position and signed, the last two a size and unsigned: 200 fits a
    // byte as a width but not as an x.
    for (const auto& r : s.rectTable)
        for (int i = 0; i < 4; ++i)
            frameValue(r[i], i < 2);
    // With 0x1000 set encodeSprite leaves out the frame rectangles, so they must not widen
    // anything.
    if (!(flags & 0x1000))
        for (const auto& f : s.frames)
            for (int i = 0; i < 4; ++i)
                frameValue(f.rect[i], i < 2);
    for (const auto& af : s.aframes)
        if (!fitsByte(af.x, true) || !fitsByte(af.y, true)) flags |= 0x40000;
    return flags;
}

// Writes the sections in a fixed order, each led by its count where it has one. It takes the flags
// as given and widens nothing, so a value too large for its field throws; callers run
// fitSpriteFlags first.
std::vector<uint8_t> encodeSprite(const SpriteSource& s) {
    const uint32_t flags = s.flags;
    const bool size16 = flags & 0x10, position = flags & 0x20, frame16 = flags & 0x400,
               table = flags & 0x8000, aframe16 = flags & 0x40000, length32 = flags & 0x80;
    Bytes out{0, 0};
    le32(out, flags);

    count16(out, s.modules.size(), "modules");
    for (const auto& m : s.modules) {
        out.push_back(uint8_t(kindByte(m.kind)));
        if (m.kind == 0 && position) {
            le16(out, m.x, "module x", true);
            le16(out, m.y, "module y", true);
        }
        // Image modules and kind 5 carry no colour.
        if (m.kind != 0 && m.kind != 5) le32(out, m.colour);
        // These two kinds have no width and height fields; their four parameters are written by
        // the loop at the end.
        if (m.kind == 6 || m.kind == 7) {
            check(m.params.size() == 4, "a triangle needs four points");
        } else {
            if (size16) {
                le16(out, m.width, "module width", false);
                le16(out, m.height, "module height", false);
            } else {
                u8(out, m.width, "module width");
                u8(out, m.height, "module height");
            }
            if (m.kind == 3 || m.kind == 4) check(m.params.size() == 2, "an arc needs start and arc angles");
        }
        // The same limit as kStripPixels, so larger image modules must have been cut by
        // buildFromSheet. The product is taken in 64 bits because two 16-bit sizes can overflow an
        // int.
        if (m.kind == 0) check(int64_t{m.width} * m.height <= 8192, "an image module above 8192 pixels");
        for (int v : m.params)
            le16(out, v, "module parameter", true);
    }

    // Chooses the width by flag 0x400 and the signedness by field, matching the tests in
    // fitSpriteFlags.
    auto frameValue = [&](int v, bool isSigned, const char* what) {
        if (frame16)
            le16(out, v, what, isSigned);
        else if (isSigned)
            s8(out, v, what);
        else
            u8(out, v, what);
    };
    count16(out, s.fmodules.size(), "frame modules");
    for (const auto& fm : s.fmodules) {
        // The index has ten bits: the low eight go in the first byte and the high two in bits 6
        // and 7 of the last, above the six flag bits. Index 700 is 0x2BC, so the first byte is
        // 0xBC and the last is 0x80 plus the flags.
        check(fm.index >= 0 && fm.index < 1024, "frame-module index " + std::to_string(fm.index));
        check(fm.flags >= 0 && fm.flags < 0x40, "frame-module flags " + std::to_string(fm.flags));
        out.push_back(uint8_t(fm.index));
        frameValue(fm.x, true, "frame-module x");
        frameValue(fm.y, true, "frame-module y");
        out.push_back(uint8_t(fm.flags | ((fm.index >> 8) << 6)));
    }

    if (table) {
        count16(out, s.rectTable.size(), "rectangles");
        for (const auto& r : s.rectTable)
            for (int i = 0; i < 4; ++i)
                frameValue(r[i], i < 2, "rectangle value");
    }
    count16(out, s.frames.size(), "frames");
    for (const auto& f : s.frames) {
        u8(out, f.count, "frame-module count");
        le16(out, f.first, "first frame module", true);
        // A frame stores just how many rectangles it has. The table therefore has to list them in
        // frame order, as parseSpriteDescription does.
        if (table) {
            check(f.rectCount >= 0 && f.rectCount <= 127, "rectangle count " + std::to_string(f.rectCount));
            out.push_back(uint8_t(f.rectCount));
        }
    }
    // The rectangles follow after the whole frame list and are not mixed into it.
    if (!(flags & 0x1000))
        for (const auto& f : s.frames)
            for (int i = 0; i < 4; ++i)
                frameValue(f.rect[i], i < 2, "frame rectangle value");

    count16(out, s.aframes.size(), "aframes");
    for (const auto& af : s.aframes) {
        // Split like the frame-module index, with ten bits for the frame, but four flag bits are
        // accepted here.
        check(af.frame >= 0 && af.frame < 1024, "aframe frame " + std::to_string(af.frame));
        check(af.flags >= 0 && af.flags < 0x10, "aframe flags " + std::to_string(af.flags));
        out.push_back(uint8_t(af.frame));
        u8(out, af.time, "aframe duration");
        if (aframe16) {
            le16(out, af.x, "aframe x", true);
            le16(out, af.y, "aframe y", true);
        } else {
            s8(out, af.x, "aframe x");
            s8(out, af.y, "aframe y");
        }
        out.push_back(uint8_t(af.flags | ((af.frame >> 8) << 6)));
    }

    count16(out, s.anims.size(), "animations");
    for (const auto& a : s.anims) {
        u8(out, a.count, "aframe count");
        // A zero byte follows each aframe count, ahead of the 16-bit first index.
        out.push_back(0);
        le16(out, a.first, "first aframe", true);
    }

    if ((flags & kSpriteImageData) && !s.modules.empty()) {
        // Zero means the size was not set, so the first palette decides. With no palette at all
        // the check below throws.
        const int colours = s.coloursPerPalette ? s.coloursPerPalette
                                                : (s.palettes.empty() ? 0 : int(s.palettes.front().size()));
        check(colours >= 1 && colours <= 256, "colours per palette " + std::to_string(colours));
        check(s.palettes.size() <= 16, "more than 16 palettes");
        le16(out, s.paletteFormat, "palette format", false);
        out.push_back(uint8_t(s.palettes.size()));
        // 256 does not fit the byte and is written as 0, which is free because a palette has at
        // least one colour.
        out.push_back(uint8_t(colours == 256 ? 0 : colours));
        for (const auto& p : s.palettes) {
            // The pixel indices are shared by all palettes, so each must have the same number of
            // colours.
            check(int(p.size()) == colours, "a palette of another size");
            for (uint16_t c : p)
                le16(out, c, "colour", false);
        }
        le16(out, s.pixelFormat, "pixel format", false);
        // Modules without an image get a length as well, which is 0 when their pixels are empty,
        // so lengths stay in step with the module list.
        for (const auto& m : s.modules) {
            if (length32) {
                check(m.pixels.size() <= size_t(std::numeric_limits<int32_t>::max()), "pixel data too long");
                le32(out, uint32_t(m.pixels.size()));
            } else {
                // Lengths above 32767 throw here unless 0x80 was set, which fitSpriteFlags does at
                // the same limit.
                le16(out, int(m.pixels.size()), "pixel length", true);
            }
            out.insert(out.end(), m.pixels.begin(), m.pixels.end());
        }
    }
    return out;
}

std::vector<uint8_t> packPixels(int format, const std::vector<uint8_t>& indices, int colours,
                                const std::vector<uint8_t>* alphas) {
    // Rows are not separated: `indices` is one flat sequence, and runs and packed bytes continue
    // across row ends. An index the format cannot hold throws, and choosePixelFormat relies on
    // that to rule formats out.
    Bytes out;
    const size_t n = indices.size();
    // Puts the first pixel in the highest bits and fills a short last byte with zeros. With 4
    // bits, 3 and 10 become 0x3A; with 1 bit, 1 0 1 becomes 0xA0.
    auto packed = [&](int bits) {
        const int perByte = 8 / bits;
        for (size_t i = 0; i < n; i += size_t(perByte)) {
            int b = 0;
            for (int j = 0; j < perByte; ++j) {
                const int v = i + size_t(j) < n ? indices[i + size_t(j)] : 0;
                check(v < (1 << bits),
                      "index " + std::to_string(v) + " needs more than " + std::to_string(bits) + " bits");
                b |= v << ((perByte - 1 - j) * bits);
            }
            out.push_back(uint8_t(b));
        }
    };
    // Runs of equal indices: (start, length).
    auto runs = [&](size_t maxRun) {
        std::vector<std::pair<size_t, size_t>> r;
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            // A run longer than `maxRun` is split: 300 equal indices with a limit of 127 give 127,
            // 127 and 46.
            while (j < n && indices[j] == indices[i] && j - i < maxRun)
                ++j;
            r.push_back({i, j - i});
            i = j;
        }
        return r;
    };
    // 0x56F2 and 0xA256's colour pass: runs of two or more as (length, index), others as literals.
    auto literalsAndRuns = [&] {
        // Lengths stay at 127 or less because bytes from 129 up announce literals. The indices 5 5
        // 5 7 8 become 03 05 82 07 08.
        const auto r = runs(127);
        std::vector<uint8_t> literal;
        auto flush = [&] {
            // A literal block also holds at most 127 indices, so a longer stretch is written as
            // several blocks.
            for (size_t i = 0; i < literal.size(); i += 127) {
                const size_t k = std::min<size_t>(127, literal.size() - i);
                out.push_back(uint8_t(128 + k));
                out.insert(out.end(), literal.begin() + long(i), literal.begin() + long(i + k));
            }
            literal.clear();
        };
        for (auto [start, length] : r) {
            if (length >= 2) {
                // The waiting literals come before this run in the image, so they must be written
                // first.
                flush();
                out.push_back(uint8_t(length));
                out.push_back(indices[start]);
            } else {
                literal.push_back(indices[start]);
            }
        }
        // Writes literals left after the last run; without it the end of the image would be lost.
        flush();
    };
    switch (format) {
    case 0x1600:
        packed(4);
        break;
    case 0x0400:
        packed(2);
        break;
    case 0x0200:
        packed(1);
        break;
    case 0x64F0: {
        // Each byte holds the index in its low `width` bits and the length minus one above them.
        // Five colours take 3 bits, leaving runs of up to 32: ten pixels of index 4 become (9 <<
        // 3) | 4 = 0x4C.
        const int width = indexWidth(colours);
        // From 129 colours up the index takes all eight bits and no room is left for a length.
        check(width < 8, "0x64F0 needs fewer than 256 colours");
        const size_t maxRun = size_t(1) << (8 - width);
        for (auto [start, length] : runs(maxRun)) {
            check(indices[start] < colours, "index outside the palette");
            out.push_back(uint8_t(((length - 1) << width) | indices[start]));
        }
        break;
    }
    case 0x27F1:
        for (auto [start, length] : runs(127)) {
            // A lone index up to 127 is its own byte. Higher ones would read as a run marker, so
            // they are written as a run of one: 200 becomes 81 C8, while three pixels of index 5
            // become 83 05.
            if (length == 1 && indices[start] <= 127) {
                out.push_back(indices[start]);
            } else {
                out.push_back(uint8_t(128 + length));
                out.push_back(indices[start]);
            }
        }
        break;
    case 0x56F2:
        literalsAndRuns();
        break;
    case 0xA256: {
        check(alphas && alphas->size() == n, "0xA256 needs one alpha per pixel");
        literalsAndRuns();
        // The alphas follow the colours as a second pass. 254 starts a run, written as 254,
        // length, value: four pixels of 255 become FE 04 FF.
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && (*alphas)[j] == (*alphas)[i] && j - i < 255)
                ++j;
            // Below three pixels a run saves nothing. An alpha of 254 has to be a run even when
            // alone, as FE 01 FE, or it would be taken for the start of one.
            if (j - i >= 3 || (*alphas)[i] == 254) {
                out.push_back(254);
                out.push_back(uint8_t(j - i));
                out.push_back((*alphas)[i]);
            } else {
                for (size_t k = i; k < j; ++k)
                    out.push_back((*alphas)[k]);
            }
            i = j;
        }
        break;
    }
    default:
        fail("unknown pixel format " + std::to_string(format));
    }
    return out;
}

// Packs all modules in each candidate format and keeps the one with the smallest total, because a
// sprite has a single pixel format. On a tie the earlier candidate wins, so with no modules the
// result is 0x27F1.
int choosePixelFormat(const std::vector<std::vector<uint8_t>>& modules, int colours, bool needsAlpha) {
    // 0xA256 is the one format packPixels can write alphas in, so there is nothing to compare.
    if (needsAlpha) return 0xA256;
    std::vector<int> formats{0x27F1, 0x56F2};
    if (colours <= 2) formats.push_back(0x0200);
    if (colours <= 4) formats.push_back(0x0400);
    if (colours <= 16) formats.push_back(0x1600);
    if (colours < 256) formats.push_back(0x64F0);
    int best = 0;
    size_t bestSize = std::numeric_limits<size_t>::max();
    for (int format : formats) {
        size_t size = 0;
        try {
            for (const auto& m : modules)
                size += packPixels(format, m, colours).size();
        } catch (const SpriteError&) {
            // A format that cannot hold the indices is passed over, for example 0x64F0 with 200
            // colours.
            continue;
        }
        if (size < bestSize) {
            best = format;
            bestSize = size;
        }
    }
    check(best != 0, "no pixel format holds these indices");
    return best;
}

} // namespace kelvra::tools

namespace kelvra::tools {

namespace {

// Equals the limit encodeSprite puts on an image module.
constexpr int kStripPixels = 8192;

// Where a piece (sx, sy, sw, sh) of a w x h module lands once the module is drawn with its own flags:
// flips first, then the quarter turn clockwise.
std::pair<int, int> piecePlace(int flags, int w, int h, int sx, int sy, int sw, int sh) {
    // Take a 100 x 100 module whose first piece is rows 0 to 80. Flipped vertically, that piece
    // starts at y = 100 - 0 - 81 = 19; with the quarter turn alone its corner is (19, 0), since
    // the top edge ends up on the right.
    if (flags & 1) sx = w - sx - sw;
    if (flags & 2) sy = h - sy - sh;
    if (flags & 4) return {h - sy - sh, sx};
    return {sx, sy};
}

} // namespace

namespace {

// buildSpriteFromSheet with the palette started from `palette`: the sheet's colours not in it follow.
SpriteSource buildFromSheet(const SheetImage& sheet, SpriteSource d, std::vector<uint16_t> palette) {
    // The pixel loop below computes offsets from width and height, so the array must really have
    // that size.
    check(sheet.width >= 0 && sheet.height >= 0 &&
              sheet.argb.size() == size_t(sheet.width) * size_t(sheet.height),
          "sheet size does not match its pixels");
    // Cut the image modules into strips; pieces[m] lists (new module, first row, rows).
    struct Piece {
        int module, row, rows;
    };
    std::vector<std::vector<Piece>> pieces(d.modules.size());
    std::vector<SpriteModule> modules;
    for (size_t m = 0; m < d.modules.size(); ++m) {
        const SpriteModule& src = d.modules[m];
        // A module that needs no cutting still gets one piece, which lets the frame-module loop
        // treat both cases alike.
        if (src.kind != 0 || int64_t{src.width} * src.height <= kStripPixels) {
            pieces[m].push_back({int(modules.size()), 0, src.height});
            modules.push_back(src);
            continue;
        }
        // A wider module would give zero rows per strip, and the loop below would not advance.
        check(src.width <= kStripPixels, "an image module wider than 8192 pixels");
        // Strips are made of whole rows: a 100 x 100 module allows 8192 / 100 = 81 rows, so it
        // becomes strips of 81 and 19 rows.
        const int rows = kStripPixels / src.width;
        for (int row = 0; row < src.height; row += rows) {
            SpriteModule strip = src;
            // The strip reads its own rows of the sheet; its place on the frame is worked out
            // separately from Piece::row.
            strip.y = src.y + row;
            strip.height = std::min(rows, src.height - row);
            pieces[m].push_back({int(modules.size()), row, strip.height});
            modules.push_back(strip);
        }
    }
    // Frame modules have ten bits for the index.
    check(modules.size() <= 1024, "more than 1024 modules after cutting");

    // Frame modules that place a cut module become one per strip, still consecutive per frame.
    std::vector<SpriteFModule> fmodules;
    // Maps an old frame-module index to its new one. The extra last entry marks the end, so a
    // frame reaching the end of the list can still find its new count.
    std::vector<int> newFirst(d.fmodules.size() + 1, 0);
    for (size_t k = 0; k < d.fmodules.size(); ++k) {
        newFirst[k] = int(fmodules.size());
        const SpriteFModule& fm = d.fmodules[k];
        // With 0x10 the index names a frame and not a module. Frames are not renumbered, so the
        // entry is copied as it is.
        if (fm.flags & 0x10) {
            fmodules.push_back(fm);
            continue;
        }
        check(fm.index >= 0 && size_t(fm.index) < d.modules.size(), "frame module names a missing module");
        const SpriteModule& src = d.modules[size_t(fm.index)];
        // Each strip keeps the flags of the original placement, so its offset must allow for the
        // flips and the turn, or the pieces would be put together in the wrong order.
        for (const Piece& p : pieces[size_t(fm.index)]) {
            auto [px, py] = piecePlace(fm.flags, src.width, src.height, 0, p.row, src.width, p.rows);
            fmodules.push_back({p.module, fm.x + px, fm.y + py, fm.flags});
        }
    }
    newFirst[d.fmodules.size()] = int(fmodules.size());
    for (SpriteFrame& f : d.frames) {
        if (f.count <= 0) continue;
        check(f.first >= 0 && size_t(f.first) + size_t(f.count) <= d.fmodules.size(),
              "frame names missing frame modules");
        const int first = newFirst[size_t(f.first)];
        // The old `first` and `count` are both needed here, so they are replaced afterwards. For a
        // frame with first 2 and count 2 whose first part was cut in two, the new starts are 2, 4
        // and 5, and the count becomes 5 - 2 = 3.
        f.count = newFirst[size_t(f.first + f.count)] - first;
        f.first = first;
        // The count is written as one byte.
        check(f.count <= 255, "a frame of more than 255 frame modules after cutting");
    }

    // One palette of the sheet's colours; transparent pixels share the colour key.
    std::vector<std::vector<uint8_t>> indices(modules.size()), alphas(modules.size());
    bool needsAlpha = false;
    // Colours get indices in the order they are first met, module by module and row by row.
    // Entries already in `palette` keep theirs, which lets a half-size sprite follow the full-size
    // order. Indices are stored as bytes, hence the limit of 256.
    auto indexOf = [&](uint16_t colour) {
        auto it = std::find(palette.begin(), palette.end(), colour);
        if (it != palette.end()) return int(it - palette.begin());
        check(palette.size() < 256, "more than 256 colours in the sheet");
        palette.push_back(colour);
        return int(palette.size() - 1);
    };
    for (size_t m = 0; m < modules.size(); ++m) {
        SpriteModule& mod = modules[m];
        if (mod.kind != 0) continue;
        check(mod.x >= 0 && mod.y >= 0 && mod.x + mod.width <= sheet.width &&
                  mod.y + mod.height <= sheet.height,
              "module rectangle outside the sheet");
        for (int y = 0; y < mod.height; ++y)
            for (int x = 0; x < mod.width; ++x) {
                const uint32_t argb = sheet.argb[size_t(mod.y + y) * size_t(sheet.width) + size_t(mod.x + x)];
                const uint32_t alpha = argb >> 24;
                // One partly transparent pixel puts the whole sprite in the format with alphas.
                needsAlpha |= alpha != 0 && alpha != 0xFF;
                // Visible colours have the top bit set and the colour key does not, so a visible
                // pixel of the same shade becomes 0xFC1F and stays apart from the key.
                const uint16_t colour = alpha ? uint16_t(colour5515(argb) | 0x8000) : uint16_t(0x7C1F);
                indices[m].push_back(uint8_t(indexOf(colour)));
                alphas[m].push_back(uint8_t(alpha));
            }
    }
    // encodeSprite needs at least one colour even when no module has pixels.
    if (palette.empty()) palette.push_back(0x7C1F);
    const int colours = int(palette.size());
    std::vector<std::vector<uint8_t>> imageIndices;
    // Modules of other kinds have no indices and take no part in choosing the format.
    for (size_t m = 0; m < modules.size(); ++m)
        if (modules[m].kind == 0) imageIndices.push_back(indices[m]);
    d.pixelFormat = choosePixelFormat(imageIndices, colours, needsAlpha);
    for (size_t m = 0; m < modules.size(); ++m)
        modules[m].pixels = modules[m].kind == 0 ? packPixels(d.pixelFormat, indices[m], colours, &alphas[m])
                                                 : std::vector<uint8_t>{};
    d.modules = std::move(modules);
    d.fmodules = std::move(fmodules);
    d.palettes = {palette};
    d.coloursPerPalette = colours;
    d.paletteFormat = 0x5515;
    d.flags |= kSpriteImageData;
    // Comes last because the packed lengths and the offsets of the strips can both require wider
    // fields.
    d.flags = fitSpriteFlags(d);
    return d;
}

} // namespace

// Starts from an empty palette, so the indices follow the sheet alone.
SpriteSource buildSpriteFromSheet(const SheetImage& sheet, SpriteSource d) {
    return buildFromSheet(sheet, std::move(d), {});
}

} // namespace kelvra::tools

namespace kelvra::tools {

// Lays a font out as a sprite: frame 0 holds the line metrics, frame 1 the unknown-character
// glyph, and the characters follow from frame 2 in the given order. Those two extra frames are why
// 1022 glyphs are the most that fit 1024 frames.
SpriteFont buildSpriteFont(const SpriteFontSource& font) {
    check(font.glyphs.size() <= 1022, "more than 1022 glyphs");
    SpriteSource s;
    SpriteModule marker;
    // Module 0 has no pixels. Placing it in a frame records a position, here for line metrics and
    // glyph advances.
    marker.kind = 5;
    s.modules = {marker};
    // The y offsets are taken from the baseline, negative above it: the ascent, the descent, and
    // the descent plus the line gap.
    s.fmodules = {
        {0, 0, -font.ascent, 0}, {0, 0, font.descent, 0}, {0, 0, font.descent + font.lineSpacing, 0}};
    s.frames = {{3, 0, 0, {}}};
    std::vector<std::vector<uint8_t>> indices;
    // Appends one frame whose first part is the marker at the advance and whose second, if there
    // is one, is the image. A blank character such as a space has just the marker, so it still
    // moves the pen without needing a module.
    auto addGlyph = [&](const FontGlyph& g) {
        check(g.coverage.size() == size_t(g.width) * size_t(g.height), "glyph bitmap size");
        // The start index is taken before the parts are added, so it points at the advance marker.
        SpriteFrame frame{1, int(s.fmodules.size()), 0, {}};
        s.fmodules.push_back({0, g.advance, 0, 0});
        if (g.width > 0 && g.height > 0) {
            s.fmodules.push_back({int(s.modules.size()), g.left, -g.top, 0});
            frame.count = 2;
            std::vector<uint8_t> bits;
            // Coverage becomes one bit per pixel: 127 is background and 128 is ink.
            for (uint8_t c : g.coverage)
                bits.push_back(c >= 128 ? 1 : 0);
            s.modules.push_back(SpriteModule{0, 0, 0, g.width, g.height, 0, {}, {}});
            // `indices` grows together with the image modules, so entry k belongs to module k + 1;
            // module 0 is the marker.
            indices.push_back(bits);
        }
        s.frames.push_back(frame);
    };
    // Must be added before the characters, whose frame numbers are computed as position + 2.
    addGlyph(font.unknown);
    for (const FontGlyph& g : font.glyphs)
        addGlyph(g);
    check(s.modules.size() <= 1024, "more than 1024 modules");

    // 95 glyphs give 23 buckets by default, and fewer than eight give one.
    const int buckets = font.buckets > 0 ? font.buckets : std::max(1, int(font.glyphs.size() / 4));
    check(buckets <= 32767, "too many buckets");
    std::vector<std::vector<std::pair<int, int>>> table(static_cast<size_t>(buckets));
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const int code = font.glyphs[i].code;
        check(code >= 0 && code <= 65535, "character code " + std::to_string(code));
        auto& bucket = table[size_t(code % buckets)];
        // Equal codes fall in the same bucket, so searching this one is enough to find a repeat.
        for (const auto& pair : bucket)
            check(pair.first != code, "character " + std::to_string(code) + " given twice");
        bucket.push_back({code, int(i) + 2});
    }
    SpriteFont out;
    // The map is the bucket count, one (code, frame) pair per bucket, then for each bucket with
    // more a block of bucket number, number of further pairs and those pairs. With two buckets,
    // the characters 65, 66 and 67 give 2, 66 3, 65 2, 1 1, 67 4.
    out.charMap.push_back(int16_t(buckets));
    for (int b = 0; b < buckets; ++b) {
        // An empty bucket still needs a first pair: its own index, which no character of it can be.
        const auto first = table[size_t(b)].empty() ? std::pair<int, int>{b, 1} : table[size_t(b)].front();
        // Codes above 32767 keep their 16 bits but become negative here: 0xFFFD is stored as -3.
        out.charMap.push_back(int16_t(uint16_t(first.first)));
        out.charMap.push_back(int16_t(first.second));
    }
    for (int b = 0; b < buckets; ++b) {
        const auto& bucket = table[size_t(b)];
        // A lone pair was already written in the first part.
        if (bucket.size() < 2) continue;
        out.charMap.push_back(int16_t(b));
        out.charMap.push_back(int16_t(bucket.size() - 1));
        for (size_t k = 1; k < bucket.size(); ++k) {
            out.charMap.push_back(int16_t(uint16_t(bucket[k].first)));
            out.charMap.push_back(int16_t(bucket[k].second));
        }
    }

    // Index 0 is the colour key and index 1 the ink, matching the bits made in addGlyph.
    s.palettes = {{0x7C1F, 0xFFFF}};
    s.coloursPerPalette = 2;
    // When no glyph has pixels there is nothing to compare, but a format still has to be written.
    s.pixelFormat = indices.empty() ? 0x0200 : choosePixelFormat(indices, 2, false);
    // Starts at 1 to pass over the marker, with k one behind m.
    for (size_t m = 1, k = 0; m < s.modules.size(); ++m, ++k)
        s.modules[m].pixels = packPixels(s.pixelFormat, indices[k], 2);
    s.flags = kSpriteImageData;
    s.flags = fitSpriteFlags(s);
    out.sprite = std::move(s);
    return out;
}

// Replaces the palettes of a built font. Each new one again has the colour key at index 0 and the
// ink at index 1, so neither pixels nor flags need to be redone. The top bit is set even for a
// colour with zero alpha, so the ink stays visible.
void setFontPalettes(SpriteSource& font, const std::vector<uint32_t>& colours) {
    check(!colours.empty() && colours.size() <= 16, "a font takes 1 to 16 palettes");
    font.palettes.clear();
    for (uint32_t colour : colours)
        font.palettes.push_back({0x7C1F, uint16_t(colour5515(colour) | 0x8000)});
    font.coloursPerPalette = 2;
}

} // namespace kelvra::tools

#include "tools/lib/PackWriter.h"
#include "tools/lib/PictureRender.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteHalfScale.h"

#include <fstream>
#include <iterator>
#include <map>

namespace kelvra::tools {
namespace {

using Json = nlohmann::json;

// The top of a signed 16-bit field; the lower bound is written as -kMaxOffset - 1.
constexpr int kMaxOffset = 32767;
constexpr int kMaxIndex = 1023;

// Returns `fallback` unchecked when the key is missing. A given value is compared in 64 bits
// before narrowing. A `high` below `low` refuses any given value, which the index fields use when
// there is nothing to point at.
int intField(const Json& object, const char* key, int fallback, int low, int high, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number_integer()) throw SpriteError(where + ": \"" + key + "\" must be an integer");
    const int64_t v = it->get<int64_t>();
    if (v < low || v > high)
        throw SpriteError(where + ": \"" + key + "\" " + std::to_string(v) + " is outside " +
                          std::to_string(low) + ".." + std::to_string(high));
    return int(v);
}

// Returns a reference into `object`, which must outlive it. A missing key refers to a static empty
// array, so callers can loop without a special case.
const Json& arrayField(const Json& object, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_array()) throw SpriteError(where + ": \"" + key + "\" must be an array");
    return *it;
}

// Looking up a key in a value that is not an object just finds nothing, so without this test a
// stray number in a list would pass as an object full of defaults.
void requireObject(const Json& value, const std::string& where) {
    if (!value.is_object()) throw SpriteError(where + " must be a JSON object");
}

// The animations in number order: the array as given, or an object keyed by animation number whose
// gaps below "animationCount" (default: one past the highest number) take "otherAnimations". The game
// indexes animations unchecked, so a sprite whose states play high numbers needs every number below.
std::vector<const Json*> animationList(const Json& d, const std::string& where) {
    // The pointers refer into `d`, which must stay alive while the list is used.
    std::vector<const Json*> out;
    const auto it = d.find("animations");
    if (it == d.end() || it->is_array()) {
        for (const Json& a : arrayField(d, "animations", where))
            out.push_back(&a);
        if (d.contains("animationCount") || d.contains("otherAnimations"))
            throw SpriteError(where + ": \"animationCount\" and \"otherAnimations\" go with numbered "
                                      "\"animations\"");
        return out;
    }
    if (!it->is_object())
        throw SpriteError(where + ": \"animations\" is an array, or an object keyed by animation number");
    std::map<int, const Json*> named;
    for (const auto& [key, value] : it->items()) {
        // Four digits at most keep std::stoi within range.
        const bool digits =
            !key.empty() && key.size() <= 4 && key.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) throw SpriteError(where + ": animation key \"" + key + "\" is not a number");
        named[std::stoi(key)] = &value;
    }
    const int highest = named.empty() ? -1 : named.rbegin()->first;
    // The lower limit is one past the highest key, so a count cannot cut off a given animation.
    // Keys 0 and 5 give a default count of 6, and 1 to 4 come from "otherAnimations". With no keys
    // the default is 0.
    const int count = intField(d, "animationCount", highest + 1, highest + 1, kMaxIndex + 1, where);
    const auto others = d.find("otherAnimations");
    for (int n = 0; n < count; ++n) {
        const auto found = named.find(n);
        if (found != named.end()) {
            out.push_back(found->second);
        } else if (others != d.end()) {
            // The gaps share one JSON value, and the parser adds its frames again for each of
            // them.
            out.push_back(&*others);
        } else {
            throw SpriteError(where + ": animation " + std::to_string(n) +
                              " is not given and there are no \"otherAnimations\"");
        }
    }
    return out;
}

} // namespace

// Reads an unsigned number or a hexadecimal string with an optional "0x" or "#"; a missing key
// means opaque black. No alpha is filled in, so "#FF0000" is 0x00FF0000, with alpha zero.
uint32_t colourField(const Json& object, const std::string& where) {
    const auto it = object.find("colour");
    if (it == object.end()) return 0xFF000000u;
    if (it->is_number_unsigned()) {
        if (it->get<uint64_t>() > 0xFFFFFFFFu) throw SpriteError(where + ": \"colour\" above 0xFFFFFFFF");
        return uint32_t(it->get<uint64_t>());
    }
    if (it->is_string()) {
        std::string text = it->get<std::string>();
        if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
            text.erase(0, 2);
        else if (text.rfind('#', 0) == 0)
            text.erase(0, 1);
        // Eight digits at most, so the value fits 32 bits.
        const bool hex =
            !text.empty() && text.size() <= 8 &&
            std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
        if (hex) return uint32_t(std::stoul(text, nullptr, 16));
    }
    throw SpriteError(where + ": \"colour\" must be 0xAARRGGBB, as a number or a hexadecimal string");
}

// Reads modules, then frames, then animations, because each index is checked against the number of
// items it can refer to. Pixels and palettes are not touched; loadSpriteDescription adds them from
// the sheet.
SpriteSource parseSpriteDescription(const Json& d, const std::string& where) {
    requireObject(d, where);
    SpriteSource s;
    // The image-data bit is removed because no pixels exist yet; buildFromSheet sets it when they
    // do.
    s.flags = uint32_t(intField(d, "flags", 0, 0, 0x7FFFFFFF, where)) & ~kSpriteImageData;

    const Json& modules = arrayField(d, "modules", where);
    if (modules.size() > size_t(kMaxIndex) + 1) throw SpriteError(where + ": more than 1024 modules");
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string at = where + ": module " + std::to_string(i);
        requireObject(modules[i], at);
        SpriteModule m;
        m.kind = intField(modules[i], "kind", 0, 0, 7, at);
        m.width = intField(modules[i], "width", 0, 0, 65535, at);
        m.height = intField(modules[i], "height", 0, 0, 65535, at);
        if (m.kind == 0) {
            m.x = intField(modules[i], "x", 0, 0, 65535, at);
            m.y = intField(modules[i], "y", 0, 0, 65535, at);
        } else {
            m.colour = colourField(modules[i], at);
            for (const Json& p : arrayField(modules[i], "params", at)) {
                if (!p.is_number_integer() || p.get<int64_t>() < -kMaxOffset - 1 ||
                    p.get<int64_t>() > kMaxOffset)
                    throw SpriteError(at + ": \"params\" are 16-bit integers");
                m.params.push_back(p.get<int>());
            }
            // Kinds 3 and 4 take two values, kinds 6 and 7 take four, and the others none;
            // encodeSprite relies on these counts.
            const size_t wanted = m.kind == 3 || m.kind == 4 ? 2 : m.kind >= 6 ? 4 : 0;
            if (m.params.size() != wanted)
                throw SpriteError(at + ": kind " + std::to_string(m.kind) + " takes " +
                                  std::to_string(wanted) + " params");
        }
        s.modules.push_back(std::move(m));
    }

    const Json& frames = arrayField(d, "frames", where);
    if (frames.size() > size_t(kMaxIndex) + 1) throw SpriteError(where + ": more than 1024 frames");
    bool anyRect = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string at = where + ": frame " + std::to_string(i);
        requireObject(frames[i], at);
        SpriteFrame f;
        // Taken before the parts are added, so the parts of a frame are consecutive from here.
        f.first = int(s.fmodules.size());
        const Json& parts = arrayField(frames[i], "modules", at);
        for (size_t k = 0; k < parts.size(); ++k) {
            const std::string pat = at + ", frame module " + std::to_string(k);
            requireObject(parts[k], pat);
            const bool nested = parts[k].contains("frame");
            // The two are equal when both keys are given or neither is.
            if (nested == parts[k].contains("module"))
                throw SpriteError(pat + " names either a \"module\" or a \"frame\"");
            SpriteFModule fm;
            fm.x = intField(parts[k], "x", 0, -kMaxOffset - 1, kMaxOffset, pat);
            fm.y = intField(parts[k], "y", 0, -kMaxOffset - 1, kMaxOffset, pat);
            // The limit keeps 0x10 out of the file's reach; it is set below from the presence of
            // "frame".
            fm.flags = intField(parts[k], "flags", 0, 0, 0x0F, pat);
            if (nested) {
                // Checked against the full number of frames, so a part can name a frame that comes
                // later in the file.
                fm.index = intField(parts[k], "frame", 0, 0, int(frames.size()) - 1, pat);
                fm.flags |= 0x10;
            } else {
                // With no modules the upper limit is -1 and any index is refused.
                fm.index = intField(parts[k], "module", 0, 0, int(s.modules.size()) - 1, pat);
            }
            s.fmodules.push_back(fm);
        }
        f.count = int(parts.size());
        if (const auto rect = frames[i].find("rect"); rect != frames[i].end()) {
            if (!rect->is_array() || rect->size() != 4 ||
                !std::all_of(rect->begin(), rect->end(), [](const Json& v) { return v.is_number_integer(); }))
                throw SpriteError(at + ": \"rect\" is [x, y, width, height]");
            for (size_t k = 0; k < 4; ++k)
                f.rect[k] = (*rect)[k].get<int>();
            anyRect = true;
        }
        const Json& rects = arrayField(frames[i], "rects", at);
        if (rects.size() > 127) throw SpriteError(at + ": more than 127 \"rects\"");
        // The rectangles go to the end of one common table, which stays in frame order because
        // frames are read in order.
        f.rectCount = int(rects.size());
        for (const Json& r : rects) {
            if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](const Json& v) {
                    return v.is_number_integer() && v.get<int64_t>() >= -kMaxOffset - 1 &&
                           v.get<int64_t>() <= kMaxOffset;
                }))
                throw SpriteError(at + ": each of \"rects\" is [x, y, width, height] of 16-bit integers");
            s.rectTable.push_back({r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()});
        }
        s.frames.push_back(f);
    }
    // One frame with a "rect" is enough to keep the rectangles, and then they are written for all
    // frames.
    if (!anyRect) s.flags |= 0x1000;
    if (!s.rectTable.empty()) s.flags |= 0x8000;

    const std::vector<const Json*> anims = animationList(d, where);
    for (size_t i = 0; i < anims.size(); ++i) {
        const std::string at = where + ": animation " + std::to_string(i);
        const Json& list = *anims[i];
        if (!list.is_array()) throw SpriteError(at + " must be an array of animation frames");
        // The start is the size of the aframe list before this animation's own frames are added.
        SpriteAnim a{int(list.size()), int(s.aframes.size())};
        for (size_t k = 0; k < list.size(); ++k) {
            const std::string aat = at + ", frame " + std::to_string(k);
            requireObject(list[k], aat);
            // Tested separately because intField would quietly fall back to frame 0.
            if (!list[k].contains("frame")) throw SpriteError(aat + ": \"frame\" is missing");
            SpriteAFrame af;
            af.frame = intField(list[k], "frame", 0, 0, int(frames.size()) - 1, aat);
            af.time = intField(list[k], "time", 1, 0, 255, aat);
            af.x = intField(list[k], "x", 0, -kMaxOffset - 1, kMaxOffset, aat);
            af.y = intField(list[k], "y", 0, -kMaxOffset - 1, kMaxOffset, aat);
            af.flags = intField(list[k], "flags", 0, 0, 0x0F, aat);
            s.aframes.push_back(af);
        }
        s.anims.push_back(a);
    }
    return s;
}

namespace {

// Must convert exactly as buildFromSheet does, or the colours named in "palettes" would not be
// found in the sheet's palette.
uint16_t sheetColour(uint32_t argb) {
    return argb >> 24 ? uint16_t(colour5515(argb) | 0x8000) : uint16_t(0x7C1F);
}

// "palettes": palette k + 1 is palette 0 with the colours each object names replaced.
void addReplacedPalettes(SpriteSource& s, const Json& d, const std::string& where) {
    // Runs after the sheet is built, since each new palette starts as a copy of palette 0 and so
    // keeps its size and index order.
    const Json& palettes = arrayField(d, "palettes", where);
    if (palettes.empty()) return;
    if (s.palettes.size() != 1) throw SpriteError(where + ": extra palettes need the sheet's one palette");
    if (palettes.size() + 1 > 16) throw SpriteError(where + ": more than 16 palettes");
    for (size_t i = 0; i < palettes.size(); ++i) {
        const std::string at = where + ": palette " + std::to_string(i + 1);
        std::vector<uint16_t> palette = s.palettes.front();
        if (palettes[i].is_array()) {
            // Colours by index; the last one fills the rest of the sheet's palette.
            const Json& colours = palettes[i];
            if (colours.empty() || colours.size() > palette.size())
                throw SpriteError(at + ": a colour list holds 1 to " + std::to_string(palette.size()) +
                                  " colours");
            // With two colours for a palette of five, entry 0 takes the first and entries 1 to 4
            // the second.
            for (size_t k = 0; k < palette.size(); ++k) {
                // Wrapped in an object so that colourField can read a bare value.
                const uint32_t argb =
                    colourField(Json{{"colour", colours[std::min(k, colours.size() - 1)]}}, at);
                palette[k] = sheetColour(argb);
            }
            s.palettes.push_back(std::move(palette));
            continue;
        }
        requireObject(palettes[i], at);
        for (const auto& [from, to] : palettes[i].items()) {
            const uint32_t source = colourField(Json{{"colour", from}}, at);
            const uint32_t target = colourField(Json{{"colour", to}}, at);
            // Searches palette 0 and not the copy being changed, so one replacement does not
            // affect the next and an object can swap two colours.
            auto it = std::find(s.palettes.front().begin(), s.palettes.front().end(), sheetColour(source));
            if (it == s.palettes.front().end()) throw SpriteError(at + ": the sheet has no colour " + from);
            palette[size_t(it - s.palettes.front().begin())] = sheetColour(target);
        }
        s.palettes.push_back(std::move(palette));
    }
}

} // namespace

// Parse errors become SpriteError with the file name added. The top-level type is left to
// parseSpriteDescription.
Json readDescriptionFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SpriteError("cannot open " + file.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& error) {
        throw SpriteError(file.string() + ": not valid JSON: " + error.what());
    }
}

// Parses the description, reads the sheet, builds the sprite at full or half size and then adds
// the extra palettes. Paths are relative to the description's folder.
SpriteSource loadSpriteDescription(const std::filesystem::path& file, bool halfSize) {
    const Json d = readDescriptionFile(file);
    SpriteSource description = parseSpriteDescription(d, file.string());
    SheetImage sheet;
    if (const auto it = d.find("sheet"); it != d.end()) {
        if (!it->is_string()) throw SpriteError(file.string() + ": \"sheet\" must be a path");
        const std::filesystem::path sheetFile = file.parent_path() / it->get<std::string>();
        // A ".json" sheet is a picture to be rendered; other names are read as PNG.
        sheet = sheetFile.extension() == ".json" ? renderPictureFile(sheetFile) : readPngSheet(sheetFile);
    } else if (std::any_of(description.modules.begin(), description.modules.end(),
                           [](const SpriteModule& m) { return m.kind == 0; })) {
        throw SpriteError(file.string() + ": image modules need a \"sheet\"");
    }
    SpriteSource sprite;
    if (halfSize) {
        // The full-size palette, in its order: further palettes given by index or by colour name the
        // same colours at both sizes, though some may no longer be drawn.
        const std::vector<uint16_t> palette = buildSpriteFromSheet(sheet, description).palettes.at(0);
        // Description and sheet must be halved together, or the module rectangles would no longer
        // match the pixels. The full-size build above used a copy of the description, so it is
        // still unhalved and uncut here.
        halveSpriteDescription(description);
        sprite = buildFromSheet(halveSheet(sheet), std::move(description), palette);
    } else {
        sprite = buildSpriteFromSheet(sheet, std::move(description));
    }
    // The new palettes have as many colours as the first, so the pixel format and flags stay
    // valid.
    addReplacedPalettes(sprite, d, file.string());
    return sprite;
}

std::vector<BuiltEntry> spriteKind(const ManifestEntry& entry) {
    PackWriter writer;
    const auto half = entry.settings.find("halfSize");
    if (half != entry.settings.end() && !half->is_boolean())
        throw SpriteError("\"halfSize\" must be true or false");
    // The setting is read after the test that it exists, and a missing one means full size.
    writer.addStored(
        encodeSprite(loadSpriteDescription(entry.source, half != entry.settings.end() && *half)));
    // One sub-file: the separator is never used.
    return writer.build(entry.name, u"");
}

} // namespace kelvra::tools
