#pragma once
// Text: a string drawn with the default font inside its rectangle.
//
//   {"type": "Text", "m_Text": "Fivefold", "m_FontSize": 64, "m_Alignment": "MiddleCenter",
//    "m_Color": "#FFFFFF"}
//
// Lines wrap at spaces to the rectangle's width unless m_Wrap is false; text that does not fit
// overflows (the layout never hides characters). Texts are not raycast targets by default, so a
// label over a button does not swallow its clicks. Preferred size (for layout groups and
// fitters): the unwrapped text. Change the text with SetText, which tells the layout; after the
// text went live, a size or spacing written directly needs RectTransform::MarkLayoutDirty.
#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>

namespace Engine {

class Text : public Graphic {
public:
    std::string m_Text;
    float m_FontSize = 28.0f;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_Wrap = true;
    float m_LineSpacing = 1.0f;

    Text() { m_RaycastTarget = false; }

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string_view text);

    void Populate(UiGeometry& geometry, const Rect& rect) const override;
    bool GetPreferredSize(Vec2& size) const override;

private:
    // Measuring is cheap but layout asks often; keep the last answer.
    mutable std::string m_measuredText;
    mutable float m_measuredFontSize = -1.0f;
    mutable float m_measuredSpacing = -1.0f;
    mutable Vec2 m_measured{0.0f};
};

} // namespace Engine
