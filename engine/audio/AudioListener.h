#pragma once
// AudioListener: the ears of the scene, put on the main camera. When several are enabled the one
// enabled last hears; with none, the listener stays at the origin looking along +z.
#include "engine/core/Component.h"

namespace Engine {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // The listener that hears now, or null.
    static AudioListener* Active();
};

} // namespace Engine
