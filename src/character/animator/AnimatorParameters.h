#pragma once
// The animation parameters the game drives on a character's animator, with their hashes
// (computed at compile time), and the item state values. Every character controller declares
// these parameters (assets/Animation/Character/); the monitors write them through
// AnimatorParameterSet.
//
//   animator.SetInteger(AnimatorParameters::AbilityIndexHash, 2);
//   animator.SetInteger(AnimatorParameters::SlotItemStateHash[slot], AnimatorStates::ReloadState);
//
// Kinds: Horizontal, Forward (float, -1..1 smoothed input); IsMoving (bool); AbilityIndex,
// AbilityIntData (int, -1 when no ability); AbilityChange (trigger); Slot<n>ItemId,
// Slot<n>ItemState, Slot<n>ItemSubstate (int); Slot<n>ItemStateChange (trigger).
#include "engine/animation/AnimatorHash.h"

#include <array>
#include <string_view>

namespace Controller::Character {

struct AnimatorParameters {
    static constexpr int SlotCount = 2;

    static constexpr std::string_view Horizontal = "Horizontal";
    static constexpr std::string_view Forward = "Forward";
    static constexpr std::string_view IsMoving = "IsMoving";
    static constexpr std::string_view AbilityIndex = "AbilityIndex";
    static constexpr std::string_view AbilityIntData = "AbilityIntData";
    static constexpr std::string_view AbilityChange = "AbilityChange";
    static constexpr std::array<std::string_view, SlotCount> SlotItemId = {"Slot0ItemId", "Slot1ItemId"};
    static constexpr std::array<std::string_view, SlotCount> SlotItemState = {"Slot0ItemState", "Slot1ItemState"};
    static constexpr std::array<std::string_view, SlotCount> SlotItemStateChange = {"Slot0ItemStateChange",
                                                                                    "Slot1ItemStateChange"};
    static constexpr std::array<std::string_view, SlotCount> SlotItemSubstate = {"Slot0ItemSubstate",
                                                                                 "Slot1ItemSubstate"};

    static constexpr int HorizontalHash = Engine::AnimatorNameHash(Horizontal);
    static constexpr int ForwardHash = Engine::AnimatorNameHash(Forward);
    static constexpr int IsMovingHash = Engine::AnimatorNameHash(IsMoving);
    static constexpr int AbilityIndexHash = Engine::AnimatorNameHash(AbilityIndex);
    static constexpr int AbilityIntDataHash = Engine::AnimatorNameHash(AbilityIntData);
    static constexpr int AbilityChangeHash = Engine::AnimatorNameHash(AbilityChange);
    static constexpr std::array<int, SlotCount> SlotItemIdHash = {Engine::AnimatorNameHash(SlotItemId[0]),
                                                                  Engine::AnimatorNameHash(SlotItemId[1])};
    static constexpr std::array<int, SlotCount> SlotItemStateHash = {Engine::AnimatorNameHash(SlotItemState[0]),
                                                                     Engine::AnimatorNameHash(SlotItemState[1])};
    static constexpr std::array<int, SlotCount> SlotItemStateChangeHash = {
        Engine::AnimatorNameHash(SlotItemStateChange[0]), Engine::AnimatorNameHash(SlotItemStateChange[1])};
    static constexpr std::array<int, SlotCount> SlotItemSubstateHash = {Engine::AnimatorNameHash(SlotItemSubstate[0]),
                                                                        Engine::AnimatorNameHash(SlotItemSubstate[1])};
};

// Values of the Slot<n>ItemState parameter.
struct AnimatorStates {
    static constexpr int DefaultState = 0;
    static constexpr int UseState = 1;
    static constexpr int ReloadState = 2;
    static constexpr int AimState = 3;
    static constexpr int SpecialState = 4;
};

// Values of the Slot<n>ItemSubstate parameter.
struct AnimatorDefaultSubStates {
    static constexpr int DefaultState = 0;
};
struct AnimatorUseSubStates {
    static constexpr int UseIdleState = 0;
    static constexpr int UseDefaultState = 1;
};

} // namespace Controller::Character
