#pragma once
// Root of every type the data layer can build from JSON: components, data assets and the plain
// objects that sit in their fields. Single inheritance from here down keeps field access a plain
// static_cast.
namespace Engine {

class Reflected {
public:
    virtual ~Reflected() = default;
};

} // namespace Engine
