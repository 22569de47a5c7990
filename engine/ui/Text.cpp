/*
 * Feeds the string through the default font's layout into UI geometry, and caches its measured
 * size for layout.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Font.h"

namespace Engine {

void Text::SetText(std::string_view text)
{
    if (m_Text != text) {
        m_Text.assign(text.data(), text.size());
        MarkLayoutDirty();
    }
}

namespace {
// Receives the glyphs from Font::Layout one by one. It holds a reference to the geometry, so it
// must not outlive the Populate call.
class GlyphWriter final : public Font::GlyphSink {
public:
    GlyphWriter(UiGeometry& g, const Color& c) : m_g(g), m_color(c) {}
    void OnGlyph(const Font::Glyph& glyph, const Rect& quad) override
    {
        m_g.AddRect(quad, Vec2(glyph.u0, glyph.v0), Vec2(glyph.u1, glyph.v1), m_color);
    }

private:
    UiGeometry& m_g;
    Color m_color;
};
} // namespace

void Text::Populate(UiGeometry& g, const Rect& rect) const
{
    const Font& font = Font::Default();
    if (m_Text.empty() || !font.IsValid()) {
        return;
    }
    g.SetTexture(font.GetAtlas());
    GlyphWriter writer(g, GetDrawColor());
    font.Layout(m_Text, {m_FontSize, m_Alignment, m_Wrap, m_LineSpacing}, rect, writer);
}

bool Text::GetPreferredSize(Vec2& size) const
{
    // The initial font size of -1 forces a first measurement at any ordinary size, even for empty
    // text. m_Wrap is not compared because measuring always passes false for it.
    if (m_measuredText != m_Text || m_measuredFontSize != m_FontSize || m_measuredSpacing != m_LineSpacing) {
        m_measuredText = m_Text;
        m_measuredFontSize = m_FontSize;
        m_measuredSpacing = m_LineSpacing;
        m_measured = Font::Default().Measure(m_Text, {m_FontSize, m_Alignment, false, m_LineSpacing}, 0.0f);
    }
    size = m_measured;
    return true;
}

} // namespace Engine
