// Object lifecycle, activation, deferred destroy, Ref handles, finds and scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// Steps a headless world frame by frame and checks which lifecycle callbacks ran and in what
// order. Probe components append lines such as "a:Awake" through this pointer, which the fixture
// aims at its own log while a test runs. A test changes objects, steps the host, then takes the
// log and compares it with the lines it expects. Other tests ask the world directly, through
// finds, refs, named methods, scene loads and transforms. Changes that wait for the end of a frame
// show only after StepFrame, so where a check stands relative to that call matters.
std::vector<std::string>* journal = nullptr;

// Turns each lifecycle callback into a line of text, so one comparison covers both which callbacks
// ran and their order. The tag tells components of the same kind apart.
class Probe : public Component {
public:
    explicit Probe(std::string tag) : tag_(std::move(tag)) {}
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        // With no journal set, the note is dropped, so a probe may outlive the log it wrote to.
        if (journal) journal->push_back(tag_ + ":" + what);
    }
    std::string tag_;
};

// Owns the world and the log for one test. Members go in reverse order, so the log dies before the
// host.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    // Cleared before the members are destroyed: a callback run while the host goes down would
    // otherwise write into a log that is already gone.
    void TearDown() override { journal = nullptr; }
    // Hands over the lines gathered since the last call and empties the log, so each expectation
    // covers only the steps in between. Called for its effect alone, it discards setup noise.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
    HeadlessHost host;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, RunsAwakeEnableStartUpdateDisableDestroyInOrder) {
    auto& go = GameObject::Create("a");
    // On an active object, Awake and OnEnable run inside AddComponent; Start waits for the first
    // frame.
    go.AddComponent<Probe>("a");
    EXPECT_EQ(Take(), (Lines{"a:Awake", "a:OnEnable"}));
    host.StepFrame();
    EXPECT_EQ(Take(), (Lines{"a:Start", "a:Update"}));
    go.SetActive(false);
    host.StepFrame();
    EXPECT_EQ(Take(), (Lines{"a:OnDisable"}));
    // Coming back runs OnEnable again but neither Awake nor Start, which happen once in a
    // component's life.
    go.SetActive(true);
    host.StepFrame();
    EXPECT_EQ(Take(), (Lines{"a:OnEnable", "a:Update"}));
    host.world().Destroy(&go);
    EXPECT_EQ(Take(), Lines{}) << "destroy waits for the end of the frame";
    host.StepFrame();
    EXPECT_EQ(Take(), (Lines{"a:OnDisable", "a:OnDestroy"})) << "an object on its way out gets no more updates";
}

class Plain : public Component {};  // no Update of its own

TEST_F(LifecycleTest, UpdatesKeepCreationOrderAfterComponentsWithoutUpdateAreLeftOut) {
    auto& go = GameObject::Create("o");
    go.AddComponent<Plain>();
    go.AddComponent<Probe>("a");
    go.AddComponent<Plain>();
    auto& late = go.AddComponent<Probe>("b");
    // Switched off before any frame, so b has neither started nor updated when it is enabled
    // below, yet its place between a and c must hold.
    late.SetEnabled(false);
    go.AddComponent<Probe>("c");
    host.StepFrame();
    host.StepFrame();
    // Drops the lines of the first two frames; only the updates after b is enabled and d is added
    // count.
    Take();
    late.SetEnabled(true);  // disabled until now: its first Update is still to come
    go.AddComponent<Plain>();
    go.AddComponent<Probe>("d");
    host.StepFrame();
    host.StepFrame();
    // Leaves out the Awake, OnEnable and Start lines that b and d also write, so only the update
    // order is compared.
    auto updates = [](const Lines& lines) {
        Lines out;
        for (const auto& l : lines)
            if (l.ends_with(":Update")) out.push_back(l);
        return out;
    };
    EXPECT_EQ(updates(Take()),
              (Lines{"a:Update", "b:Update", "c:Update", "d:Update", "a:Update", "b:Update", "c:Update", "d:Update"}));
}

// Turns an object on or off from its own Update, once.
class Switcher : public Probe {
public:
    using Probe::Probe;
    // Borrowed, and set by the test before a frame. Null means the next Update switches nothing.
    GameObject* target = nullptr;
    bool to = true;

protected:
    void Update() override {
        // Logged before the switch, so this component's own line comes ahead of whatever the
        // switch causes.
        Probe::Update();
        if (target != nullptr) target->SetActive(to);
        // Cleared so the switch happens in one frame only; "to" keeps its value and must be set
        // again for a different direction.
        target = nullptr;
    }
};

