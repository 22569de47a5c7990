/*
 * Maps the perspective to one stored boolean, so getter and setter must share Key.
 */
#include "src/core/SavedPerspective.h"

#include "src/core/StoredPrefs.h"

namespace Corekit::SavedPerspective {

bool IsFirstPerson() { return StoredPrefs::GetBool(Key, true); }

void SetFirstPerson(bool firstPerson) { StoredPrefs::SetBool(Key, firstPerson); }

} // namespace Corekit::SavedPerspective
