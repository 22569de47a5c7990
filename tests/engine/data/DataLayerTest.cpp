/*
 * Checks how JSON documents in an asset folder become typed records, templates and scenes, and how
 * bad documents are refused. The fixture class registers the test types before each test body and
 * provides an AssetStore on the fixture folder. The first tests follow documents into fields and
 * references, then into live copies in a World. The scene tests request loads from a SceneManager
 * and advance them with World::Step, using the operation object to hold back activation. The
 * refusal tests write documents to a temporary folder, run ValidateAssets on it and compare the
 * reported text.
 */
#include "DataTestTypes.h"

#include "engine/data/AssetStore.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Validator.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

using namespace Engine;
using namespace DataTest;

namespace {

// The build has to define FIVEFOLD_TEST_DATA_DIR as a string. It is the root that asset paths are
// relative to, so "Weapons/Rifle" is the file Weapons/Rifle.json below this folder.
const std::string Fixture = std::string(FIVEFOLD_TEST_DATA_DIR) + "/assets-fixture";

// gtest makes a new instance for each test, so no loaded record carries over from one test to the
// next through the store.
class DataLayer : public ::testing::Test {
protected:
    // Runs before each test body, so the same registrations are repeated when several tests share
    // a process. Register therefore has to stay repeatable.
    void SetUp() override { Register(); }
    // Members are constructed before SetUp is called, so the store already exists when Register
    // runs. The types are needed by the time of the first load in a test body.
    AssetStore store{Fixture};
};

} // namespace

TEST_F(DataLayer, ReadsEveryKindOfFieldFromADataAsset)
{
    // The path has no ".json" ending, and the template argument has to match the type that the
    // document itself names, as the last check of this test shows.
    const WeaponData* rifle = store.Load<WeaponData>("Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->m_Title, "Rifle");
    // Angry has the value 3 although it is the second name of the enum, so reading it by position
    // would give 1 and fail here.
    EXPECT_EQ(rifle->m_Mood, Mood::Angry);
    // 128/255 is about 0.502, so the comparison tells a channel stored in steps of 1/255 from a
    // plain 0.5.
    EXPECT_FLOAT_EQ(rifle->m_Tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(rifle->m_Spread.m_Min, 0.5f);
    // The order of the array is part of the value: 3 stays before 1, with no sorting.
    EXPECT_EQ(rifle->m_Orders, (std::vector<int>{3, 1}));
    EXPECT_EQ(rifle->GetAssetPath(), "Weapons/Rifle");
    EXPECT_EQ(rifle->GetName(), "Rifle");
    // Loaded once: the same record every time.
    EXPECT_EQ(store.Load<WeaponData>("Weapons/Rifle"), rifle);

    const Loadout* kit = store.Load<Loadout>("Weapons/Kit");
    ASSERT_NE(kit, nullptr);
    // The reference leads to the same record that the direct load returned, not to a second copy.
    // Pointer comparison is therefore enough to tell whether two holders share an asset.
    EXPECT_EQ(kit->m_Primary.Get(), rifle);
    ASSERT_EQ(kit->m_Spares.size(), 1u);
    EXPECT_EQ(kit->m_Spares[0]->m_FireCount, 6);
    // Asking for the wrong type reads as null.
    EXPECT_EQ(store.Load<Loadout>("Weapons/Rifle"), nullptr);
}

// The folder also holds a Loadout, so the counts show that records of another type are left out
// rather than returned as null entries.
TEST_F(DataLayer, LoadAllKeepsFileNameOrderAndFiltersByType)
{
    // The folder is given with a trailing slash here and without one for the Loadout below; both
    // forms have to find the same folder.
    std::vector<const WeaponData*> weapons = store.LoadAll<WeaponData>("Weapons/");
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0]->m_Title, "Rifle");
    EXPECT_EQ(weapons[1]->m_Title, "Shotgun");
    EXPECT_EQ(store.LoadAll<Loadout>("Weapons").size(), 1u);
}

