/*
 * Keeps the current rig as one unowned pointer; Unregister compares first, so a replaced rig
 * leaving late cannot clear its successor.
 */
#include "src/character/CameraRig.h"

namespace Controller::Character {

namespace {
ICameraRig* g_rig = nullptr;
}

ICameraRig* ICameraRig::Current() { return g_rig; }

void ICameraRig::Register(ICameraRig* rig) { g_rig = rig; }

void ICameraRig::Unregister(ICameraRig* rig)
{
    if (g_rig == rig) {
        g_rig = nullptr;
    }
}

} // namespace Controller::Character
