#pragma once
// A companion component that its character initialises once, when the spawner gives the
// character its actor id (the inventory adds its start contents then). The character finds it
// through this interface because the part may live in a folder the character must not see.
namespace Corekit {

class ICharacterPart {
public:
    virtual void InitializeWithCharacter() = 0;

protected:
    ~ICharacterPart() = default;
};

} // namespace Corekit
