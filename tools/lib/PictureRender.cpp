/*
 * Draws a picture described in JSON into an ARGB pixel buffer. renderPictureFile reads the
 * description and passes it to renderPicture, which checks the size, fills the background and then
 * draws the shapes in list order through one Canvas. Ellipses, triangles and text have their own
 * helpers, rectangles are filled in place, and each ends in Canvas::put, which clips. Pixels are
 * replaced, not blended, so a later shape covers an earlier one. A malformed shape throws, so no
 * half-drawn picture is returned.
 */
#include "tools/lib/PictureRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "tools/lib/SpriteFontRender.h"

namespace kelvra::tools {
namespace {

using Json = nlohmann::json;
constexpr int kMaxSide = 4096;

// Borrows the image's pixels, row by row from the top. The vector must already hold width * height
// values and must outlive the canvas.
struct Canvas {
    int width, height;
    std::vector<uint32_t>& argb;
    // Points outside the picture are dropped, so shapes may have negative coordinates or run over
    // an edge.
    void put(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) argb[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
};

// Accepts exactly `count` JSON integers; 4.0 is refused because it parses as a float. Signs and
// ranges are left to the callers.
std::vector<int> numbers(const Json& value, size_t count, const std::string& where) {
    if (!value.is_array() || value.size() != count)
        throw SpriteError(where + ": needs " + std::to_string(count) + " numbers");
    std::vector<int> out;
    for (const Json& n : value) {
        if (!n.is_number_integer()) throw SpriteError(where + ": coordinates are integers");
        out.push_back(n.get<int>());
    }
    return out;
}

void fillEllipse(Canvas& c, const std::vector<int>& box, uint32_t colour) {
    const double rx = box[2] / 2.0, ry = box[3] / 2.0, cx = box[0] + rx, cy = box[1] + ry;
    if (rx <= 0 || ry <= 0) return;
    for (int y = box[1]; y < box[1] + box[3]; ++y)
        for (int x = box[0]; x < box[0] + box[2]; ++x) {
            // A pixel is tested at its centre, hence the 0.5. In box [0, 0, 4, 4], pixel (0, 0)
            // gives 0.5625 + 0.5625 = 1.125 and stays out, while (1, 0) gives 0.0625 + 0.5625 =
            // 0.625 and is painted.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) c.put(x, y, colour);
        }
}

void fillTriangle(Canvas& c, const std::vector<int>& p, uint32_t colour) {
    // Twice the signed area of the triangle a, b, point: the sign tells the side of the line, and
    // 0 means on it.
    auto edge = [](double ax, double ay, double bx, double by, double x, double y) {
        return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    };
    const int x0 = std::min({p[0], p[2], p[4]}), x1 = std::max({p[0], p[2], p[4]});
    const int y0 = std::min({p[1], p[3], p[5]}), y1 = std::max({p[1], p[3], p[5]});
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double a = edge(p[0], p[1], p[2], p[3], px, py), b = edge(p[2], p[3], p[4], p[5], px, py),
                         d = edge(p[4], p[5], p[0], p[1], px, py);
            // Both sign patterns count, so the corners may be listed in either direction. Centres
            // exactly on an edge are painted too.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) c.put(x, y, colour);
        }
}

void drawText(Canvas& c, const Json& shape, const std::filesystem::path& folder, const std::string& where) {
    const std::string text = shape["text"].get<std::string>();
    const int size = shape.value("size", 16);
    if (size < 1 || size > 512) throw SpriteError(where + ": \"size\" must be 1..512");
    // A named font is looked up from the description's folder; the default path is used as it
    // stands.
    const std::filesystem::path font = shape.contains("font") ? folder / shape["font"].get<std::string>()
                                                              : std::filesystem::path(kDefaultFontFile);
    const uint32_t colour = colourField(shape, where);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw SpriteError(where + ": FreeType cannot start");
    std::unique_ptr<FT_LibraryRec_, FT_Error (*)(FT_Library)> libraryGuard(library, FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.c_str(), 0, &face) != 0)
        throw SpriteError(where + ": cannot read " + font.string());
    // Declared after the library guard so that it is destroyed first: FT_Done_FreeType also frees
    // the library's faces, and the other order would free this one twice.
    std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> faceGuard(face, FT_Done_Face);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    // FreeType metrics are in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel,
    // so 1000 becomes 16.
    const int ascent = int((face->size->metrics.ascender + 32) >> 6);
    // ASCII only: the sample pictures need no more.
    int width = 0;
    // The full width must be known before the first glyph is placed, because centring moves the
    // starting pen position.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) != 0)
            throw SpriteError(where + ": cannot render the text");
        width += int((face->glyph->advance.x + 32) >> 6);
    }
    int penX = shape.value("x", 0);
    // "y" is the top of the line, not the baseline, which lies `ascent` pixels lower.
    const int top = shape.value("y", 0);
    if (shape.value("align", std::string("left")) == "centre") penX -= width / 2;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            throw SpriteError(where + ": cannot render the text");
        // The slot belongs to the face and is overwritten by the next load, so the glyph is copied
        // out within this pass.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x) {
                // Rows are stepped by pitch, since they may be padded beyond the glyph's width.
                const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
                // Mono bitmaps hold eight pixels a byte, leftmost in the top bit: x = 10 is byte
                // 1, shifted by 5.
                const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                                        : row[x] >= 128;
                if (on)
                    c.put(penX + slot->bitmap_left + int(x), top + ascent - slot->bitmap_top + int(y),
                          colour);
            }
        penX += int((slot->advance.x + 32) >> 6);
    }
}

} // namespace

