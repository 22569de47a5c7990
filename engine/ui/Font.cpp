/*
 * Bakes a TrueType font into one texture atlas and turns UTF-8 text into positioned glyph quads.
 * LoadFile does the slow work once: it packs the glyphs, stores their metrics at the bake size and
 * tabulates kerning; after that the font is only read. Measure and Layout both walk the text
 * through NextLine, so they agree on the line breaks, and NextLine in turn uses DecodeUtf8,
 * GetGlyph and Kerning. Metrics stay in bake pixels, and callers multiply by size / m_bakeSize.
 */
#include "engine/ui/Font.h"

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
// Private copies of the implementations: other modules may carry their own.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#ifndef FIVEFOLD_FONT_FILE
#define FIVEFOLD_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace Engine {

// What must outlive loading: info keeps pointers into file's bytes, and Kerning still reads them
// for pairs outside the ASCII table.
struct Font::Data {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 1.0f;   // font units -> bake pixels
};

namespace {
struct Range {
    std::uint32_t first;
    std::uint32_t count;
};
// ASCII, Latin-1 and the punctuation a game's texts use.
constexpr Range BakedRanges[] = {
    {32, 95}, {160, 96}, {0x2013, 2}, {0x2018, 2}, {0x201C, 2}, {0x2022, 1}, {0x2026, 1},
    {0x20AC, 1}, {0x2190, 4}, {0x2713, 1}, {0x2716, 1},
};
constexpr std::uint32_t Replacement = 0xFFFD;
constexpr int GlyphGutter = 8;   // atlas pixels between glyphs
} // namespace

// The caller must pass pos < text.size(). The lead byte tells how many continuation bytes follow,
// each adding six bits: E2 80 A6 gives 2, then 0x80, then 0x2026, and pos moves by 3. Every path
// advances pos, which the loops in NextLine and Layout rely on to end.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++pos;
        return Replacement;
    }
    // A sequence cut off by the end of the text turns the whole remainder into one replacement
    // character, so no byte past the end is read.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        pos = text.size();
        return Replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) {
            // Stop on the offending byte, not after it, as it may begin a character of its own: C3
            // 41 decodes to U+FFFD and then 'A'.
            pos += static_cast<std::size_t>(i);
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

Font::~Font() = default;

std::unique_ptr<Font> Font::LoadFile(const std::string& file, float bakeSize)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Cannot open the font {}", file);
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->m_data = std::make_unique<Data>();
    Data& d = *font->m_data;
    // These bytes must stay in place from here on, because stbtt_InitFont does not copy them.
    d.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (d.file.empty() || !stbtt_InitFont(&d.info, d.file.data(), stbtt_GetFontOffsetForIndex(d.file.data(), 0))) {
        Log::Error("{} is not a TrueType font", file);
        return nullptr;
    }
    font->m_bakeSize = bakeSize;
    d.scale = stbtt_ScaleForPixelHeight(&d.info, bakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&d.info, &ascent, &descent, &lineGap);
    font->m_ascent = static_cast<float>(ascent) * d.scale;
    font->m_descent = static_cast<float>(descent) * d.scale;
    font->m_lineGap = static_cast<float>(lineGap) * d.scale;

    std::uint32_t glyphCount = 0;
    for (const Range& r : BakedRanges) {
        glyphCount += r.count;
    }
    // One slot more than the ranges need, for the replacement character. The pack ranges below
    // point into this vector, so it must not be resized until the glyphs are stored.
    std::vector<stbtt_packedchar> packed(glyphCount + 1);
    std::vector<stbtt_pack_range> ranges;
    std::size_t offset = 0;
    for (const Range& r : BakedRanges) {
        stbtt_pack_range pr{};
        pr.font_size = bakeSize;
        pr.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        pr.num_chars = static_cast<int>(r.count);
        pr.chardata_for_range = packed.data() + offset;
        ranges.push_back(pr);
        offset += r.count;
    }
    stbtt_pack_range replacement{};
    replacement.font_size = bakeSize;
    replacement.first_unicode_codepoint_in_range = static_cast<int>(Replacement);
    replacement.num_chars = 1;
    replacement.chardata_for_range = packed.data() + offset;
    ranges.push_back(replacement);

    int size = 1024;
    std::vector<unsigned char> alpha;
    // Try 1024, 2048 and then 4096 pixels, starting each time from a cleared bitmap, and give up
    // when the largest is too small.
    for (;; size *= 2) {
        alpha.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        stbtt_pack_context pack{};
        // The atlas is mipmapped and small text samples its smaller levels: a wide gutter keeps
        // a glyph's neighbours out of those (one pixel showed as thin lines beside the letters).
        if (!stbtt_PackBegin(&pack, alpha.data(), size, size, 0, GlyphGutter, nullptr)) {
            Log::Error("Cannot bake the font {}", file);
            return nullptr;
        }
        // Has to come before the ranges are packed, since it sets how finely they are rasterized.
        stbtt_PackSetOversampling(&pack, 2, 2);
        const int ok = stbtt_PackFontRanges(&pack, d.file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pack);
        if (ok) {
            break;
        }
        if (size >= 4096) {
            Log::Error("The glyphs of {} do not fit a {} pixel atlas", file, size);
            return nullptr;
        }
    }

    // White everywhere with the coverage in alpha: the vertex colour alone then tints the text,
    // and filtering at glyph edges blends no dark fringe in.
    std::vector<std::uint8_t> rgba(alpha.size() * 4u, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4 + 3] = alpha[i];
    }
    font->m_atlas = Texture::Create(size, size, std::move(rgba), "Font " + file);

    const float inv = 1.0f / static_cast<float>(size);
    // Converts atlas pixels to 0..1 texture coordinates and files the glyph by codepoint: direct
    // indexing below 256, the searched list above.
    auto store = [&](std::uint32_t cp, const stbtt_packedchar& pc) {
        const Glyph g{pc.xoff, pc.yoff, pc.xoff2, pc.yoff2, pc.x0 * inv, pc.y0 * inv, pc.x1 * inv, pc.y1 * inv,
                      pc.xadvance};
        if (cp < 256) {
            font->m_ascii[cp] = g;
            font->m_hasAscii[cp] = true;
        } else {
            font->m_extra.emplace_back(cp, g);
        }
    };
    offset = 0;
    for (const Range& r : BakedRanges) {
        for (std::uint32_t i = 0; i < r.count; ++i) {
            const std::uint32_t cp = r.first + i;
            // Characters the font lacks come back as its "missing" glyph; skip those.
            if (stbtt_FindGlyphIndex(&d.info, static_cast<int>(cp)) != 0 || cp == 32) {
                store(cp, packed[offset + i]);
            }
        }
        offset += r.count;
    }
    // After the loop, offset is the index of the extra slot. The replacement skips the lookup test
    // above, so malformed bytes find an entry of their own.
    store(Replacement, packed[offset]);
    // GetGlyph does a binary search here, so the list must be sorted before the font is handed
    // out.
    std::sort(font->m_extra.begin(), font->m_extra.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    // With neither table present m_asciiKerning stays empty, which Kerning takes as zero for ASCII
    // pairs.
    if (d.info.kern || d.info.gpos) {
        int glyphs[KernCount];
        for (std::uint32_t i = 0; i < KernCount; ++i) {
            glyphs[i] = stbtt_FindGlyphIndex(&d.info, static_cast<int>(KernFirst + i));
        }
        font->m_asciiKerning.assign(KernCount * KernCount, 0.0f);
        for (std::uint32_t a = 0; a < KernCount; ++a) {
            for (std::uint32_t b = 0; b < KernCount; ++b) {
                // The left character picks the row: 'A' (65) before 'V' (86) is at 33 * 95 + 54 =
                // 3189. Kerning must index the same way.
                font->m_asciiKerning[a * KernCount + b] =
                    static_cast<float>(stbtt_GetGlyphKernAdvance(&d.info, glyphs[a], glyphs[b])) * d.scale;
            }
        }
    }
    return font;
}

