#pragma once
// UITouchControls: draws the touch controls that the input layer reads (Input/TouchLayout),
// so a phone player can find them:
//   - the floating stick: its base where the thumb landed on the left half and the knob under
//     the thumb; while no thumb is on it, a fainter stick at its rest spot says where it is;
//   - an icon in the look area;
//   - one round, semi-transparent button per layout button, with the icon its name maps to,
//     brighter while held.
// Everything is placed in fractions of the screen, as the layout is, so it fits 16:9 to 20:9.
// Shown while touch input is in use (a finger touched the screen, or --touch); it lives on the
// input overlay, so it comes and goes with it.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <string>
#include <vector>

namespace UI {

struct TouchButtonIcon : Engine::Reflected {
    std::string m_Button;                       // the layout button's input name
    Engine::AssetRef<Engine::Sprite> m_Icon;
};

class UITouchControls final : public Engine::Component {
public:
    Engine::AssetRef<Engine::Sprite> m_StickBaseSprite;
    Engine::AssetRef<Engine::Sprite> m_StickKnobSprite;
    Engine::AssetRef<Engine::Sprite> m_ButtonSprite;   // the round face behind each icon
    Engine::AssetRef<Engine::Sprite> m_LookSprite;     // optional
    std::vector<TouchButtonIcon> m_Icons;
    Engine::Color m_FaceColor{1.0f, 1.0f, 1.0f, 0.22f};
    Engine::Color m_HeldFaceColor{1.0f, 1.0f, 1.0f, 0.45f};
    Engine::Color m_IconColor{1.0f, 1.0f, 1.0f, 0.85f};
    Engine::Color m_StickColor{1.0f, 1.0f, 1.0f, 0.5f};
    float m_RestAlpha = 0.5f;                    // the stick's alpha factor while no thumb is on it
    Engine::Vec2 m_StickRest{0.17f, 0.7f};       // screen fraction from the top-left corner
    float m_KnobScale = 0.5f;                    // knob diameter over base diameter
    float m_LookIconSize = 0.1f;                 // in screen heights

    bool IsShown() const;
    std::size_t ButtonCount() const { return m_faces.size(); }

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    void Build();
    Engine::Image& MakeImage(const char* name, const Engine::Sprite* sprite, const Engine::Color& color);
    void PlaceCircle(Engine::Image& image, Engine::Vec2 centerFraction, float diameterHeights);

    Engine::Ref<Engine::SceneObject> m_root;
    Engine::Ref<Engine::Image> m_stickBase;
    Engine::Ref<Engine::Image> m_stickKnob;
    std::vector<Engine::Ref<Engine::Image>> m_faces;   // per layout button, in layout order
    std::vector<std::string> m_faceNames;
};

} // namespace UI
