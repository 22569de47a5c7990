#pragma once
// DebugUtils: a wire sphere for the debug view (three unit circles of 16 points, scaled).
//
//   DebugUtils::DrawSphere(target, 0.5f, Engine::Color::Yellow, 2.0f);   // lasts two seconds
#include "engine/math/Types.h"

#include <vector>

namespace Services {

class DebugUtils {
public:
    // 3 x len points (x, y, z, 1): circle i in the xy plane, then yz, then zx.
    static std::vector<Engine::Vec4> MakeUnitSphere(int len);
    // The 48 points of MakeUnitSphere(16), built once.
    static const std::vector<Engine::Vec4>& UnitSphere();
    static void DrawSphere(const Engine::Vec3& pos, float radius, const Engine::Color& color, float duration);
};

} // namespace Services
