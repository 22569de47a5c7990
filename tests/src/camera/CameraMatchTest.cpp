// The camera controller inside a real match of the game-flow fixture: it is the rig the match
// talks to, and when the game is decided the round mode stands it on the finish camera point of
// the player's team.
#include "tests/src/game/GameTestSupport.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraTypes.h"
#include "src/camera/FinishViewType.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/GameManager.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/RoundMode.h"
#include "src/game/TeamManager.h"
#include "src/game/TeamSpawnData.h"

#include "engine/render/Camera.h"

#include <memory>

namespace {

using namespace Game;
using namespace Controller;
using Controller::Camera::CameraController;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;
using Corekit::Delegate;
using Corekit::EventHandler;

class CameraMatchTest : public GameTest::GameFixture {
protected:
    CameraMatchTest()
    {
        Controller::Camera::RegisterCameraTypes(Engine::TypeRegistry::Get());
        EventHandler::Subscribe(RoundEvents::OnRoundPrepare, Delegate<>::FromCallable(onPrepare));
        EventHandler::Subscribe(RoundEvents::OnRoundStarted, Delegate<std::shared_ptr<Round>>::FromCallable(onStarted));
        EventHandler::Subscribe(Events::OnGameFinished, Delegate<GameFinish>::FromCallable(onGameFinished));

        Engine::SceneObject& rig = world.CreateObject("Camera Rig");
        rig.SetActive(false);
        rig.AddComponent<Engine::Camera>();
        controller = &rig.AddComponent<CameraController>();
        controller->m_ViewTypes.push_back(std::make_unique<Controller::Camera::FirstPerson>());
        controller->m_ViewTypes.push_back(std::make_unique<Controller::Camera::ThirdPerson>());
        controller->m_ViewTypes.push_back(std::make_unique<Controller::Camera::FinishViewType>());
        rig.SetActive(true);
    }
    ~CameraMatchTest() override { EventHandler::Clear(); }

    static void Kill(BaseCharacter* c)
    {
        c->Health()->ApplyDamage(1000, Engine::Vec3(0.0f), Engine::Vec3(0.0f), nullptr, nullptr, nullptr, false);
    }
    void WinRound(const TeamData* mine)
    {
        EventHandler::Execute(RoundEvents::OnPlayerEquipRoundWeapon);
        for (const TeamCharacters& t : TeamManager::Instance()->CharacterMap()) {
            if (t.team == mine) {
                continue;
            }
            for (const auto& ref : t.characters) {
                Kill(ref->Character());
            }
        }
    }

    CameraController* controller = nullptr;
    int prepares = 0;
    std::shared_ptr<Round> round;
    std::vector<GameFinish> outcomes;
    std::function<void()> onPrepare = [this] { ++prepares; };
    std::function<void(const std::shared_ptr<Round>&)> onStarted = [this](const std::shared_ptr<Round>& r) { round = r; };
    std::function<void(GameFinish)> onGameFinished = [this](GameFinish outcome) { outcomes.push_back(outcome); };
};

TEST_F(CameraMatchTest, TheDecidedGameStandsTheCameraOnThePlayersFinishPoint)
{
    Engine::Log::ScopedCapture capture;   // the fixture's characters are bare: keep their complaints quiet
    ASSERT_EQ(Controller::Character::ICameraRig::Current(), controller);
    LoadBaseScene();
    ASSERT_TRUE(StepUntil([&] { return prepares > 0; }));
    // The spawn chose the saved perspective (first person on a fresh store).
    EXPECT_TRUE(controller->IsFirstPersonView());

    const TeamData* mine = PlayerCharacter::Local()->GetSceneObject().GetComponent<TeamMember>()->Team();
    Map* map = MapManager::Instance()->CurrentMap();
    ASSERT_NE(map, nullptr);
    const Engine::Transform* point = map->GetTeamSpawnData(mine)->CameraFinishPoint();
    ASSERT_NE(point, nullptr);

    // The fixture's mode needs three points: three rounds won, each pause counted down.
    for (int i = 0; i < 3 && outcomes.empty(); ++i) {
        WinRound(mine);
        StepFrames(1);
        if (outcomes.empty() && round) {
            round->OnTimeEnded.Invoke();   // the HUD's after-round pause runs out
            StepFrames(1);
        }
    }
    ASSERT_EQ(outcomes, (std::vector<GameFinish>{GameFinish::Win}));
    EXPECT_NE(dynamic_cast<Controller::Camera::FinishViewType*>(controller->CurrentViewType()), nullptr);
    EXPECT_EQ(controller->GetTransform().GetPosition(), point->GetPosition());
    EXPECT_EQ(controller->GetTransform().GetRotation(), point->GetRotation());

    // Look input no longer moves it.
    controller->Move(40.0f, 10.0f, Engine::Vec2(3.0f, 3.0f));
    EXPECT_EQ(controller->GetTransform().GetPosition(), point->GetPosition());
}

} // namespace