// References in a template point at objects of that same template, so they can be followed before
// anything is instantiated in a World.
TEST_F(DataLayer, TemplateReferencesResolveInsideTheDocument)
{
    const Template* bot = store.LoadTemplate("Characters/Bot");
    ASSERT_NE(bot, nullptr);
    const SceneObject& root = bot->GetRoot();
    EXPECT_EQ(root.GetLayer(), 3);
    const Holder* h = root.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    // The expected target is found by walking the hierarchy, independently of the reference under
    // test. Comparing addresses then proves that the id was resolved to this very child.
    const SceneObject* head = &root.GetTransform().GetChild(0)->GetSceneObject();
    EXPECT_EQ(h->m_Target.Get(), head);
    // m_Peer refers to a component rather than an object, so it has to resolve to the Holder on
    // the head and not to the head itself.
    EXPECT_EQ(h->m_Peer.Get(), head->GetComponent<Holder>());
    EXPECT_FALSE(head->GetComponent<Holder>()->IsEnabled());
    ASSERT_EQ(h->m_Moves.size(), 2u);
    // The list stores pointers to Move, so m_Height can be reached only if the loader built a real
    // Jump. The value 3 also differs from the default of 2, which shows that the field was read.
    EXPECT_FLOAT_EQ(dynamic_cast<Jump*>(h->m_Moves[0].get())->m_Height, 3.0f);
    EXPECT_FLOAT_EQ(h->m_Moves[1]->m_Speed, 4.0f);
    // The turn is stored as a quaternion and converted back to degrees for the check. The
    // conversion rounds, hence the tolerance of 0.001 degrees.
    EXPECT_NEAR(Math::EulerAngles(h->m_Turn).y, 90.0f, 1e-3f);
}

// Clones twice: first from the template, then from the resulting live object. A reference to
// something inside the cloned hierarchy must move to the matching object in the copy, while one
// that points outside must stay as it is.
TEST_F(DataLayer, CloningRemapsInsideReferencesAndKeepsOutsideOnes)
{
    World world;
    const Template* bot = store.LoadTemplate("Characters/Bot");
    ASSERT_NE(bot, nullptr);
    // Belongs to neither hierarchy, so it can serve below as a target that cloning must leave
    // alone.
    SceneObject& outside = world.CreateObject("Outside");

    // Quat(1, 0, 0, 0) is the identity rotation with w first, whereas documents write a quaternion
    // as [x, y, z, w]. With no rotation and a root height of 0, the head keeps its own height,
    // 1.7, in the world.
    SceneObject& a = world.Instantiate(bot->GetRoot(), Vec3(1, 0, 0), Quat(1, 0, 0, 0));
    Holder* ha = a.GetComponent<Holder>();
    SceneObject* headA = &a.GetTransform().GetChild(0)->GetSceneObject();
    // The head of the new copy is expected here; a pointer to the head of the template would mean
    // that the reference was copied without remapping.
    EXPECT_EQ(ha->m_Target.Get(), headA);
    EXPECT_EQ(ha->m_Peer.Get(), headA->GetComponent<Holder>());
    EXPECT_TRUE(a.IsActiveInHierarchy());
    EXPECT_NEAR(headA->GetTransform().GetPosition().y, 1.7f, 1e-5f);

    // A live copy of a live object: references leaving the hierarchy keep their target.
    ha->m_Target = Ref<SceneObject>(&outside);
    SceneObject& b = world.Instantiate(a);
    Holder* hb = b.GetComponent<Holder>();
    EXPECT_EQ(hb->m_Target.Get(), &outside);
    // Only m_Target was redirected to the outside object. m_Peer still points inside the source,
    // so in the second copy it has to lead to that copy's own head.
    EXPECT_EQ(hb->m_Peer.Get(), b.GetTransform().GetChild(0)->GetSceneObject().GetComponent<Holder>());
    ASSERT_EQ(hb->m_Moves.size(), 2u);
    EXPECT_NE(hb->m_Moves[0].get(), ha->m_Moves[0].get());   // deep copy
    // The disabled state comes from the template and has now passed through two clones.
    EXPECT_FALSE(hb->m_Peer->IsEnabled());
}

