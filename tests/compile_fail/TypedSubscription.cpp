// Must compile: the twin of MistypedSubscription.cpp with the listener's types right, so that
// the other file's failure can only be the type mismatch.
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"
#include "src/core/Subscriptions.h"

namespace {

struct Listener {
    void OnPaused(bool) {}
};

} // namespace

void Probe(Listener& listener, Corekit::Subscriptions& subscriptions)
{
    Corekit::EventHandler::Subscribe(Controller::Events::OnMatchPaused, Corekit::Bind<&Listener::OnPaused>(&listener));
    subscriptions.Add(Controller::Events::OnMatchPaused, Corekit::Bind<&Listener::OnPaused>(&listener));
    Corekit::EventHandler::Execute(Controller::Events::OnMatchPaused, true);
}
