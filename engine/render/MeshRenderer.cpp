/*
 * Lists a renderer while it is enabled and loads its named texture the first time that happens.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

namespace Engine {

void MeshRenderer::OnEnable()
{
    if (!m_textureResolved) {
        // Set before loading, so a missing image is tried and warned about once, not on each
        // re-enable. A texture given to SetTexture before then wins over the name.
        m_textureResolved = true;
        if (!m_Texture.empty() && !m_drawnTexture) {
            m_drawnTexture = Texture::Load(m_Texture);
            if (!m_drawnTexture) {
                Log::Warning("'{}': texture '{}' not found; drawing its colour only", GetSceneObject().GetName(),
                             m_Texture);
            }
        }
    }
    EnabledList<MeshRenderer>::Add(*this);
}

void MeshRenderer::OnDisable() { EnabledList<MeshRenderer>::Remove(*this); }

} // namespace Engine