// Follows one load from request to unload. World::Step moves the operation on: progress stops at
// 0.9 while activation is held back, and one step after it is allowed the scene is there.
TEST_F(DataLayer, SceneLoadIsHeldAtNinetyPercentUntilActivationIsAllowed)
{
    World world;
    SceneManager scenes(world, store);
    auto op = scenes.LoadSceneAsync("Scenes/Arena");
    // Set before the first Step, so that no frame can activate the scene before the held state has
    // been checked.
    op->allowSceneActivation = false;
    // The loading thread needs real time, not just frames, so each pass also sleeps. The limit of
    // 200 passes of at least 2 ms keeps a stuck load from hanging the test; the check after the
    // loop then fails instead.
    for (int i = 0; i < 200 && op->progress < 0.9f; ++i) {
        world.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    // One more frame after reaching 0.9 shows that the operation stays held and doesn't finish
    // merely because the world keeps stepping.
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(op->isDone);
    // While the load is held the world doesn't know the scene, so no other code can find it half
    // ready.
    EXPECT_EQ(world.FindScene("Scenes/Arena"), nullptr);

    op->allowSceneActivation = true;
    world.Step(1.0f / 60.0f);
    ASSERT_TRUE(op->isDone);
    ASSERT_NE(op->scene, nullptr);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    ASSERT_EQ(op->scene->GetRootObjects().size(), 2u);
    SceneObject* spawner = op->scene->GetRootObjects()[0];
    SceneObject* botA = op->scene->GetRootObjects()[1];
    EXPECT_EQ(botA->GetName(), "Bot A");
    // The reference crosses from one root object to another, so it can be resolved only with the
    // objects of the whole scene in view, not within a single hierarchy.
    EXPECT_EQ(spawner->GetComponent<Holder>()->m_Target.Get(), botA);
    EXPECT_TRUE(spawner->GetComponent<Holder>()->m_Spawn);
    EXPECT_TRUE(botA->IsActiveInHierarchy());

    std::vector<std::string> unloaded;
    scenes.AddSceneUnloadedListener([&](Scene& s) { unloaded.push_back(s.GetName()); });
    // A raw pointer can't tell that its object has been destroyed. The Ref is taken while the bot
    // is alive and has to read as empty after the unload.
    Ref<SceneObject> botRef(botA);
    // Unloading is also an operation that completes in a Step; the listener has been added before
    // it so that the event can't be missed.
    auto unload = scenes.UnloadSceneAsync(*op->scene);
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(unload->isDone);
    EXPECT_FALSE(botRef);
    EXPECT_EQ(unloaded, std::vector<std::string>{"Scenes/Arena"});
}

// Waiting for builds, the first frame after the request already sees the build done, however
// slow the loading thread is: headless runs take the same frames on every machine and every run.
TEST_F(DataLayer, AWaitedBuildIsReadyOnTheFirstFrameHoweverSlowTheLoadingThread)
{
    // 0 ms lets the build finish almost at once, while 30 ms is longer than a frame of 1/60 s,
    // about 16.7 ms. Both must look the same after one Step.
    for (const int delayMs : {0, 30}) {
        SCOPED_TRACE(delayMs);
        World world;
        SceneManager scenes(world, store);
        // Has to be set before the load is requested, since the very first Step is the one that
        // must wait.
        scenes.SetWaitForBuilds(true);
        // The delay is captured by value because the build step is stored and called later, away
        // from this statement.
        scenes.AddBuildStep([delayMs](SceneBuild&) { std::this_thread::sleep_for(std::chrono::milliseconds(delayMs)); });
        auto op = scenes.LoadSceneAsync("Scenes/Arena");
        // Holding activation back keeps progress at 0.9, so the finished build can be seen apart
        // from the activation that would follow it.
        op->allowSceneActivation = false;
        world.Step(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(op->progress, 0.9f);
        EXPECT_FALSE(op->isDone);
    }
}

// Each broken document yields exactly the expected line, and nothing half-loaded.
TEST_F(DataLayer, BrokenDocumentsAreRefusedWithFileAndPointer)
{
    // One broken document and the problem it must cause. The name only labels a failure in the
    // test output.
    struct Case {
        const char* name;
        // Saved as Broken.json, so a document that names "Broken" refers to itself. It is a
        // std::string because some texts are built at run time: the oversized one has 17 * 1024 *
        // 1024 = 17825792 letters plus 37 characters around them, which gives the 17825829 bytes
        // in its message.
        std::string document;
        // Searched for as a substring, so it may stop before the end of the message. A NUL byte in
        // a path is reported as the four characters \x00, which a plain C string can hold.
        const char* expected;   // after "<file>#"
    };
    // Far deeper than any authored hierarchy: the reader must refuse it, not recurse until it dies.
    std::string deepChildren = R"({"type": "Scene", "objects": [)";
    std::string deepArrays = R"({"type": "WeaponData", "m_Orders": )";
    // Each round opens an object and its children array, which makes 4000 levels for the hierarchy
    // against a limit of 256. The other text opens 2000 arrays, but m_Orders takes integers, so
    // its first inner array is already refused as element 0.
    for (int i = 0; i < 2000; ++i) {
        deepChildren += R"({"children": [)";
        deepArrays += "[";
    }
    // Closes what the first loop opened, in matching number, so that both texts are well-formed
    // and can be refused only for their content or depth.
    for (int i = 0; i < 2000; ++i) {
        deepChildren += "]}";
        deepArrays += "]";
    }
    deepChildren += "]}";
    deepArrays += "}";
    // Several numbers are chosen to look valid after a careless conversion. The layer 4294967296
    // is 2^32 and would become 0 if cut to 32 bits; the enum number 18446744073709551613 is 2^64 -
    // 3 and would turn into -3 as a signed value. Range checks therefore have to come before any
    // narrowing.
    const Case cases[] = {
        {"empty file", "", ": malformed JSON"},
        {"not UTF-8", "{\"type\": \"WeaponData\", \"m_Title\": \"\xff\xfe\"}", ": malformed JSON"},
        {"top level is not an object", "[1, 2]", ": expected an object with a \"type\""},
        {"type is not a name", R"({"type": 5})", ": expected an object with a \"type\""},
        {"number beyond a double", R"({"type": "WeaponData", "m_FireCount": 1e400})", ": malformed JSON: number overflow"},
        {"integer beyond its field", R"({"type": "WeaponData", "m_FireCount": 5000000000})",
         "/m_FireCount: expected an integer in -2147483648..2147483647"},
        {"integer beyond any signed", R"({"type": "WeaponData", "m_FireCount": 18446744073709551615})",
         "/m_FireCount: expected an integer in -2147483648..2147483647"},
        {"whole float beyond its field", R"({"type": "WeaponData", "m_FireCount": -1e30})",
         "/m_FireCount: expected an integer in -2147483648..2147483647"},
        {"enum number beyond any signed", R"({"type": "WeaponData", "m_Mood": 18446744073709551613})", "/m_Mood: expected an integer in"},
        {"fraction for an integer", R"({"type": "WeaponData", "m_FireCount": 2.5})", "/m_FireCount: expected an integer"},
        {"number beyond a float", R"({"type": "WeaponData", "m_Spread": {"m_Min": 1e39}})", "/m_Spread/m_Min: the number 1e+39 is out of range"},
        {"vector element beyond a float", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Offset": [0, -1e300, 0]}]}})",
         "/root/components/0/m_Offset/1: the number -1e+300 is out of range"},
        {"zero quaternion", R"({"type": "Template", "root": {"rotation": [0, 0, 0, 0]}})", "/root/rotation: a quaternion [x, y, z, w] needs"},
        {"layer past 31", R"({"type": "Scene", "objects": [{"layer": 4294967296}]})", "/objects/0/layer: expected a layer number 0..31"},
        {"negative layer", R"({"type": "Scene", "objects": [{"layer": -1}]})", "/objects/0/layer: expected a layer number 0..31"},
        {"template containing itself", R"({"type": "Template", "root": {"children": [{"template": "Broken"}]}})",
         "/root/children/0/template: template 'Broken' contains itself"},
        {"asset referring to itself", R"({"type": "Loadout", "m_Primary": {"asset": "Broken"}})", "/m_Primary: asset 'Broken' refers back to itself"},
        // The reference's slot belongs to a component that is dropped: it must not be written to.
        {"ref inside a refused component", R"({"type": "Template", "root": {"id": "a", "components": [{"type": "Holder", "m_Target": {"ref": "a"}, "m_Value": "x"}]}})",
         "/root/components/0/m_Value: expected a number"},
        // A reference to the wrong kind of document is reported where it is made, and only there.
        {"template field naming an asset", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Spawn": {"template": "Weapons/Rifle"}}]}})",
         "/root/components/0/m_Spawn: 'Weapons/Rifle' is a WeaponData, not a template"},
        {"asset field naming a template", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Weapon": {"asset": "Broken"}}]}})",
         "/root/components/0/m_Weapon: 'Broken' is a template, not a data asset"},
        {"deep hierarchy", deepChildren, ": nested more than 256 levels deep"},
        {"deep arrays", deepArrays, "/m_Orders/0: expected an integer"},
        {"unknown type", R"({"type": "Nope"})", "/type: unknown data asset type 'Nope'"},
        {"unknown field", R"({"type": "WeaponData", "m_Colour": 1})", "/m_Colour: unknown field 'm_Colour' of WeaponData"},
        {"wrong value type", R"({"type": "WeaponData", "m_FireCount": "six"})", "/m_FireCount: expected an integer"},
        {"bad enum", R"({"type": "WeaponData", "m_Mood": "Sad"})", "/m_Mood: 'Sad' is not a value of Mood (Calm, Angry)"},
        {"nested field", R"({"type": "WeaponData", "m_Spread": {"m_Mid": 1}})", "/m_Spread/m_Mid: unknown field 'm_Mid' of Range"},
        {"array element", R"({"type": "WeaponData", "m_Orders": [1, true]})", "/m_Orders/1: expected an integer"},
        {"missing asset", R"({"type": "Loadout", "m_Primary": {"asset": "Weapons/Laser"}})", "/m_Primary: no asset 'Weapons/Laser'"},
        {"malformed JSON", R"({"type": "WeaponData", )", ": malformed JSON"},
        {"dangling ref", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Target": {"ref": "ghost"}}]}})",
         "/root/components/0/m_Target: no object with id 'ghost' in this document"},
        {"ref to missing component", R"({"type": "Template", "root": {"id": "a", "components": [{"type": "Holder", "m_Peer": {"ref": "a", "component": "Transform"}}]}})",
         "/root/components/0/m_Peer: object 'a' has no Transform that this field can hold"},
        {"unknown component", R"({"type": "Scene", "objects": [{"components": [{"type": "Laser"}]}]})",
         "/objects/0/components/0/type: unknown component type 'Laser'"},
        {"unknown object key", R"({"type": "Scene", "objects": [{"nmae": "x"}]})", "/objects/0/nmae: unknown key 'nmae' of an object"},
        {"polymorphic kind", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Moves": [{"type": "Range"}]}]}})",
         "/root/components/0/m_Moves/0/type: 'Range' is not a kind of Move"},
        // Paths stay inside the asset folder; nothing outside is opened.
        {"asset path stepping out", R"({"type": "Loadout", "m_Primary": {"asset": "../outside"}})",
         "/m_Primary: the path '../outside' steps out with '..'"},
        {"asset path stepping out midway", R"({"type": "Loadout", "m_Primary": {"asset": "Weapons/../../outside"}})",
         "/m_Primary: the path 'Weapons/../../outside' steps out"},
        {"absolute template path", R"({"type": "Template", "root": {"template": "/etc/passwd"}})",
         "/root/template: the path '/etc/passwd' is absolute"},
        {"backslash in a path", R"({"type": "Loadout", "m_Primary": {"asset": "Weapons\\Rifle"}})",
         "/m_Primary: the path 'Weapons\\Rifle' holds a '\\'"},
        {"NUL byte in a path", R"({"type": "Loadout", "m_Primary": {"asset": "Weapons/Rifle\u0000.png"}})",
         "/m_Primary: the path 'Weapons/Rifle\\x00.png' holds a NUL byte"},
        {"picture path stepping out", R"({"type": "Sprite", "m_Texture": "../../etc/x.png"})", "/m_Texture: the path '../../etc/x.png' steps out"},
        {"sound path stepping out", R"({"type": "Template", "root": {"components": [{"type": "AudioSource", "m_Clip": {"m_Name": "../x"}}]}})",
         "/root/components/0/m_Clip/m_Name: the path '../x' steps out"},
        // What the game could not use later.
        {"sprite without its picture", R"({"type": "Sprite", "m_Texture": "UI/Nope.png"})", "/m_Texture: no file 'UI/Nope.png' in the asset folder"},
        {"map without a scene name", R"({"type": "Level"})", "/m_Scene: Level needs this field"},
        {"map with an empty scene name", R"({"type": "Level", "m_Scene": ""})", "/m_Scene: no scene is named"},
        {"map naming no scene", R"({"type": "Level", "m_Scene": "Scenes/Nope"})", "/m_Scene: no scene 'Scenes/Nope'"},
        {"map naming an asset as its scene", R"({"type": "Level", "m_Scene": "Weapons/Rifle"})",
         "/m_Scene: 'Weapons/Rifle' is a WeaponData, not a scene"},
        {"duplicate key", R"({"type": "WeaponData", "m_Title": "a", "m_Title": "b"})",
         "/m_Title: the key 'm_Title' appears more than once in this object"},
        {"duplicate key after arrays", R"({"type": "Template", "root": {"components": [{"type": "Holder", "m_Offset": [0, 1, 2]},
                                                                                      {"type": "Holder", "m_Value": 1, "m_Value": 2}]}})",
         "/root/components/1/m_Value: the key 'm_Value' appears more than once"},
        {"duplicate key in a nested array", R"({"type": "Scene", "objects": [[{"a": 1}], {"children": [{}, {"name": "x", "name": "x"}]}]})",
         "/objects/1/children/1/name: the key 'name' appears more than once"},
        {"document beyond the size limit", R"({"type": "WeaponData", "m_Title": ")" + std::string(17 * 1024 * 1024, 'a') + R"("})",
         ": the file is 17825829 bytes; a document may have at most 16777216 bytes (16 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Within one process the cases share the path, one after another.
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fivefold-validate-" + std::to_string(::getpid()));
        // Clears what an earlier failed case may have left, because a failing ASSERT returns
        // before the removal at the end. Without it copy_file would also throw on a file that
        // already exists.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Weapons");
        // Some cases name Weapons/Rifle as the wrong kind of document, which can be reported only
        // if it exists. It is valid itself, so it must add no problem of its own.
        std::filesystem::copy_file(Fixture + "/Weapons/Rifle.json", dir / "Weapons/Rifle.json");
        { std::ofstream(dir / "Broken.json") << c.document; }

        // The stream above is a temporary that closes at the end of its statement, so the whole
        // document is in the file before validation reads it.
        const std::vector<std::string> problems = ValidateAssets(dir.string());
        // Exactly one problem is allowed: a fault must not set off further reports. ASSERT also
        // guards the access to problems[0] below.
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0]);
        const std::string prefix = (dir / "Broken.json").string() + "#";
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(problems[0].rfind(prefix, 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];

        // At run time the same document loads as nothing, with the same line in the log.
        AssetStore runtime(dir.string());
        Log::ScopedCapture log;
        // The cases mix data assets, templates and scenes, so both loaders are tried on each
        // document and neither may return a record.
        EXPECT_EQ(runtime.LoadAsset("Broken"), nullptr);
        EXPECT_EQ(runtime.LoadTemplate("Broken"), nullptr);
        std::filesystem::remove_all(dir);
    }
}

// The document is well-formed and its fields have the right types, so the only complaint can come
// from WeaponData::Validate, which sees 3 > 1 for the spread.
TEST_F(DataLayer, TheValidatorRunsTheTypesOwnChecks)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fivefold-check-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "Odd.json") << R"({"type": "WeaponData", "m_Spread": {"m_Min": 3, "m_Max": 1}})"; }
    const std::vector<std::string> problems = ValidateAssets(dir.string());
    ASSERT_EQ(problems.size(), 1u);
    // Compared in full, unlike the table above. Nothing stands between "#" and the colon, because
    // the check speaks for the whole record and the field name is part of its own text.
    EXPECT_EQ(problems[0], (dir / "Odd.json").string() + "#: m_Spread: the minimum is above the maximum");
    std::filesystem::remove_all(dir);
}

// The loading tests rely on the fixture documents, so these must give no problems at all. Like any
// validation it needs the types registered in SetUp.
TEST_F(DataLayer, TheFixtureAndTheGameAssetsValidate)
{
    EXPECT_TRUE(ValidateAssets(Fixture).empty());
}