// Objects that stay inactive for a while are off the update list; back on, each update comes in
// creation order, in the same frame when something earlier in that frame turned its object on.
TEST_F(LifecycleTest, ReactivatedObjectsUpdateInCreationOrder) {
    // Creation order is early, a, b, c, late. The two switchers stand at the ends so that one acts
    // before the others' turns and the other after them.
    auto& first = GameObject::Create("first");
    auto& early = first.AddComponent<Switcher>("early");
    auto& a = GameObject::Create("a");
    a.AddComponent<Probe>("a");
    auto& parent = GameObject::Create("parent");
    auto& b = GameObject::Create("b", &parent.transform());
    b.AddComponent<Probe>("b");
    auto& c = GameObject::Create("c");
    c.AddComponent<Probe>("c");
    auto& last = GameObject::Create("last");
    auto& late = last.AddComponent<Switcher>("late");
    host.StepFrame();
    a.SetActive(false);
    // Takes b off through its parent; b's own active flag is not touched, which is why moving it
    // out later is enough to bring it back.
    parent.SetActive(false);
    c.SetActive(false);
    for (int i = 0; i < 3; ++i) host.StepFrame();
    Take();
    auto updates = [](const Lines& lines) {
        Lines out;
        for (const auto& l : lines)
            if (l.ends_with(":Update")) out.push_back(l);
        return out;
    };
    // Turned on from an earlier component's Update: updated in that frame; from a later one's:
    // from the next frame on; by moving out from under an inactive parent: like any activation.
    early.target = &c;
    // Trace for this frame: early turns c on before c's turn, so c updates at once; late turns a
    // on after a's turn has passed, so a is first seen in the next frame.
    late.target = &a;
    host.StepFrame();
    EXPECT_EQ(updates(Take()), (Lines{"early:Update", "c:Update", "late:Update"}));
    // The parent stays inactive; b becomes active just by leaving it, and returns to its place
    // between a and c.
    b.transform().SetParent(nullptr);
    host.StepFrame();
    EXPECT_EQ(updates(Take()), (Lines{"early:Update", "a:Update", "b:Update", "c:Update", "late:Update"}));
    // Turned off before its turn: no update; after it: from the next frame on.
    early.target = &a;
    early.to = false;
    // By the time late runs, b has already updated, so b still shows in this frame and is missing
    // from the next. a is switched off by early ahead of its turn and does not show at all.
    late.target = &b;
    late.to = false;
    host.StepFrame();
    EXPECT_EQ(updates(Take()), (Lines{"early:Update", "b:Update", "c:Update", "late:Update"}));
    host.StepFrame();
    EXPECT_EQ(updates(Take()), (Lines{"early:Update", "c:Update", "late:Update"}));
}

