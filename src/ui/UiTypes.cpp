#include "src/ui/UiTypes.h"

#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITimer.h"

#include "engine/data/TypeRegistry.h"

namespace UI {

void RegisterUiTypes(Engine::TypeRegistry& r)
{
    r.Component<UITimer>("UITimer")
        .Field("value", &UITimer::value)
        .Field("changeStep", &UITimer::changeStep)
        .Field("endValue", &UITimer::endValue)
        .Field("RoutineHost", &UITimer::RoutineHost);
    r.Component<UIRoundTimer>("UIRoundTimer").Base<UITimer>();
}

} // namespace UI
