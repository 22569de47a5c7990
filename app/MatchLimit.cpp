/*
 * Counts decided matches from the bus for as long as the object lives and tells the frame loop
 * when to stop.
 */
#include "MatchLimit.h"

#include "engine/core/World.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

namespace App {

MatchLimit::MatchLimit(int matches) : m_limit(matches)
{
    Corekit::EventHandler::Subscribe(Controller::Events::OnGameFinished, Corekit::Bind<&MatchLimit::OnGameFinished>(this));
}

MatchLimit::~MatchLimit()
{
    Corekit::EventHandler::Unsubscribe(Controller::Events::OnGameFinished, Corekit::Bind<&MatchLimit::OnGameFinished>(this));
}

void MatchLimit::OnGameFinished(Game::GameFinish)
{
    ++m_decided;
    if (const Engine::World* world = Engine::World::TryCurrent()) {
        m_decidedFrame = world->GetTime().frameCount;
    }
}

// With a limit of 2 and the second decision in frame 100, frame 100 gives false and 101 true; a
// limit of 0 never stops the run.
bool MatchLimit::ShouldStop(std::uint64_t frame) { return m_limit > 0 && m_decided >= m_limit && frame > m_decidedFrame; }

} // namespace App
