/*
 * Describes the audio types to the type registry, pairing each authored field name with the member
 * that holds its value.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClipSet.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

void RegisterAudioTypes(TypeRegistry& r)
{
    // Registered as a path of kind Sound, unlike the ordinary fields below.
    r.Plain<AudioClipRef>("AudioClipRef").PathField("m_Name", &AudioClipRef::m_Name, PathKind::Sound);
    r.Component<AudioSource>("AudioSource")
        .Field("m_Clip", &AudioSource::m_Clip)
        .Field("m_Volume", &AudioSource::m_Volume)
        .Field("m_Spatial", &AudioSource::m_Spatial)
        .Field("m_MinDistance", &AudioSource::m_MinDistance)
        .Field("m_MaxDistance", &AudioSource::m_MaxDistance)
        .Field("m_Loop", &AudioSource::m_Loop)
        .Field("m_PlayOnStart", &AudioSource::m_PlayOnStart);
    r.Component<AudioListener>("AudioListener");
    r.Asset<AudioClipSet>("AudioClipSet").Field("clips", &AudioClipSet::clips);
    // Authored data spells this key m_Clips, while the asset form above uses clips; changing
    // either string would break data already written with it.
    r.Plain<AudioClipSetSerializable>("AudioClipSetSerializable").Field("m_Clips", &AudioClipSetSerializable::m_Clips);
}

} // namespace Engine
