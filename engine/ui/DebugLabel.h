#pragma once
// DebugLabel: immediate-mode text for developer readouts (frame rate, state dumps).
//
//   void FpsReadout::OnImmediateGui() override
//   {
//       DebugLabel::Draw(Rect{10, 10, 200, 30}, m_text);    // this frame only
//   }
//
// The rectangle is in screen pixels measured from the top-left corner, y down, as editor GUIs
// have it. Labels are drawn with a dark outline so they read on any background: over
// everything, or (`LabelLayer::Scene`, for names floating over characters) over the 3D view but
// under the screen's canvases, so a menu, a panel or an ad hides them. Storage is fixed (MaxLabels, MaxCharacters per frame); the excess is dropped.
// Without a renderer the labels are simply never drawn.
#include "engine/math/Types.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Rect.h"

#include <cstddef>
#include <string_view>

namespace Engine {

class DrawList2D;

enum class LabelLayer { Screen, Scene };

class DebugLabel {
public:
    static constexpr std::size_t MaxLabels = 256;
    static constexpr std::size_t MaxCharacters = 16384;

    static void Draw(const Rect& rect, std::string_view text, const Color& color = Color::White, float fontSize = 18.0f,
                     TextAnchor alignment = TextAnchor::UpperLeft, LabelLayer layer = LabelLayer::Screen);

    // --- UI system side -----------------------------------------------------------------------
    // Appends this frame's labels of `layer` to `list`; flushing the screen layer, drawn last,
    // forgets them all.
    static void Flush(DrawList2D& list, int screenHeight, LabelLayer layer = LabelLayer::Screen);
    static std::size_t PendingCount();
    static void Discard();
};

} // namespace Engine
