#pragma once
// OverlaySource: what the renderer draws over the 3D view. The UI module implements it, which
// keeps the renderer free of any knowledge of widgets (and the UI free of GL).
#include "engine/render/DrawList2D.h"

namespace Engine {

class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    // Immediate-mode labels of things in the scene (names over characters), under the canvases.
    virtual void BuildSceneLabels(DrawList2D& list) = 0;
    // The retained UI (canvases), drawn right after the cameras and the scene labels.
    virtual void BuildCanvases(DrawList2D& list) = 0;
    // Immediate-mode labels drawn by this frame's OnImmediateGui hooks, on top of everything.
    virtual void BuildLabels(DrawList2D& list) = 0;
};

} // namespace Engine
