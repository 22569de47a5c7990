#pragma once
// AdServiceSlot: where the game finds one ad SDK. It answers with the local layer unless a
// platform build (or a test) installed another implementation of the same interface.
//
//   using Attribution = AdServiceSlot<IAttribution, LocalAttribution>;
//   Attribution::Current().Connect();
//   Attribution::SetCurrent(&phoneAttribution);   // null: the local layer again
//
// Main thread only.
namespace Engine::Ads {

template <typename Interface, typename LocalLayer>
struct AdServiceSlot {
    static LocalLayer& Local()
    {
        static LocalLayer local;
        return local;
    }
    static Interface& Current() { return s_current ? *s_current : Local(); }
    static void SetCurrent(Interface* service) { s_current = service; }

private:
    static inline Interface* s_current = nullptr;
};

} // namespace Engine::Ads