// Woken, then switched off before their first frame: they start when back on, in the order
// they woke, whatever the order they came back in.
TEST_F(LifecycleTest, ObjectsSwitchedOffBeforeTheirStartStartInWakingOrder) {
    auto& x = GameObject::Create("x");
    x.AddComponent<Probe>("x");
    auto& y = GameObject::Create("y");
    y.AddComponent<Probe>("y");
    // Both have already run Awake, x first, but no frame has passed, so Start is still owed to
    // each.
    x.SetActive(false);
    y.SetActive(false);
    host.StepFrame();
    host.StepFrame();
    Take();
    // Enabled in the reverse of the waking order: OnEnable follows this order, while Start and
    // Update go back to x before y. Both starts come before the first update.
    y.SetActive(true);
    x.SetActive(true);
    host.StepFrame();
    EXPECT_EQ(Take(), (Lines{"y:OnEnable", "x:OnEnable", "x:Start", "y:Start", "x:Update", "y:Update"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnlyWhenFirstActivated) {
    auto& parent = GameObject::Create("p");
    parent.SetActive(false);
    // Created under an inactive parent, the child is inactive from the outset, so adding a
    // component does not wake it, and neither does a frame.
    auto& child = GameObject::Create("c", &parent.transform());
    child.AddComponent<Probe>("c");
    host.StepFrame();
    EXPECT_EQ(Take(), Lines{});
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c:Awake", "c:OnEnable"}));
}

// Inside Instantiate, AddComponent holds back Awake. Without that, root's Awake and OnEnable lines
// would come ahead of "built root", as they do for a component added directly.
TEST_F(LifecycleTest, BatchAwakesAfterTheWholeTemplateIsBuilt) {
    host.world().RegisterTemplate("Pair", [](Transform* parent) -> GameObject& {
        auto& root = GameObject::Create("root", parent);
        root.AddComponent<Probe>("root");
        // Writes through the journal without a null check, so this template may run only while the
        // fixture has the journal set.
        journal->push_back("built root");
        auto& leaf = GameObject::Create("leaf", &root.transform());
        leaf.AddComponent<Probe>("leaf");
        return root;
    });
    host.world().Instantiate("Pair");
    EXPECT_EQ(Take(), (Lines{"built root", "root:Awake", "root:OnEnable", "leaf:Awake", "leaf:OnEnable"}));
}

TEST_F(LifecycleTest, RefReadsAsNoneOnceDestroyedAtEndOfFrame) {
    auto& go = GameObject::Create("a");
    auto& probe = go.AddComponent<Probe>("a");
    Ref<GameObject> ref(&go);
    Ref<Probe> probeRef(&probe);
    host.world().Destroy(&go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    // The mark is set at once while the refs still hold; only the end of the frame empties them.
    EXPECT_TRUE(go.IsDestroying());
    host.StepFrame();
    // From here on only the refs are asked, since go and probe may no longer name live objects.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(host.world().FindObject("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndDestroyingOneComponentKeepsTheObject) {
    auto& parent = GameObject::Create("p");
    auto& child = GameObject::Create("c", &parent.transform());
    auto& probe = child.AddComponent<Probe>("c");
    Ref<GameObject> childRef(&child);
    // Destroying a component takes just that component; destroying an object, as with the parent
    // below, takes everything under it.
    host.world().Destroy(&probe);
    host.StepFrame();
    EXPECT_TRUE(childRef);
    EXPECT_EQ(child.GetComponent<Probe>(), nullptr);
    host.world().Destroy(&parent);
    host.StepFrame();
    EXPECT_FALSE(childRef);
}

TEST_F(LifecycleTest, FindsByKindNewestFirstAndByName) {
    auto& a = GameObject::Create("first").AddComponent<Probe>("1");
    auto& b = GameObject::Create("second").AddComponent<Probe>("2");
    auto& hidden = GameObject::Create("third");
    hidden.AddComponent<Probe>("3");
    hidden.SetActive(false);
    // Inactive objects are left out unless true is passed, so "third" is missing here and counted
    // in the search that follows.
    auto found = host.world().FindObjectsOfType<Probe>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &b);
    EXPECT_EQ(found[1], &a);
    EXPECT_EQ(host.world().FindObjectsOfType<Probe>(true).size(), 3u);
    EXPECT_EQ(GameObject::Find("second"), &b.gameObject());
    EXPECT_EQ(GameObject::Find("third"), nullptr);
}

// Finds are remembered between searches: what came, went or was replaced since must show.
TEST_F(LifecycleTest, FindsFollowComponentsThatComeAndGoBetweenSearches) {
    World& w = host.world();
    auto& go = GameObject::Create("holder");
    auto& a = go.AddComponent<Probe>("a");
    EXPECT_EQ(go.GetComponent<Probe>(), &a);
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&a}));
    EXPECT_EQ(go.GetComponent<Component>(), &a) << "a base kind is a kind of its own";
    auto& b = go.AddComponent<Probe>("b");
    // Within one object the components come in the order they were added, while the search over
    // the world gives the newest first.
    EXPECT_EQ(go.GetComponents<Probe>(), (std::vector<Probe*>{&a, &b}));
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&b, &a}));
    w.Destroy(&a);
    EXPECT_EQ(go.GetComponent<Probe>(), &b) << "one on its way out is not found, even before it goes";
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &b);
    host.StepFrame();
    EXPECT_EQ(go.GetComponents<Probe>(), (std::vector<Probe*>{&b}));
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&b}));
    // Many objects made and destroyed between searches, the last one kept.
    for (int i = 0; i < 50; ++i) w.Destroy(&GameObject::Create("gone").AddComponent<Probe>("g").gameObject());
    auto& c = GameObject::Create("later").AddComponent<Probe>("c");
    host.StepFrame();
    // c came after b, so it leads; none of the fifty short-lived probes may remain in the
    // remembered result.
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&c, &b}));
    w.Destroy(&go);
    host.StepFrame();
    EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{&c}));
    EXPECT_EQ(w.FindObjectOfType<Probe>(), &c);
}

