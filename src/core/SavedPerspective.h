#pragma once
// The camera perspective the player chose last (first or third person), kept in the stored
// preferences. The camera switches it, the animator monitors read it when no camera rig is up,
// and the saved progress lists it with the other keys; all of them go through here.
namespace Corekit::SavedPerspective {

inline constexpr const char* Key = "IsFirstPerson";

bool IsFirstPerson();   // true when nothing was saved yet
void SetFirstPerson(bool firstPerson);

} // namespace Corekit::SavedPerspective