const Font& Font::Default()
{
    // Loaded on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::unique_ptr<Font> font = [] {
        std::unique_ptr<Font> f = LoadFile(FIVEFOLD_FONT_FILE);
        if (!f) {
            // Texts then measure and draw as nothing; the rest of the UI keeps working.
            f.reset(new Font());
        }
        return f;
    }();
    return *font;
}

float Font::GetLineHeight(float size) const
{
    const float scale = size / m_bakeSize;
    // m_descent is negative, so subtracting it adds the part below the baseline. With 45, -11 and
    // 0 at a bake size of 48, size 24 gives 56 * 0.5 = 28.
    return (m_ascent - m_descent + m_lineGap) * scale;
}

const Font::Glyph& Font::GetGlyph(std::uint32_t cp) const
{
    if (cp < 256 && m_hasAscii[cp]) {
        return m_ascii[cp];
    }
    auto it = std::lower_bound(m_extra.begin(), m_extra.end(), cp,
                               [](const auto& entry, std::uint32_t value) { return entry.first < value; });
    if (it != m_extra.end() && it->first == cp) {
        return it->second;
    }
    // Reached by control characters too, as nothing below 32 is baked: a tab shows as '?'. Should
    // the font lack '?', entry 0 serves, which is never stored and so has no extent and no
    // advance.
    return m_hasAscii['?'] ? m_ascii[static_cast<unsigned char>('?')] : m_ascii[0];
}

// The result is in bake pixels, like Glyph::advance. The fallback font of Default has no m_data
// and kerns nothing.
float Font::Kerning(std::uint32_t a, std::uint32_t b) const
{
    if (!m_data) {
        return 0.0f;
    }
    // The subtraction is unsigned, so a codepoint below KernFirst wraps to a huge value and one
    // comparison checks both ends of the range.
    if (a - KernFirst < KernCount && b - KernFirst < KernCount) {
        return m_asciiKerning.empty() ? 0.0f : m_asciiKerning[(a - KernFirst) * KernCount + (b - KernFirst)];
    }
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&m_data->info, static_cast<int>(a), static_cast<int>(b))) *
           m_data->scale;
}

