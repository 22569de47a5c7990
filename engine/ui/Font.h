#pragma once
// Font: a TrueType font baked into a glyph atlas, and the text layout every text uses.
//
// Font::Default() is DejaVu Sans (the file the engine was built with), baked once at 48 pixels
// with oversampling; smaller and larger sizes scale the same glyphs. It covers ASCII, Latin-1 and
// common punctuation; other characters show as '?'. Loading needs no GPU, so texts measure
// themselves headless. Layout allocates nothing.
//
//   const Font& font = Font::Default();
//   Vec2 size = font.Measure("Round 3", style, 0.0f);       // unwrapped
//   font.Layout(text, style, rect, sink);                   // sink receives each glyph's quad
#include "engine/ui/Alignment.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Texture;

struct TextStyle {
    float size = 28.0f;          // line height basis, in the units of the rectangle
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;            // break lines at spaces to fit the width
    float lineSpacing = 1.0f;
};

class Font {
public:
    struct Glyph {
        // Quad relative to the pen on the baseline, at the bake size, y down (stb convention).
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        float advance;
    };

    // Receives the glyphs of a layout, their quads in the rectangle's space (y up).
    class GlyphSink {
    public:
        virtual ~GlyphSink() = default;
        virtual void OnGlyph(const Glyph& glyph, const Rect& quad) = 0;
    };

    ~Font();
    static const Font& Default();
    // Null (logged) when the file cannot be read or is not a font.
    static std::unique_ptr<Font> LoadFile(const std::string& file, float bakeSize = 48.0f);

    bool IsValid() const { return m_atlas != nullptr; }
    const Texture* GetAtlas() const { return m_atlas.get(); }
    float GetBakeSize() const { return m_bakeSize; }
    float GetLineHeight(float size) const;
    const Glyph& GetGlyph(std::uint32_t codepoint) const;

    // Size of the laid-out text; maxWidth <= 0 (or style.wrap false) lays it out unwrapped.
    Vec2 Measure(std::string_view text, const TextStyle& style, float maxWidth) const;
    // Lays `text` out inside `rect` (y up), aligned as the style says. Text may overflow the
    // rectangle; clipping is the caller's.
    void Layout(std::string_view text, const TextStyle& style, const Rect& rect, GlyphSink& sink) const;

private:
    struct Line {
        std::size_t end;    // one past the last byte drawn
        std::size_t next;   // where the next line starts
        float width;
    };
    Font() = default;
    Line NextLine(std::string_view text, std::size_t start, float scale, float maxWidth) const;
    float Kerning(std::uint32_t a, std::uint32_t b) const;

    struct Data;
    std::unique_ptr<Data> m_data;
    std::unique_ptr<Texture> m_atlas;
    float m_bakeSize = 48.0f;
    float m_ascent = 0.0f;    // at the bake size
    float m_descent = 0.0f;   // negative
    float m_lineGap = 0.0f;
    // Kerning of printable ASCII pairs, looked up once at load (the font's tables are slow to
    // search per character).
    static constexpr std::uint32_t KernFirst = 32;
    static constexpr std::uint32_t KernCount = 95;
    std::vector<float> m_asciiKerning;
    Glyph m_ascii[256]{};                 // codepoints below 256
    bool m_hasAscii[256]{};
    std::vector<std::pair<std::uint32_t, Glyph>> m_extra;   // sorted by codepoint
};

// Decodes one UTF-8 character at text[pos] and moves pos past it (malformed bytes: U+FFFD).
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& pos);

} // namespace Engine
