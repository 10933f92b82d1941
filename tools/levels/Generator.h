// Board generator: shaped, still start boards whose proven shortest solution has exactly the
// asked number of moves, with that solution as the reference; plus the features that give a
// level its reason to exist.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/levels/LevelFile.h"
#include "tools/levels/Players.h"
#include "tools/levels/Patterns.h"
#include "tools/levels/Solver.h"

namespace Quillmoor::Levels {

enum class Shape { Pyramid, Valley, Stairs, Towers, TwinTowers, Mesa, Wall, Scatter };

std::string ShapeName(Shape s);
bool ParseShape(const std::string& name, Shape& out);

// An idea a level can be built around: every shortest solution needs it.
enum class LevelIdea {
    None,
    Border,  // a block into or out of a border column
    Cascade3,  // a settle of three waves or more
    LastKind,  // a kind a first exchange could clear, kept for the last exchange
    LongRun,  // one wave takes four or more blocks of a kind
    Parking,  // a block parked in a border column and brought back onto the board
};

std::string IdeaName(LevelIdea idea);
bool ParseIdea(const std::string& name, LevelIdea& out);
bool NeedsIdea(const PlayerMeasures& p, LevelIdea idea);

struct GenerateSpec {
    int moves = 2;
    int width = 4;  // playable columns
    int height = 4;
    int kinds = 2;
    int count = 1;
    std::uint64_t seed = 1;
    Shape shape = Shape::Pyramid;
    bool anyShape = true;  // pick a shape per attempt
    int extraBlocks = 1;  // at most this many kinds get more than three blocks
    int jobs = 1;
    int maxAttempts = 4000;
    std::uint64_t maxStates = 4000000;  // give up on one board after this many
    // Boards a beam of this width does not clear in exactly `moves` are thrown away before any
    // proof (0: prove every board). It loses some boards, never soundness: what is kept is proven.
    std::size_t beamWidth = 0;
    std::vector<int> elements;  // element values to use; empty: the first `kinds`
    // Kept only when every shortest solution needs this idea (the long run also gives its
    // extra kinds four to six blocks every time).
    LevelIdea idea = LevelIdea::None;
    // Kept only when at most this share of the first exchanges still allow three stars: a short
    // level can be hard when one first move works and the rest look as good.
    double maxKeepShare = 1.0;
    bool trapOrSetup = false;  // kept only with a tempting clear that loses or a set-up move
    double maxGreedy = 1.0;  // kept only when a greedy player's three-star chance is below this
    std::uint64_t maxPlayerStates = 6000000;  // the players' measure gives up after this many
    // Boards drawn with this colour pattern on purpose, kept only when ClassifyPattern names it.
    Pattern pattern = Pattern::None;
};

// What a level teaches or hides, read from its board and reference solution.
struct Features {
    bool cascade = false;  // a move of the solution clears in two or more waves
    bool border = false;  // the solution moves a block into or out of a border column
    bool dropIn = false;  // the solution slides a block sideways into an empty cell and it falls
    bool trap = false;  // some first move clears a run but strands a kind for ever
    bool symmetric = false;  // the column heights read the same from both sides
    int tallest = 0;
    std::string Reason(const std::string& shape) const;
};

Features Analyse(const Level& level);
// The shape a start board resembles, for the record.
std::string DescribeShape(const Board& board);

struct Candidate {
    Level level;
    SolveResult solve;
    Features features;
    std::string shape;
    std::uint64_t seed = 0;
    std::uint64_t attempt = 0;
    bool measured = false;  // players filled in: an idea, keep share or trap was asked for
    PlayerMeasures players;
};

Candidate MakeCandidate(const Board& board, const SolveResult& solve, const std::string& shape);

// How much a candidate is worth keeping: few solutions at the minimum, a trap, a cascade, a
// border column, a symmetric or named shape, and a harder search, up to what CI proves quickly.
double CandidateScore(const Candidate& c);
// A trap, a cascade, a border column, symmetry or a unique shortest solution.
bool HasReason(const Candidate& c);

std::vector<Candidate> Generate(const GenerateSpec& request, const std::function<void(const std::string&)>& log = {});

}  // namespace Quillmoor::Levels