// Finds one line from start without storing anything. If letters advance 12 and spaces 6, with no
// kerning, "ab cd" at maxWidth 50 reaches 42 after 'c'; 'd' would make 54, so the line ends at
// byte 2 with width 24 and the next starts at byte 3. For a non-empty remainder next lies beyond
// start, which keeps the callers' loops moving.
Font::Line Font::NextLine(std::string_view text, std::size_t start, float scale, float maxWidth) const
{
    float width = 0.0f;
    std::size_t pos = start;
    // Zero means no character yet, so nothing is kerned against the end of the line before.
    std::uint32_t previous = 0;
    // The last place a line may break: after a space (the space itself is not drawn).
    std::size_t breakEnd = std::string_view::npos;
    std::size_t breakNext = 0;
    float breakWidth = 0.0f;
    while (pos < text.size()) {
        const std::size_t charStart = pos;
        const std::uint32_t cp = DecodeUtf8(text, pos);
        if (cp == '\n') {
            return {charStart, pos, width};
        }
        const float advance = (GetGlyph(cp).advance + (previous ? Kerning(previous, cp) : 0.0f)) * scale;
        if (cp == ' ') {
            breakEnd = charStart;
            breakNext = pos;
            breakWidth = width;
        } else if (maxWidth > 0.0f && width + advance > maxWidth && charStart > start) {
            if (breakEnd != std::string_view::npos) {
                return {breakEnd, breakNext, breakWidth};
            }
            return {charStart, charStart, width};   // one word longer than the line: split it
        }
        width += advance;
        previous = cp;
    }
    return {text.size(), text.size(), width};
}

Vec2 Font::Measure(std::string_view text, const TextStyle& style, float maxWidth) const
{
    if (!IsValid() || text.empty()) {
        return Vec2(0.0f);
    }
    const float scale = style.size / m_bakeSize;
    // NextLine takes 0 as no limit.
    const float wrapWidth = style.wrap ? maxWidth : 0.0f;
    float width = 0.0f;
    int lines = 0;
    for (std::size_t pos = 0;;) {
        const Line line = NextLine(text, pos, scale, wrapWidth);
        width = std::max(width, line.width);
        ++lines;
        if (line.next >= text.size()) {
            // A trailing newline opens one more (empty) line.
            if (line.next > line.end && text.back() == '\n') {
                ++lines;
            }
            break;
        }
        pos = line.next;
    }
    return Vec2(width, static_cast<float>(lines) * GetLineHeight(style.size) * style.lineSpacing);
}

void Font::Layout(std::string_view text, const TextStyle& style, const Rect& rect, GlyphSink& sink) const
{
    if (!IsValid() || text.empty()) {
        return;
    }
    const float scale = style.size / m_bakeSize;
    const float wrapWidth = style.wrap ? rect.width : 0.0f;
    const Vec2 align = AlignmentFactors(style.alignment);
    const float lineHeight = GetLineHeight(style.size) * style.lineSpacing;
    // Measure applies style.wrap itself, so it counts the same lines as the loop below.
    const float totalHeight = Measure(text, style, rect.width).y;
    // The rectangle is y up while align.y counts from the top. A 40 high block in a 100 high
    // rectangle with align.y 0.5 has its top at rect.y + 70.
    const float top = rect.y + rect.height - (rect.height - totalHeight) * align.y;
    // Half of the extra line spacing goes above the text and half below, which centres each line
    // in its spaced height.
    float baseline = top - m_ascent * scale - (lineHeight - GetLineHeight(style.size)) * 0.5f;
    for (std::size_t pos = 0;;) {
        const Line line = NextLine(text, pos, scale, wrapWidth);
        float penX = rect.x + (rect.width - line.width) * align.x;
        std::uint32_t previous = 0;
        for (std::size_t p = pos; p < line.end;) {
            const std::uint32_t cp = DecodeUtf8(text, p);
            const Glyph& g = GetGlyph(cp);
            if (previous) {
                penX += Kerning(previous, cp) * scale;
            }
            // Glyphs without extent, such as the space, send no quad but still move the pen.
            if (g.x1 > g.x0) {
                // Glyph boxes are y down, so y1 gives the lower edge: y0 = -30, y1 = 0 at scale
                // 0.5 on baseline 100 spans 100 to 115.
                const Rect quad = Rect::FromMinMax(Vec2(penX + g.x0 * scale, baseline - g.y1 * scale),
                                                   Vec2(penX + g.x1 * scale, baseline - g.y0 * scale));
                sink.OnGlyph(g, quad);
            }
            penX += g.advance * scale;
            previous = cp;
        }
        if (line.next >= text.size()) {
            break;
        }
        pos = line.next;
        baseline -= lineHeight;
    }
}

} // namespace Engine