SheetImage renderPicture(const Json& d, const std::filesystem::path& folder, const std::string& where) {
    if (!d.is_object()) throw SpriteError(where + ": a picture is a JSON object");
    SheetImage image;
    image.width = d.value("width", 0);
    image.height = d.value("height", 0);
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide)
        throw SpriteError(where + ": \"width\" and \"height\" must be 1.." + std::to_string(kMaxSide));
    Json background = Json::object();
    // colourField takes an object with a "colour" member, so the bare background value is wrapped
    // in one. Without a background the pixels start at 0, fully transparent.
    if (d.contains("background")) background["colour"] = d["background"];
    image.argb.assign(size_t(image.width) * size_t(image.height),
                      d.contains("background") ? colourField(background, where + ": background") : 0u);
    Canvas canvas{image.width, image.height, image.argb};
    const Json shapes = d.value("shapes", Json::array());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Json& shape = shapes[i];
        const std::string at = where + ": shape " + std::to_string(i);
        if (!shape.is_object()) throw SpriteError(at + " must be an object");
        // The first key found decides the shape, so an object with both "rect" and "text" is drawn
        // as a rectangle only.
        if (shape.contains("rect")) {
            const auto r = numbers(shape["rect"], 4, at);
            const uint32_t colour = colourField(shape, at);
            // The rectangle is x, y, width, height: [2, 3, 4, 1] paints x 2 to 5 on row 3. A width
            // or height of 0 or less paints nothing.
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2]; ++x)
                    canvas.put(x, y, colour);
        } else if (shape.contains("ellipse")) {
            fillEllipse(canvas, numbers(shape["ellipse"], 4, at), colourField(shape, at));
        } else if (shape.contains("triangle")) {
            fillTriangle(canvas, numbers(shape["triangle"], 6, at), colourField(shape, at));
        } else if (shape.contains("text") && shape["text"].is_string()) {
            drawText(canvas, shape, folder, at);
        } else {
            throw SpriteError(at + " needs \"rect\", \"ellipse\", \"triangle\" or \"text\"");
        }
    }
    return image;
}

// The file's own folder becomes the base for font paths, and its path prefixes the error messages.
SheetImage renderPictureFile(const std::filesystem::path& file) {
    return renderPicture(readDescriptionFile(file), file.parent_path(), file.string());
}

} // namespace kelvra::tools
