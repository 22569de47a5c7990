// Text layout on the default font, and the geometry images produce for their fills.
#include "UiTestSupport.h"

#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"

#include <cmath>
#include <string>

using namespace Engine;

namespace {

// Collects glyph quads.
class Quads final : public Font::GlyphSink {
public:
    void OnGlyph(const Font::Glyph&, const Rect& q) override
    {
        // The first quad sets the bounds outright. Growing them from the initial zeros would
        // always include the origin. The count goes up last because both lines test it.
        min = count == 0 ? q.Min() : glm::min(min, q.Min());
        max = count == 0 ? q.Max() : glm::max(max, q.Max());
        ++count;
    }
    int count = 0;
    Vec2 min{0.0f}, max{0.0f};
};

const Font& DefaultFont()
{
    const Font& f = Font::Default();
    // A non-fatal check is needed here, because the ASSERT macros only work in functions that
    // return void.
    EXPECT_TRUE(f.IsValid()) << "the engine's font file must load";
    return f;
}

} // namespace

TEST(TextLayout, DecodesUtf8AndReplacesWhatItCannotRead)
{
    struct Case {
        const char* bytes;
        std::uint32_t codepoint;
        // The number of bytes the decoder moves past. A sequence cut short by the end of the text
        // is consumed whole as one replacement, while a lead byte followed by an ordinary
        // character consumes only itself, so the "(" is still read next. A stray continuation byte
        // also counts as one.
        std::size_t length;
    } cases[] = {
        {"A", 'A', 1},           {"\xC3\xA9", 0xE9, 2},       {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4}, {"\xE2\x82", 0xFFFD, 2}, {"\x80x", 0xFFFD, 1},
        {"\xC3(", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, pos), c.codepoint) << c.bytes;
        EXPECT_EQ(pos, c.length) << c.bytes;
    }
    const Font& f = DefaultFont();
    EXPECT_EQ(f.GetGlyph(0x4E2D).advance, f.GetGlyph('?').advance) << "characters outside the atlas show as '?'";
    EXPECT_NE(f.GetGlyph(0xE9).advance, 0.0f);
}

TEST(TextLayout, WrapsAtSpacesAndSplitsOverlongWords)
{
    const Font& f = DefaultFont();
    TextStyle style;
    style.size = 20;
    const float line = f.GetLineHeight(20);
    // A width of zero means no limit, so this gives the natural one-line size.
    const Vec2 one = f.Measure("alpha beta gamma", style, 0.0f);
    EXPECT_NEAR(one.y, line, 1e-3f);
    const float alphaBeta = f.Measure("alpha beta", style, 0.0f).x;

    // One unit more than "alpha beta" needs leaves no room for "gamma", so it moves to a second
    // line and the first line sets the width.
    const Vec2 wrapped = f.Measure("alpha beta gamma", style, alphaBeta + 1.0f);
    EXPECT_NEAR(wrapped.y, 2 * line, 1e-3f);
    EXPECT_NEAR(wrapped.x, alphaBeta, 1e-3f) << "the space at the break is not counted";

    // Taken from the font's own "W", so three fit and a fourth does not whatever the metrics are.
    // The word has no space to break at and must be split.
    const float narrow = f.Measure("W", style, 0.0f).x * 3.5f;
    const Vec2 split = f.Measure("WWWWWWWWWW", style, narrow);
    EXPECT_NEAR(split.y, 4 * line, 1e-3f) << "3 + 3 + 3 + 1 characters";
    EXPECT_LE(split.x, narrow);

    // With wrapping off the limit of 10 is ignored, but newlines in the text still break lines.
    style.wrap = false;
    EXPECT_NEAR(f.Measure("alpha beta gamma", style, 10.0f).y, line, 1e-3f);
    EXPECT_NEAR(f.Measure("a\nb\n", style, 0.0f).y, 3 * line, 1e-3f) << "a trailing newline opens a line";
    EXPECT_EQ(f.Measure("", style, 0.0f), Vec2(0.0f));
}

TEST(TextLayout, AlignsInsideItsRectangle)
{
    const Font& f = DefaultFont();
    const Rect box{100, 100, 400, 200};
    struct Case {
        TextAnchor anchor;
        Vec2 where;   // 0, 0.5, 1: left/centre/right, bottom/middle/top of the text block in the box
    } cases[] = {
        {TextAnchor::UpperLeft, {0, 1}},    {TextAnchor::MiddleCenter, {0.5f, 0.5f}},
        {TextAnchor::LowerRight, {1, 0}},   {TextAnchor::UpperCenter, {0.5f, 1}},
    };
    for (const Case& c : cases) {
        TextStyle style{32, c.anchor, true, 1.0f};
        Quads q;
        f.Layout("Ready", style, box, q);
        // Stops here if a letter gave no quad, since the bounds would then not cover the word.
        ASSERT_EQ(q.count, 5);
        const Vec2 size = f.Measure("Ready", style, box.width);
        // Glyph ink sits within the measured block, placed as the anchor says (a few pixels of
        // side bearing either way).
        const Vec2 blockMin(box.x + (box.width - size.x) * c.where.x, box.y + (box.height - size.y) * c.where.y);
        EXPECT_NEAR(q.min.x, blockMin.x, 4.0f) << static_cast<int>(c.anchor);
        EXPECT_GE(q.min.y, blockMin.y - 0.01f) << static_cast<int>(c.anchor);
        EXPECT_LE(q.max.y, blockMin.y + size.y + 0.01f) << static_cast<int>(c.anchor);
    }
}

