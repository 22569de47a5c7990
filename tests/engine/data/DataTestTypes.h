/*
 * Defines an enum, plain records, data assets and a component, and enters them in the TypeRegistry
 * under the names that documents use. Register has to run before such a document is read, since an
 * unregistered type or key is refused. Assets refer to each other by path, while a Holder can also
 * refer to objects and components of its own document.
 */
#pragma once
// Small types that exercise every kind of field the data layer reads.
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/setup/EngineTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace DataTest {

// The values leave a gap, so a name can't be mistaken for its position in the list.
enum class Mood { Calm = 0, Angry = 3 };

struct Move : Engine::Reflected {
    float m_Speed = 1.0f;
};
struct Jump : Move {
    float m_Height = 2.0f;
};
// Used by value inside WeaponData. It is not derived from Move, which makes it a wrong kind for
// Holder::m_Moves.
struct Range : Engine::Reflected {
    float m_Min = 0.0f;
    float m_Max = 1.0f;
};

struct WeaponData : Engine::DataAsset {
    std::string m_Title;
    int m_FireCount = 1;
    Mood m_Mood = Mood::Calm;
    Engine::Color m_Tint = Engine::Color::White;
    Range m_Spread;
    std::vector<int> m_Orders;

    // Adds to the list without clearing it. Equal bounds pass: only a minimum strictly above the
    // maximum is reported.
    void Validate(std::vector<std::string>& problems) const
    {
        if (m_Spread.m_Min > m_Spread.m_Max) {
            problems.push_back("m_Spread: the minimum is above the maximum");
        }
    }
};

struct Loadout : Engine::DataAsset {
    Engine::AssetRef<WeaponData> m_Primary;
    std::vector<Engine::AssetRef<WeaponData>> m_Spares;
};

// Names a scene (required) and a picture file by path.
struct Level : Engine::DataAsset {
    std::string m_Scene;
    // May be left out, unlike m_Scene.
    std::string m_Picture;
};

class Holder : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> m_Target;
    Engine::Ref<Holder> m_Peer;
    Engine::AssetRef<WeaponData> m_Weapon;
    Engine::TemplateRef m_Spawn;
    // Each element is owned through its base type, so a document has to name the kind and a clone
    // has to make new objects.
    std::vector<std::unique_ptr<Move>> m_Moves;
    Engine::Vec3 m_Offset{0.0f};
    Engine::Quat m_Turn{1, 0, 0, 0};
    float m_Value = 0.0f;
};

inline void Register()
{
    auto& r = Engine::TypeRegistry::Get();
    Engine::RegisterEngineTypes(r);
    r.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    r.Plain<Move>("Move").Field("m_Speed", &Move::m_Speed);
    // Base<Move> ties Jump to Move, so a Jump is accepted in a list of moves.
    r.Plain<Jump>("Jump").Base<Move>().Field("m_Height", &Jump::m_Height);
    r.Plain<Range>("Range").Field("m_Min", &Range::m_Min).Field("m_Max", &Range::m_Max);
    r.Asset<WeaponData>("WeaponData")
        .Check<&WeaponData::Validate>()
        .Field("m_Title", &WeaponData::m_Title)
        .Field("m_FireCount", &WeaponData::m_FireCount)
        .Field("m_Mood", &WeaponData::m_Mood)
        .Field("m_Tint", &WeaponData::m_Tint)
        .Field("m_Spread", &WeaponData::m_Spread)
        .Field("m_Orders", &WeaponData::m_Orders);
    // Required applies to the field added just before it, m_Scene, so its place in the chain
    // matters.
    r.Asset<Level>("Level")
        .PathField("m_Scene", &Level::m_Scene, Engine::PathKind::Scene)
        .Required()
        .PathField("m_Picture", &Level::m_Picture, Engine::PathKind::File);
    r.Asset<Loadout>("Loadout").Field("m_Primary", &Loadout::m_Primary).Field("m_Spares", &Loadout::m_Spares);
    r.Component<Holder>("Holder")
        .Field("m_Target", &Holder::m_Target)
        .Field("m_Peer", &Holder::m_Peer)
        .Field("m_Weapon", &Holder::m_Weapon)
        .Field("m_Spawn", &Holder::m_Spawn)
        .Field("m_Moves", &Holder::m_Moves)
        .Field("m_Offset", &Holder::m_Offset)
        .Field("m_Turn", &Holder::m_Turn)
        .Field("m_Value", &Holder::m_Value);
}

} // namespace DataTest
