// Must not compile: a listener taking int subscribed to an event that carries bool. The same
// file with the listener's types right is TypedSubscription.cpp. PROBE selects which typed call
// is wrong, so each entry point is checked on its own.
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/core/Subscriptions.h"

namespace {

struct Listener {
    void OnPaused(int) {}
};

} // namespace

void Probe(Listener& listener, Corekit::Subscriptions& subscriptions)
{
#if PROBE == 1
    Corekit::EventHandler::Subscribe(Controller::Events::OnMatchPaused, Corekit::Bind<&Listener::OnPaused>(&listener));
#elif PROBE == 2
    subscriptions.Add(Controller::Events::OnMatchPaused, Corekit::Bind<&Listener::OnPaused>(&listener));
#else
    // Raising with a value that does not convert to the event's bool.
    Corekit::EventHandler::Execute(Controller::Events::OnMatchPaused, std::string_view("yes"));
#endif
    (void)listener;
    (void)subscriptions;
}
