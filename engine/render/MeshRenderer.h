#pragma once
// MeshRenderer: draws one primitive mesh (see Mesh.h) with the object's transform.
//
// A composed model (a character, a weapon) is a hierarchy: each part is a MeshRenderer on a child
// of the bone it follows, so animation moves the parts by moving the bones.
//
//   {"type": "MeshRenderer", "m_Mesh": "Capsule", "m_Color": "#D04040"}
//   {"type": "MeshRenderer", "m_Mesh": "Quad", "m_Texture": "Textures/Hole.png", "m_Mode": "Decal"}
//
// Modes: Opaque (lit, depth-written), Decal (drawn onto surfaces just behind it, alpha-blended),
// Transparent (alpha-blended, back to front), Additive (glows, muzzle flashes; fades to black in
// fog). Non-opaque quads are two-sided.
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Mesh.h"

#include <string>

namespace Engine {

class Texture;

enum class RenderMode : std::uint8_t { Opaque, Decal, Transparent, Additive };

class MeshRenderer : public Component {
public:
    MeshKind m_Mesh = MeshKind::Box;
    Color m_Color = Color::White;
    std::string m_Texture;                 // image under the asset root; empty: flat colour
    RenderMode m_Mode = RenderMode::Opaque;
    bool m_Lit = true;                     // false: the colour as is (effects, markers)

    // The texture drawn (null: flat colour). Setting one replaces what m_Texture named.
    const Texture* GetTexture() const { return m_drawnTexture; }
    void SetTexture(const Texture* texture) { m_drawnTexture = texture; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class EnabledList<MeshRenderer>;
    const Texture* m_drawnTexture = nullptr;
    bool m_textureResolved = false;
    int m_listSlot = -1;
};

} // namespace Engine
