// Proof of every level: format, start board, reference replay, optimality, duplicates.
#include "tools/levels/Checker.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "tools/levels/Solver.h"

namespace Quillmoor::Levels {

// Each move must meet a board that still has blocks, so surplus moves fail as well as missing
// ones: if a three-move solution clears after its second move, the error names solution[2],
// counting from 0. An empty solution on a board with blocks skips the loop and fails the check at
// the end. clearsAtLast turns true only on the success path.
std::string ReplaySolution(const Level& level, bool& clearsAtLast) {
    clearsAtLast = false;
    Board b = StartBoard(level);
    Settle(b);
    for (std::size_t i = 0; i < level.solution.size(); ++i) {
        const Move& m = level.solution[i];
        const std::string where = "solution[" + std::to_string(i) + "]";
        if (IsClear(b)) return where + ": the board is already clear before this move";
        if (!ApplyMove(b, m))
            return where + ": move (" + std::to_string(m.x) + ", " + std::to_string(m.y) + ") " + DirectionName(m.dir) +
                   " is refused";
    }
    if (!IsClear(b))
        return "solution: the board is not clear after the last move (" + std::to_string(CountBlocks(b)) +
               " blocks left)";
    clearsAtLast = true;
    return {};
}

namespace {

// One orientation of a board as text: its occupied columns only (so a sideways shift changes
// nothing), each bottom-up to its last block, elements renamed in the order they first appear
// (so the same puzzle in other colours reads the same).
std::string ColumnsText(const Board& board, bool mirrored) {
    // Zero means no letter given yet. Empty cells are handled before the lookup, so the index is a
    // real element. A column holding elements 5, 5, 2 reads "aab/", and so does one holding 1, 1,
    // 4.
    std::array<char, kElementKinds> name{};
    char next = 'a';
    std::string out;
    // Holds the separators of empty columns until another occupied column follows. Blocks in
    // columns 0 and 2 give "a//b/", which keeps the gap between them, while empty columns at
    // either edge leave no trace.
    std::string pendingEmpty;
    bool started = false;
    for (int i = 0; i < board.width; ++i) {
        const int x = mirrored ? board.width - 1 - i : i;
        int top = board.height;
        while (top > 0 && board.At(x, top - 1) == kEmpty) --top;
        if (top == 0) {
            if (started) pendingEmpty += "/";
            continue;
        }
        out += pendingEmpty;
        pendingEmpty.clear();
        started = true;
        for (int y = 0; y < top; ++y) {
            const std::uint8_t c = board.At(x, y);
            // A gap under a block is written out, so the block above keeps its height in the text.
            if (c == kEmpty) {
                out += '.';
                continue;
            }
            if (name[c] == 0) name[c] = next++;
            out += name[c];
        }
        out += '/';
    }
    return out;
}

}  // namespace

// A board and its mirror image produce the same two texts in opposite order, so taking the smaller
// gives both one identity. The width stays in front because the text drops empty edge columns;
// height is not part of it, so spare empty rows on top make no difference.
std::string BoardIdentity(const Board& board) {
    return std::to_string(board.width) + ":" + std::min(ColumnsText(board, false), ColumnsText(board, true));
}

// Expects two boards whose BoardIdentity is already equal: the last answer is what remains, not
// something tested here. Plain equality goes first because a symmetric board also equals its own
// mirror.
std::string DuplicateKind(const Board& board, const Board& other) {
    if (board == other) return "";
    if (Mirror(board) == other) return " (mirrored)";
    return " (the same up to colours, mirror and shift)";
}

// Gathers every complaint it can instead of stopping at the first. Only a file that fails to load
// returns early, with parsed still false, which keeps it out of the duplicate pass in CheckAll.
CheckResult CheckLevel(const std::filesystem::path& file) {
    const auto t0 = std::chrono::steady_clock::now();
    CheckResult r;
    r.file = DisplayName(file);
    std::string error;
    if (!LoadLevel(file, r.level, error)) {
        r.errors.push_back(error);
        return r;
    }
    r.parsed = true;
    const Level& level = r.level;
    r.moves = static_cast<int>(level.solution.size());

    // Built-in levels are named after their number.
    static const std::regex numbered("Level_([0-9]+)");
    std::smatch match;
    const std::string stem = file.stem().string();
    // The comparison is on text, so a file named Level_007 with level_id 7 is reported too. Names
    // of any other form are not tied to the id.
    if (std::regex_match(stem, match, numbered) && std::to_string(level.levelId) != match[1].str())
        r.errors.push_back(r.file + ": level_info.level_id: " + std::to_string(level.levelId) +
                           " differs from the file's number " + match[1].str());

    // The game takes any direction text; the built-in levels use only the four names.
    for (std::size_t i = 0; i < level.solution.size(); ++i)
        if (level.solution[i].dir == Direction::None)
            r.errors.push_back(r.file + ": solution[" + std::to_string(i) + "].direction: unknown direction \"" +
                               level.directionNames[i] + "\" (left, right, up or down)");
    // The pack picks one of the eight pack looks.
    if (level.packId > kPacks)
        r.errors.push_back(r.file + ": level_info.pack_id: " + std::to_string(level.packId) + " is above " +
                           std::to_string(kPacks));

    const Board start = StartBoard(level);
    if (HasFloatingBlock(start))
        r.errors.push_back(r.file + ": board: the start board has a block above an empty cell");
    if (HasRun(start)) r.errors.push_back(r.file + ": board: the start board has a ready-made run of three");
    if (IsClear(start)) r.errors.push_back(r.file + ": board: no blocks");
    if (level.solution.empty()) r.errors.push_back(r.file + ": solution: empty");

    const std::string replay = ReplaySolution(level, r.clears);
    if (!replay.empty()) r.errors.push_back(r.file + ": " + replay);

    // Without a reference solution there is no length to search against, so minMoves stays -1.
    if (r.moves > 0) {
        const SolveResult s = Solve(start, r.moves);
        r.states = s.states;
        r.minMoves = s.minMoves;
        r.solutionsAtMin = s.solutionsAtMin;
        if (s.aborted) {
            r.errors.push_back(r.file + ": search: " + s.error);
        } else if (s.minMoves >= 0 && s.minMoves < r.moves) {
            r.errors.push_back(r.file + ": solution: not optimal, " + std::to_string(r.moves) +
                               " moves but it clears in " + std::to_string(s.minMoves) + ": " +
                               WriteSolution(s.solution));
        } else {
            // Finding nothing shorter proves the reference optimal only if the reference itself
            // clears the board, hence the replay's verdict. With 5 reference moves, a minimum of 4
            // is an error, and a minimum of 5 counts as optimal when the replay cleared.
            r.optimal = r.clears;
        }
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

// Levels are checked in parallel, but each result goes to its file's own index, so the order
// returned is that of `files`. Duplicates are looked for after the join, when all results are
// complete.
std::vector<CheckResult> CheckAll(const std::vector<std::filesystem::path>& files, int jobs,
                                  const std::function<void(const CheckResult&, std::size_t)>& progress) {
    std::vector<CheckResult> results(files.size());
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex lock;
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker, so writing results[i] needs
        // no lock.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            results[i] = CheckLevel(files[i]);
            // Taken after the level is checked, so searches still run side by side. It covers the
            // count and the callback together: `done` rises by one per call, and a slow callback
            // holds up the other workers.
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (progress) progress(results[i], done);
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread works too: 4 jobs start 3 threads, and 0 or
    // less starts none.
    for (int t = 1; t < std::max(1, jobs); ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();

    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i].parsed) continue;
        const Board b = StartBoard(results[i].level);
        // emplace keeps the first entry, so a third copy is reported against the first file and
        // not the second. The earlier file itself gets no error.
        auto [it, fresh] = seen.emplace(BoardIdentity(b), i);
        if (fresh) continue;
        const Board& other = StartBoard(results[it->second].level);
        results[i].errors.push_back(results[i].file + ": board: same board as " + results[it->second].file +
                                    DuplicateKind(b, other));
    }
    return results;
}

std::string ResultJson(const CheckResult& r) {
    nlohmann::json j;
    j["file"] = r.file;
    j["moves"] = r.moves;
    j["clears"] = r.clears;
    j["optimal"] = r.optimal;
    j["min_moves"] = r.minMoves;
    j["solutions_at_min"] = r.solutionsAtMin;
    j["states"] = r.states;
    j["ms"] = std::round(r.ms * 10) / 10;
    // The key is left out when there are no errors, so its presence marks a failed level.
    if (!r.errors.empty()) j["errors"] = r.errors;
    return j.dump();
}

}  // namespace Quillmoor::Levels