namespace {

class ImageFill : public UiTest::CanvasFixture {
protected:
    // Area and bounds of what `image` draws.
    void Draw(float& area, Rect& bounds)
    {
        // Builds the draw list of the whole canvas, so the image under test must be the only thing
        // drawn.
        DrawList2D list;
        list.Clear();
        canvas->BuildDrawList(list);
        area = 0.0f;
        // The bounds start inside out so that the first vertex replaces both. When nothing is
        // drawn they stay that way, and only the area means anything.
        Vec2 min(1e9f), max(-1e9f);
        const auto& v = list.GetVertices();
        const auto& idx = list.GetIndices();
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
            // Half the absolute cross product of two edges, so winding does not matter.
            // Overlapping triangles count twice, which means a matching total also rules out
            // overlap.
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
            for (const Vec2& p : {a, b, c}) {
                min = glm::min(min, p);
                max = glm::max(max, p);
            }
        }
        bounds = Rect::FromMinMax(min, max);
    }
};

} // namespace

TEST_F(ImageFill, LinearFillsCoverTheirShareFromTheOrigin)
{
    Image& image = Box("Bar", {150, 120}, {100, 40}).GetSceneObject().AddComponent<Image>();   // 100..200 x 100..140
    image.m_Type = ImageType::Filled;
    struct Case {
        FillMethod method;
        // 0 fills from the left or bottom, 1 from the right or top. A quarter of the 100-wide bar
        // from origin 1 is its last 25, from 175 to 200.
        int origin;
        float amount;
        Vec2 min, max;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {100, 100}, {125, 140}},
        {FillMethod::Horizontal, 1, 0.25f, {175, 100}, {200, 140}},
        {FillMethod::Vertical, 0, 0.5f, {100, 100}, {200, 120}},
        {FillMethod::Vertical, 1, 0.5f, {100, 120}, {200, 140}},
    };
    for (const Case& c : cases) {
        image.m_FillMethod = c.method;
        image.m_FillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        float area = 0;
        Rect bounds;
        Draw(area, bounds);
        // The full bar is 100 x 40 = 4000, so a quarter must cover 1000.
        EXPECT_NEAR(area, 4000.0f * c.amount, 0.1f);
        EXPECT_NEAR(bounds.x, c.min.x, 0.01f);
        EXPECT_NEAR(bounds.y, c.min.y, 0.01f);
        EXPECT_NEAR(bounds.x + bounds.width, c.max.x, 0.01f);
        EXPECT_NEAR(bounds.y + bounds.height, c.max.y, 0.01f);
    }
    image.SetFillAmount(0.0f);
    // Starts at one, so the expected zero can only come from Draw.
    float area = 1;
    Rect bounds;
    Draw(area, bounds);
    EXPECT_EQ(area, 0.0f) << "nothing at all at zero";
}

TEST_F(ImageFill, RadialFillSweepsFromItsOrigin)
{
    Image& dial = Box("Dial", {200, 200}, {100, 100}).GetSceneObject().AddComponent<Image>();   // 150..250
    dial.m_Type = ImageType::Filled;
    dial.m_FillMethod = FillMethod::Radial360;
    // At multiples of 45 degrees the swept area of a square is exactly the fill amount.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.75f}) {
        // An eighth of a turn cuts a triangle with two sides of 50, an area of 1250, which is
        // 0.125 of 10000. At 22.5 degrees it would be about 518 instead of 625, so such amounts
        // are not used.
        dial.SetFillAmount(amount);
        float area = 0;
        Rect bounds;
        Draw(area, bounds);
        EXPECT_NEAR(area, 10000.0f * amount, 0.5f) << amount;
    }
    // A quarter from the top, clockwise, is the top-right quadrant; anticlockwise the top-left.
    dial.m_FillOrigin = 2;
    dial.SetFillAmount(0.25f);
    float area = 0;
    Rect bounds;
    Draw(area, bounds);
    // The dial's centre is (200, 200), so the top-right quadrant has its left and bottom edges
    // there.
    EXPECT_NEAR(bounds.x, 200, 0.01f);
    EXPECT_NEAR(bounds.y, 200, 0.01f);
    dial.m_FillClockwise = false;
    Draw(area, bounds);
    // Swept the other way, the quadrant has its right edge on the centre line and its bottom edge
    // unchanged.
    EXPECT_NEAR(bounds.x + bounds.width, 200, 0.01f);
    EXPECT_NEAR(bounds.y, 200, 0.01f);
}