// Not a Component, so a find by this type has to cast across from the component to another base.
struct Tagged {
    virtual ~Tagged() = default;
    virtual int tag() const = 0;
};
// Its virtual table and its array take up room ahead of Tagged in FarTag, so the cast there needs
// a different offset than in NearTag.
struct Padding {
    virtual ~Padding() = default;
    long long pad[3] = {};
};
// The interface sits at a different place in each kind: a cast remembered for one kind must not
// be applied to another.
class NearTag : public Component, public Tagged {
public:
    int tag() const override { return 1; }
};
class FarTag : public Component, public Padding, public Tagged {
public:
    int tag() const override { return 2; }
};

TEST_F(LifecycleTest, FindsByInterfaceAcrossKindsWithTheInterfaceInDifferentPlaces) {
    for (int round = 0; round < 2; ++round) {  // the second round goes by what the first learnt
        auto& go = GameObject::Create("tags");
        // Comes first but has no Tagged part, so the search must step over it rather than stop or
        // cast it.
        auto& plain = go.AddComponent<Probe>("p");
        auto& near = go.AddComponent<NearTag>();
        auto& far = go.AddComponent<FarTag>();
        const auto tags = go.GetComponents<Tagged>();
        ASSERT_EQ(tags.size(), 2u);
        // dynamic_cast gives the true address of the interface. With a wrong offset the pointers
        // would differ, and tag() would be called through the wrong place.
        EXPECT_EQ(tags[0], dynamic_cast<Tagged*>(&near));
        EXPECT_EQ(tags[1], dynamic_cast<Tagged*>(&far));
        EXPECT_EQ(tags[0]->tag(), 1);
        EXPECT_EQ(tags[1]->tag(), 2);
        EXPECT_EQ(go.GetComponent<Padding>(), dynamic_cast<Padding*>(&far));
        EXPECT_EQ(go.GetComponent<Probe>(), &plain);
        EXPECT_EQ(GameObject::Create("none").AddComponent<Probe>("q").gameObject().GetComponent<Tagged>(), nullptr);
    }
}

// Answers to methods by name from two sources: a table shared by the kind and methods defined on
// one instance. Each call records its source in "calls".
class Named : public Component {
public:
    static const KindMethod kMethods[];
    std::vector<std::string> calls;
    Named() { DefineMethods(kMethods); }
    // The lambda keeps the pointer, not a copy of the text, so the name must outlive the
    // component; a string literal does.
    void Own(const char* name) {
        DefineMethod(name, [this, name] { calls.push_back(std::string("own ") + name); });
    }
};
// The constructor sees this array without its size, so the last entry, with no function, marks the
// end and must stay last. The casts hold because only Named hands this table over.
const Component::KindMethod Named::kMethods[] = {
    {"Ring", [](Component& c) { static_cast<Named&>(c).calls.push_back("kind Ring"); }},
    {"Knock", [](Component& c) { static_cast<Named&>(c).calls.push_back("kind Knock"); }},
    {{}, nullptr},
};

// A kind's table of methods answers by name like methods defined one by one, which come first.
TEST_F(LifecycleTest, KindMethodsAnswerByNameAndOwnMethodsComeFirst) {
    auto& go = GameObject::Create("door");
    auto& n = go.AddComponent<Named>();
    // Now both the table and the instance have "Knock"; the instance's own must win.
    n.Own("Knock");
    EXPECT_TRUE(n.HasMethod("Ring"));
    EXPECT_TRUE(n.HasMethod("Knock"));
    EXPECT_FALSE(n.HasMethod("Open"));
    EXPECT_TRUE(n.CallMethod("Ring"));
    EXPECT_TRUE(n.CallMethod("Knock"));
    EXPECT_TRUE(go.SendMessage("Ring"));
    EXPECT_FALSE(go.SendMessage("Open"));
    // The delayed call goes by the same lookup and accounts for the last "kind Ring"; the earlier
    // two come from CallMethod and SendMessage.
    n.Invoke("Ring", 0.01f);
    host.StepFrame();
    host.StepFrame();
    EXPECT_EQ(n.calls, (std::vector<std::string>{"kind Ring", "own Knock", "kind Ring", "kind Ring"}));
    // A name that nobody answers is reported by the false result above, not by a line in the log.
    for (const LogLine& line : host.log().TakeCaptured()) EXPECT_EQ(line.text.find("no method"), std::string::npos);
}

