// The set's rules on small made-up sets: each case breaks one rule, or stays just inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tools/levels/SetRules.h"

using namespace Quillmoor::Levels;

namespace {

struct Entry {
    CheckResult result;
    PlayerMeasures players;
};

// A level of the given number whose columns have the given heights, all of Fire.
Entry Make(int number, std::vector<int> heights = {1, 2, 1}, bool tutorial = false) {
    Entry e;
    e.result.parsed = true;
    e.result.file = "Levels/Level_" + std::to_string(number);
    e.result.moves = 1;
    Level& l = e.result.level;
    l.levelId = number;
    l.isTutorial = tutorial;
    l.sizeX = static_cast<int>(heights.size());
    l.sizeY = 10;
    for (int x = 0; x < l.sizeX; ++x)
        for (int y = 0; y < heights[x]; ++y) l.blocks.push_back({x, y, Element::Fire});
    e.players.moves = 1;
    e.players.temptingClears = 1;
    e.players.losingClears = 1;  // a trap, so the share rule holds unless a case says otherwise
    e.players.cascadeNeeded = e.players.cascadeMost = 1;
    return e;
}

// The five tutorials, each showing its own idea and nothing else.
std::vector<Entry> Tutorials() {
    std::vector<Entry> t;
    for (int i = 1; i <= 5; ++i) t.push_back(Make(i, {1, 1 + i, 1}, true));
    t[1].players.slide = {true, true};
    t[1].result.moves = 2;
    t[3].players.cascadeNeeded = t[3].players.cascadeMost = 2;
    t[4].players.border = {true, true};
    t[4].result.moves = 2;
    return t;
}

std::vector<std::string> Errors(const std::vector<Entry>& set, SetRuleOptions options = {}) {
    std::vector<CheckResult> results;
    std::vector<PlayerMeasures> players;
    for (const Entry& e : set) {
        results.push_back(e.result);
        players.push_back(e.players);
    }
    return SetRuleErrors(results, players, options);
}

bool Mentions(const std::vector<std::string>& errors, const std::string& text) {
    for (const auto& e : errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

std::string All(const std::vector<std::string>& errors) {
    std::string s;
    for (const auto& e : errors) s += e + "\n";
    return s;
}

}  // namespace

TEST(SetRulesTest, ProperSetPasses) {
    auto set = Tutorials();
    set.push_back(Make(6));
    set.push_back(Make(100, {2, 2, 1}));
    const auto errors = Errors(set);
    EXPECT_TRUE(errors.empty()) << All(errors);
}

TEST(SetRulesTest, GreedyThreeStarsRefuseALevel) {
    struct Case {
        int level;
        double anyClear, largestClear;
        bool tutorial;
        bool refused;
    };
    const Case cases[] = {
        {10, 0.5, 0.1, false, true},   {10, 0.1, 0.5, false, true}, {10, 0.49, 0.49, false, false},
        {90, 0.3, 0.0, false, false},  {91, 0.2, 0.0, false, true}, {150, 0.0, 0.19, false, false},
        {150, 0.0, 0.25, false, true},
    };
    for (const Case& c : cases) {
        auto set = Tutorials();
        Entry e = Make(c.level, {3, 1, 1});
        e.players.anyClearStars = c.anyClear;
        e.players.largestClearStars = c.largestClear;
        set.push_back(e);
        const auto errors = Errors(set);
        EXPECT_EQ(Mentions(errors, "Level_" + std::to_string(c.level) + ": players: a greedy player"), c.refused)
            << "level " << c.level << " any " << c.anyClear << " largest " << c.largestClear << "\n"
            << All(errors);
    }
    // Tutorials show the way, so greedy play may win them.
    auto set = Tutorials();
    set[0].players.anyClearStars = 1;
    EXPECT_TRUE(Errors(set).empty()) << All(Errors(set));
}

TEST(SetRulesTest, LaterLevelsNeedATrapOrASetUpMove) {
    struct Case {
        int plain;  // of five levels from 91 on, these have neither
        bool setupWithoutTemptation;  // the plain ones need a set-up move but no clear is on offer
        bool refused;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{2, true, true}}) {
        auto set = Tutorials();
        for (int i = 0; i < 5; ++i) {
            Entry e = Make(91 + i, {1, 1, 1 + i});
            if (i < c.plain) {
                e.players.losingClears = 0;
                if (c.setupWithoutTemptation) e.players.setupBeforeClear = 1, e.players.temptingClears = 0;
            }
            set.push_back(e);
        }
        EXPECT_EQ(Mentions(Errors(set), "set: "), c.refused) << c.plain << "\n" << All(Errors(set));
    }
    // A set-up move passed up for a clear on offer counts as much as a trap.
    auto set = Tutorials();
    for (int i = 0; i < 5; ++i) {
        Entry e = Make(91 + i, {1, 1, 1 + i});
        e.players.losingClears = 0;
        e.players.setupBeforeClear = 1;
        set.push_back(e);
    }
    EXPECT_TRUE(Errors(set).empty()) << All(Errors(set));
}

TEST(SetRulesTest, TutorialsTeachOneIdeaEachInOrder) {
    // Fewer tutorials than lessons.
    auto missing = Tutorials();
    missing.pop_back();
    EXPECT_TRUE(Mentions(Errors(missing), "4 tutorials, expected 5"));

    // The cascade taught before slide and fall.
    auto swapped = Tutorials();
    std::swap(swapped[1].players, swapped[3].players);
    const auto e1 = Errors(swapped);
    EXPECT_TRUE(Mentions(e1, "Levels/Level_2: needs the cascade before its tutorial Levels/Level_4")) << All(e1);
    EXPECT_TRUE(Mentions(e1, "Level_2: tutorial of slide and fall: can be solved without a slide")) << All(e1);
    EXPECT_TRUE(Mentions(e1, "Level_4: tutorial of the cascade: can be solved without a cascade")) << All(e1);

    // An exchange lesson of two moves.
    auto longer = Tutorials();
    longer[0].result.moves = 2;
    EXPECT_TRUE(Mentions(Errors(longer), "Level_1: tutorial of the exchange: takes 2 moves instead of one"));

    // A single run that comes as two runs at once.
    auto doubled = Tutorials();
    doubled[2].players.cascadeMost = 2;
    EXPECT_TRUE(Mentions(Errors(doubled), "Level_3: tutorial of a single run: clears in more than one wave"));

    // A level before the border column's tutorial that cannot do without it.
    auto early = Tutorials();
    early[4].result.level.levelId = 7;
    early[4].result.file = "Levels/Level_7";
    Entry six = Make(6, {2, 1, 1});
    six.players.border = {true, true};
    early.push_back(six);
    const auto e2 = Errors(early);
    EXPECT_TRUE(Mentions(e2, "Levels/Level_6: needs the border column before its tutorial Levels/Level_7")) << All(e2);
    // Using it where it could be avoided is no fault.
    early.back().players.border = {true, false};
    EXPECT_TRUE(Errors(early).empty()) << All(Errors(early));
}

TEST(SetRulesTest, SilhouettesAndTallBoards) {
    auto set = Tutorials();
    // Seven levels of one silhouette, two of them mirrored.
    for (int i = 0; i < 7; ++i)
        set.push_back(Make(10 + i, i < 2 ? std::vector<int>{1, 2, 4} : std::vector<int>{4, 2, 1}));
    const auto errors = Errors(set);
    EXPECT_TRUE(Mentions(errors, "set: silhouette 1,2,4 on 7 levels (10, 11, 12, 13, 14, 15, 16), at most 6"))
        << All(errors);
    set.pop_back();
    EXPECT_TRUE(Errors(set).empty()) << All(Errors(set));

    SetRuleOptions tall;
    tall.minTall = 3;
    for (Entry& e : set) e.result.level.sizeY = 7;
    set[6].result.level.sizeY = 8;
    set[7].result.level.sizeY = 10;
    EXPECT_TRUE(Mentions(Errors(set, tall), "set: 2 levels with 8 rows or more, at least 3"));
    set[8].result.level.sizeY = 9;
    EXPECT_TRUE(Errors(set, tall).empty());
}

TEST(SetRulesTest, LaterPacksNeedEachIdea) {
    SetRuleOptions o;
    o.ideasFrom = 121;
    o.minIdeaLevels = 2;
    o.minInsight = 2;
    // Two levels from 121 on for every idea and two short ones with a trap; the ideas shown
    // before 121, or by a tutorial, do not count.
    auto base = Tutorials();
    for (int i = 0; i < 8; ++i) {
        Entry e = Make(121 + i, {1, 1, 1 + i});
        e.players.moves = 6;
        if (i < 2) e.players.border = e.players.borderBack = {true, true};
        if (i >= 2 && i < 4) e.players.cascadeNeeded = e.players.cascadeMost = 3;
        if (i >= 4 && i < 6) e.players.keptForLast = 2;
        if (i >= 6) e.players.longRun = {true, true};
        base.push_back(e);
    }
    base[5].players.moves = base[6].players.moves = 4;
    EXPECT_TRUE(Errors(base, o).empty()) << All(Errors(base, o));

    struct Case {
        int index;  // the entry that loses its idea
        const char* error;
        bool keepsBorder = false;  // loses only the way back out of the border column
        std::size_t errors = 1;
    };
    for (const Case& c :
         // Without the border column there is no parking in it either.
         {Case{5, "set: 1 levels from level 121 on need the border column, at least 2", false, 2},
          Case{6, "set: 1 levels from level 121 on park a block in the border column and bring it back, at least 2",
               true},
          Case{7, "set: 1 levels from level 121 on need a cascade of three waves or more, at least 2"},
          Case{9, "set: 1 levels from level 121 on keep a kind for last, at least 2"},
          Case{11, "set: 1 levels from level 121 on need a run of four or more or crossing runs"}}) {
        auto set = base;
        Entry& e = set[static_cast<std::size_t>(c.index)];
        e.players.borderBack = {true, false};  // used, not needed: does not count
        if (!c.keepsBorder) e.players.border = {true, false};
        e.players.cascadeNeeded = 2;
        e.players.cascadeMost = 3;
        e.players.keptForLast = -1;
        e.players.longRun = {true, false};
        // The same idea on a level before 121 does not make up for it.
        Entry early = Make(120, {3, 1, 1});
        early.players.border = early.players.borderBack = {true, true};
        early.players.cascadeNeeded = 3;
        early.players.keptForLast = 1;
        early.players.longRun = {true, true};
        set.push_back(early);
        const auto errors = Errors(set, o);
        EXPECT_TRUE(Mentions(errors, c.error)) << All(errors);
        EXPECT_EQ(errors.size(), c.errors) << All(errors);
    }

    // Short levels count only with a trap or a set-up move passed up for a clear on offer, and
    // only up to insightMoves.
    auto set = base;
    set[6].players.losingClears = 0;
    set[6].players.setupBeforeClear = 1;
    EXPECT_TRUE(Errors(set, o).empty()) << All(Errors(set, o));
    set[6].players.temptingClears = 0;
    EXPECT_TRUE(Mentions(Errors(set, o), "set: 1 levels from level 121 on of 4 moves or fewer")) << All(Errors(set, o));
    set = base;
    set[6].players.moves = 5;
    EXPECT_TRUE(Mentions(Errors(set, o), "at least 2")) << All(Errors(set, o));
    // Off unless asked.
    EXPECT_TRUE(Errors(set).empty()) << All(Errors(set));
}

TEST(SetRulesTest, PackPlacesKeepBreathersBack) {
    struct Case {
        std::size_t count;
        std::vector<std::size_t> ranks;
    };
    const Case cases[] = {
        {0, {}},
        {3, {0, 1, 2}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, {0, 3, 4, 1, 5, 6, 2, 7, 8}},
        {12, {0, 3, 4, 5, 1, 6, 7, 8, 2, 9, 10, 11}},
    };
    for (const Case& c : cases) EXPECT_EQ(PackPlaces(c.count), c.ranks) << c.count;
    EXPECT_TRUE(IsBreather(1, 9) && IsBreather(2, 30));
    EXPECT_FALSE(IsBreather(0, 30) || IsBreather(3, 30) || IsBreather(1, 8));
}

namespace {

// A pack of levels from `first` on whose difficulty follows the given boards searched, placed in
// the order PackPlaces asks for; everything else alike.
std::vector<Entry> OrderedPack(int first, std::vector<std::uint64_t> states) {
    std::sort(states.begin(), states.end());
    std::vector<Entry> pack;
    const auto ranks = PackPlaces(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
        Entry e = Make(first + static_cast<int>(k), {1, 1, 1 + static_cast<int>(k)});
        e.result.states = states[ranks[k]];
        pack.push_back(e);
    }
    return pack;
}

}  // namespace

TEST(SetRulesTest, PacksInOrderOfDifficulty) {
    SetRuleOptions o;
    o.orderPacks = true;
    const std::vector<std::uint64_t> five = {10, 100, 1000, 10000, 100000, 1000000, 2000, 3000, 4000, 5000};
    auto base = Tutorials();
    for (const Entry& e : OrderedPack(121, five)) base.push_back(e);
    for (const Entry& e : OrderedPack(151, {100000, 200000, 300000, 400000})) base.push_back(e);
    // The tutorials, out of any order, are left where they teach.
    base[0].result.states = 1000000;
    EXPECT_TRUE(Errors(base, o).empty()) << All(Errors(base, o));
    EXPECT_TRUE(Errors(base).empty()) << "off unless asked";

    // Two neighbours swapped; a breather left in its sorted place; levels of equal difficulty
    // in either order.
    auto swapped = base;
    std::swap(swapped[5 + 7].result.states, swapped[5 + 8].result.states);
    EXPECT_TRUE(Mentions(Errors(swapped, o), "Levels/Level_128: difficulty")) << All(Errors(swapped, o));
    auto sortedPack = Tutorials();
    std::vector<std::uint64_t> ascending = five;
    std::sort(ascending.begin(), ascending.end());
    for (std::size_t k = 0; k < ascending.size(); ++k) {
        Entry e = Make(121 + static_cast<int>(k), {1, 1, 1 + static_cast<int>(k)});
        e.result.states = ascending[k];
        sortedPack.push_back(e);
    }
    const auto e1 = Errors(sortedPack, o);
    EXPECT_TRUE(Mentions(e1, "Levels/Level_122: difficulty")) << All(e1);
    EXPECT_EQ(e1.size(), 1u) << "one line per pack\n" << All(e1);
    auto ties = base;
    ties[5 + 7].result.states = ties[5 + 8].result.states;
    EXPECT_TRUE(Errors(ties, o).empty()) << All(Errors(ties, o));

    // A trap is worth more than ten times the search; greedy wins count against.
    auto trapless = base;
    trapless[5 + 9].players.losingClears = 0;
    EXPECT_TRUE(Mentions(Errors(trapless, o), "out of order in pack 5")) << All(Errors(trapless, o));

    // A later pack easier than the one before.
    auto easier = base;
    for (std::size_t i = 15; i < easier.size(); ++i) easier[i].result.states /= 1000;
    const auto e2 = Errors(easier, o);
    EXPECT_TRUE(Mentions(e2, "set: pack 6 median difficulty")) << All(e2);
    EXPECT_TRUE(Mentions(e2, "below pack 5's")) << All(e2);
}

TEST(SetRulesTest, LaterPacksKeepFewerFirstMoves) {
    SetRuleOptions o;
    o.fallingKeepFromPack = 5;
    o.halfKeepFromPack = 7;
    // Per pack, the three-star first moves of levels with 80 first moves each: medians
    // 0.1 in pack 1 (its tutorials count), then 0.075, 0.05, 0.025 and 0.0125 in packs 5 to 8.
    const std::map<int, std::vector<int>> keep = {
        {1, {8, 8, 8}}, {5, {6, 6, 18}}, {6, {4, 4, 2}}, {7, {2, 2, 4}}, {8, {1, 1, 2}}};
    auto build = [&](std::map<int, std::vector<int>> k) {
        auto set = Tutorials();
        for (Entry& t : set) t.players.firstMoves = 80, t.players.firstMovesThreeStar = 8;
        for (const auto& [pack, list] : k)
            for (std::size_t i = 0; i < list.size(); ++i) {
                Entry e = Make((pack - 1) * 30 + 10 + static_cast<int>(i), {1, 2, 1 + static_cast<int>(i)});
                e.players.firstMoves = 80;
                e.players.firstMovesThreeStar = list[i];
                set.push_back(e);
            }
        return set;
    };
    EXPECT_TRUE(Errors(build(keep), o).empty()) << All(Errors(build(keep), o));
    EXPECT_TRUE(Errors(build(keep)).empty()) << "off unless asked";

    struct Case {
        int pack;
        std::vector<int> counts;
        const char* error;
    };
    const Case cases[] = {
        {6, {6, 6, 6}, "set: pack 6 median share of first moves that keep three stars 0.075, not below pack 5's 0.075"},
        {7, {4, 4, 4}, "set: pack 7 median share of first moves that keep three stars 0.050, not below pack 6's 0.050"},
        {8,
         {6, 6, 1},
         "set: pack 8 median share of first moves that keep three stars 0.075, above half of pack 1's 0.100"},
    };
    for (const Case& c : cases) {
        auto k = keep;
        k[c.pack] = c.counts;
        const auto errors = Errors(build(k), o);
        EXPECT_TRUE(Mentions(errors, c.error)) << c.pack << "\n" << All(errors);
    }
    // Pack 8 above pack 7 but both under half of pack 1: only the fall is missed.
    auto k = keep;
    k[8] = {2, 2, 2};
    const auto errors = Errors(build(k), o);
    ASSERT_EQ(errors.size(), 1u) << All(errors);
    EXPECT_TRUE(Mentions(errors, "set: pack 8 median share")) << All(errors);
}

TEST(SetRulesTest, PacksTwoToFourNeedDesignedPatterns) {
    struct Case {
        int pack;
        int patterned;  // levels of the pack with a pattern
        int misleading;  // of those, misleading ones
        bool refused;
    };
    const Case cases[] = {{2, 6, 1, false},
                          {3, 5, 1, true},
                          {4, 6, 0, true},
                          {2, 8, 2, false},
                          // Packs 1 and 5 on are not asked yet.
                          {1, 0, 0, false},
                          {5, 2, 0, false}};
    SetRuleOptions options;
    options.minPatterns = 6;
    for (const Case& c : cases) {
        auto set = Tutorials();
        for (int i = 0; i < 8; ++i) {
            const int number = (c.pack - 1) * 30 + 6 + i;
            Entry e = Make(number, {1, 2 + i, 1});
            e.result.level.packId = c.pack;
            if (i < c.patterned) e.players.pattern = i < c.misleading ? "misleading" : "mirror";
            set.push_back(e);
        }
        const auto errors = Errors(set, options);
        EXPECT_EQ(Mentions(errors, "set: pack " + std::to_string(c.pack) + " has"), c.refused)
            << "pack " << c.pack << " patterned " << c.patterned << " misleading " << c.misleading << "\n"
            << All(errors);
    }
}
