/*
 * Collects text labels during a frame in one fixed static store and turns them into glyph
 * rectangles when flushed. Draw copies the text and its settings, and Flush emits the labels of
 * one layer in the order they were added. The scene layer has to be flushed before the screen
 * layer, because flushing the latter empties the store for both.
 */
#include "engine/ui/DebugLabel.h"

#include "engine/render/DebugDraw.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"

#include <array>
#include <cstring>

namespace Engine {

namespace {
struct Label {
    Rect rect;
    // Start of the text in the shared character buffer, which has no terminators; `length` marks
    // the end.
    std::size_t offset;
    std::size_t length;
    Color color;
    float size;
    TextAnchor alignment;
    LabelLayer layer;
};

struct Labels {
    std::array<Label, DebugLabel::MaxLabels> items;
    std::array<char, DebugLabel::MaxCharacters> characters;
    std::size_t count = 0;
    std::size_t used = 0;
};

Labels& TheLabels()
{
    static Labels labels;
    return labels;
}

class LabelWriter final : public Font::GlyphSink {
public:
    LabelWriter(DrawList2D& list, std::uint32_t rgba, Vec2 offset) : m_list(list), m_rgba(rgba), m_offset(offset) {}
    void OnGlyph(const Font::Glyph& g, const Rect& q) override
    {
        m_list.AddRect(q.Min() + m_offset, q.Max() + m_offset, Vec2(g.u0, g.v0), Vec2(g.u1, g.v1), m_rgba);
    }

private:
    DrawList2D& m_list;
    std::uint32_t m_rgba;
    Vec2 m_offset;
};
} // namespace

void DebugLabel::Draw(const Rect& rect, std::string_view text, const Color& color, float fontSize, TextAnchor alignment,
                      LabelLayer layer)
{
    Labels& l = TheLabels();
    if (l.count >= MaxLabels || text.empty()) {
        return;
    }
    // Text that does not fit is cut: with 16380 bytes used, a 10-byte label keeps 4. `used` never
    // passes the maximum, so the subtraction cannot wrap.
    const std::size_t length = std::min(text.size(), MaxCharacters - l.used);
    if (length == 0) {
        return;
    }
    // Copied, so the caller's string need only live for this call.
    std::memcpy(l.characters.data() + l.used, text.data(), length);
    l.items[l.count++] = {rect, l.used, length, color, fontSize, alignment, layer};
    l.used += length;
}

void DebugLabel::Flush(DrawList2D& list, int screenHeight, LabelLayer layer)
{
    Labels& l = TheLabels();
    const Font& font = Font::Default();
    if (font.IsValid()) {
        list.ClearClip();
        list.SetTexture(font.GetAtlas());
        for (std::size_t i = 0; i < l.count; ++i) {
            const Label& label = l.items[i];
            if (label.layer != layer) {
                continue;
            }
            const std::string_view text(l.characters.data() + label.offset, label.length);
            // Top-left, y-down rectangle to the overlay's bottom-left, y-up pixels.
            const Rect rect{label.rect.x, static_cast<float>(screenHeight) - label.rect.y - label.rect.height,
                            label.rect.width, label.rect.height};
            const TextStyle style{label.size, label.alignment, true, 1.0f};
            // Follows the label's alpha, so a fading label takes its outline with it.
            const std::uint32_t shadow = PackColor(Color{0.0f, 0.0f, 0.0f, 0.75f * label.color.a});
            // Four diagonal copies one pixel out form the outline; the text follows so that it
            // lies on top.
            for (const Vec2 offset : {Vec2(1, -1), Vec2(-1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
                LabelWriter outline(list, shadow, offset);
                font.Layout(text, style, rect, outline);
            }
            LabelWriter writer(list, PackColor(label.color), Vec2(0.0f));
            font.Layout(text, style, rect, writer);
        }
    }
    // Outside the font check, so labels do not pile up while no font is valid.
    if (layer == LabelLayer::Screen) {
        Discard();
    }
}

std::size_t DebugLabel::PendingCount() { return TheLabels().count; }

void DebugLabel::Discard()
{
    Labels& l = TheLabels();
    l.count = 0;
    l.used = 0;
}

} // namespace Engine