TEST_F(LifecycleTest, SceneLoadReplacesObjectsButKeepsSurvivors) {
    host.world().RegisterScene("One", [](Scene&) { GameObject::Create("inOne").AddComponent<Probe>("one"); });
    host.world().RegisterScene("Two", [](Scene&) { GameObject::Create("inTwo").AddComponent<Probe>("two"); });
    auto& keeper = GameObject::Create("keeper");
    keeper.DontDestroyOnLoad();
    auto& kept = GameObject::Create("keptChild", &keeper.transform());
    ASSERT_TRUE(host.world().LoadScene("One"));
    EXPECT_EQ(GameObject::Find("inOne"), nullptr) << "loads happen at the end of the frame";
    host.StepFrame();
    // Discards the Awake and OnEnable that "one" ran when its scene was built at the end of the
    // frame.
    Take();
    ASSERT_NE(GameObject::Find("inOne"), nullptr);
    EXPECT_EQ(host.world().activeScene().name(), "One");
    host.world().LoadScene("Two");
    // The old scene gets a whole frame first, so "one" starts and updates before it is torn down.
    // "two" wakes after that and has no Start yet, as its first frame is still to come.
    host.StepFrame();
    EXPECT_EQ(Take(),
              (Lines{"one:Start", "one:Update", "one:OnDisable", "one:OnDestroy", "two:Awake", "two:OnEnable"}));
    EXPECT_EQ(GameObject::Find("inOne"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), &keeper);
    EXPECT_EQ(GameObject::Find("keptChild"), &kept);
    EXPECT_FALSE(host.world().LoadScene("Nowhere"));
}

TEST_F(LifecycleTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
    host.world().RegisterScene(
        "Slow", [](Scene&) { GameObject::Create("slow"); }, 4);
    auto op = host.world().LoadSceneAsync("Slow");
    // Holds the finished load back: progress stops at 0.9 and the scene's objects are not created
    // until this is true again.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        host.StepFrame();
        progress.push_back(op->progress);
    }
    // Fits the 4 given at registration: 0.9 / 4 = 0.225 after one frame. Four frames reach 0.9,
    // and the sixth still reads the same.
    EXPECT_FLOAT_EQ(progress[0], 0.225f);
    EXPECT_FLOAT_EQ(progress[5], 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(GameObject::Find("slow"), nullptr);
    op->allowSceneActivation = true;
    host.StepFrame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_NE(GameObject::Find("slow"), nullptr);
}

TEST_F(LifecycleTest, ReparentingUnderASurvivorSurvivesTheLoad) {
    host.world().RegisterScene("S", [](Scene&) {});
    auto& pool = GameObject::Create("pool");
    pool.DontDestroyOnLoad();
    auto& board = GameObject::Create("board");
    auto& block = GameObject::Create("block", &board.transform());
    // What counts is the parent at the time of the load: block leaves board, which is lost, and
    // lives on under pool.
    block.transform().SetParent(&pool.transform());
    host.world().LoadScene("S");
    host.StepFrame();
    EXPECT_EQ(GameObject::Find("board"), nullptr);
    EXPECT_EQ(GameObject::Find("block"), &block);
}

TEST_F(LifecycleTest, WorldPositionComposesParentScale) {
    auto& parent = GameObject::Create("p");
    parent.transform().localPosition = {1, 2, 0};
    parent.transform().localScale = {0.5f, 0.5f, 1};
    auto& child = GameObject::Create("c", &parent.transform());
    child.transform().localPosition = {2, 4, 0};
    // Parent position plus scaled local position: 1 + 0.5 * 2 = 2 and 2 + 0.5 * 4 = 4. These
    // values are exact in floating point, so plain equality works.
    EXPECT_EQ(child.transform().position(), (Vec3{2, 4, 0}));
    // Setting a world position solves for the local one: (0 - 1) / 0.5 = -2 and (0 - 2) / 0.5 =
    // -4.
    child.transform().SetPosition({0, 0, 0});
    EXPECT_EQ(child.transform().localPosition, (Vec3{-2, -4, 0}));
}

}  // namespace
