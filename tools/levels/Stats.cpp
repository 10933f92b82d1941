// Pack summaries and the difficulty chart, from the results of `check`.
#include "tools/levels/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "tools/levels/Generator.h"
#include "tools/levels/Patterns.h"

namespace Quillmoor::Levels {

namespace {

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

int KindsOf(const Level& l) {
    std::set<int> k;
    for (const Placed& p : l.blocks) k.insert(static_cast<int>(p.type));
    return static_cast<int>(k.size());
}

template <typename T>
std::string Range(const std::vector<T>& v) {
    if (v.empty()) return "-";
    const T lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

std::string StatsMarkdown(const std::vector<CheckResult>& results) {
    std::map<int, std::vector<const CheckResult*>> packs;
    for (const CheckResult& r : results)
        if (r.parsed) packs[r.level.packId].push_back(&r);
    std::string s =
        "# Level statistics\n\nMade by `quillmoor-levels stats assets/Levels --svg docs/levels/difficulty.svg --md "
        "docs/levels/stats.md`. Moves are the proven minimum; solutions at min counts distinct exchange sequences of "
        "that "
        "length; states are the boards the proof evaluated. The chart is difficulty.svg beside this file.\n\n";
    s += "| pack | levels | moves | mean moves | sizes (WxH) | kinds | blocks | solutions at min (median, max) | "
         "unique | states searched (median, max) | tutorials |\n";
    s += "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& [pack, list] : packs) {
        std::vector<int> moves, kinds, blocks, widths, heights;
        std::vector<double> sols, states;
        int unique = 0, tutorials = 0;
        double sum = 0;
        for (const CheckResult* r : list) {
            moves.push_back(r->moves);
            sum += r->moves;
            kinds.push_back(KindsOf(r->level));
            blocks.push_back(static_cast<int>(r->level.blocks.size()));
            widths.push_back(r->level.sizeX);
            heights.push_back(r->level.sizeY);
            sols.push_back(static_cast<double>(r->solutionsAtMin));
            states.push_back(static_cast<double>(r->states));
            unique += r->solutionsAtMin == 1;
            tutorials += r->level.isTutorial;
        }
        s += "| " + std::to_string(pack) + " | " + std::to_string(list.size()) + " | " + Range(moves) + " | " +
             Fixed(sum / list.size(), 2) + " | " + Range(widths) + " x " + Range(heights) + " | " + Range(kinds) +
             " | " + Range(blocks) + " | " + Fixed(Median(sols), 1) + ", " +
             Fixed(*std::max_element(sols.begin(), sols.end()), 0) + " | " + std::to_string(unique) + " | " +
             Fixed(Median(states), 0) + ", " + Fixed(*std::max_element(states.begin(), states.end()), 0) + " | " +
             std::to_string(tutorials) + " |\n";
    }
    s += "\n| level | pack | size | kinds | blocks | moves | solutions at min | states | reason "
         "|\n|---|---|---|---|---|---|---|---|---|\n";
    for (const CheckResult& r : results) {
        if (!r.parsed) continue;
        const Features f = Analyse(r.level);
        std::string reason = f.Reason(DescribeShape(StartBoard(r.level)));
        if (r.solutionsAtMin == 1) reason = "unique, " + reason;
        if (r.level.isTutorial) reason = "tutorial, " + reason;
        s += "| " + std::to_string(r.level.levelId) + " | " + std::to_string(r.level.packId) + " | " +
             std::to_string(r.level.sizeX) + "x" + std::to_string(r.level.sizeY) + " | " +
             std::to_string(KindsOf(r.level)) + " | " + std::to_string(r.level.blocks.size()) + " | " +
             std::to_string(r.moves) + " | " + std::to_string(r.solutionsAtMin) + " | " + std::to_string(r.states) +
             " | " + reason + " |\n";
    }
    return s;
}

std::string DifficultySvg(const std::vector<CheckResult>& results) {
    const double W = 960, H = 420, left = 60, right = 20, top = 30, bottom = 50;
    const double plotW = W - left - right, plotH = H - top - bottom;
    const std::size_t n = std::max<std::size_t>(results.size(), 2);
    double maxLog = 1;
    for (const CheckResult& r : results) maxLog = std::max(maxLog, std::log10(1.0 + r.states));
    maxLog = std::ceil(maxLog);
    auto X = [&](std::size_t i) { return left + plotW * i / (n - 1); };
    auto Ys = [&](double states) { return top + plotH * (1 - std::log10(1.0 + states) / maxLog); };
    auto Ym = [&](int moves) { return top + plotH * (1 - moves / 10.0); };
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Fixed(W, 0) + "\" height=\"" + Fixed(H, 0) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#fdfcf7\"/>\n";
    s += "<text x=\"" + Fixed(left, 0) +
         "\" y=\"18\" font-size=\"14\">Difficulty by level: boards searched to prove the "
         "minimum (log scale, blue) and moves (orange)</text>\n";
    // Pack bands.
    for (std::size_t i = 0; i < results.size(); ++i)
        if (i % 30 == 0) {
            const double x0 = X(i), x1 = X(std::min(i + 29, results.size() - 1));
            if ((i / 30) % 2)
                s += "<rect x=\"" + Fixed(x0, 1) + "\" y=\"" + Fixed(top, 0) + "\" width=\"" + Fixed(x1 - x0, 1) +
                     "\" height=\"" + Fixed(plotH, 0) + "\" fill=\"#eeeae0\"/>\n";
            s += "<text x=\"" + Fixed(x0 + 4, 1) + "\" y=\"" + Fixed(H - bottom + 30, 0) + "\">pack " +
                 std::to_string(i / 30 + 1) + "</text>\n";
        }
    for (int d = 0; d <= static_cast<int>(maxLog); ++d) {
        const double y = top + plotH * (1 - d / maxLog);
        s += "<line x1=\"" + Fixed(left, 0) + "\" x2=\"" + Fixed(W - right, 0) + "\" y1=\"" + Fixed(y, 1) + "\" y2=\"" +
             Fixed(y, 1) + "\" stroke=\"#ccc\"/>\n<text x=\"4\" y=\"" + Fixed(y + 4, 1) + "\">1e" + std::to_string(d) +
             "</text>\n";
    }
    std::string states, moves;
    for (std::size_t i = 0; i < results.size(); ++i) {
        states += Fixed(X(i), 1) + "," + Fixed(Ys(static_cast<double>(results[i].states)), 1) + " ";
        moves += Fixed(X(i), 1) + "," + Fixed(Ym(results[i].moves), 1) + " ";
    }
    s += "<polyline fill=\"none\" stroke=\"#2b6cb0\" stroke-width=\"1.2\" points=\"" + states + "\"/>\n";
    s += "<polyline fill=\"none\" stroke=\"#dd6b20\" stroke-width=\"1.5\" points=\"" + moves + "\"/>\n";
    for (int m = 2; m <= 8; m += 2)
        s += "<text x=\"" + Fixed(W - right - 50, 0) + "\" y=\"" + Fixed(Ym(m) - 2, 1) + "\" fill=\"#dd6b20\">" +
             std::to_string(m) + " moves</text>\n";
    s += "<text x=\"" + Fixed(left + plotW / 2 - 30, 0) + "\" y=\"" + Fixed(H - 6, 0) +
         "\">level number</text>\n</svg>\n";
    return s;
}

std::vector<PlayerMeasures> MeasureAll(const std::vector<CheckResult>& results, int jobs,
                                       const std::function<void(const CheckResult&, std::size_t done)>& progress,
                                       bool wins) {
    std::vector<PlayerMeasures> out(results.size());
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex lock;
    auto worker = [&] {
        for (std::size_t i = next++; i < results.size(); i = next++) {
            const CheckResult& r = results[i];
            if (!r.parsed || r.moves < 1) {
                out[i].aborted = true;
                out[i].error = "not measured";
            } else {
                out[i] = MeasurePlayers(StartBoard(r.level), r.moves, 0, wins);
                const PatternInfo pattern = ClassifyPattern(StartBoard(r.level), r.moves);
                out[i].pattern = PatternName(pattern.pattern);
                out[i].patternShown = PatternName(pattern.shown);
            }
            std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (progress) progress(r, done);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::max(1, jobs); ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
    return out;
}

namespace {

// Six significant digits: enough to compare, short enough to read.
double Round(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::strtod(buf, nullptr);
}

std::string Share(double v) { return Fixed(v, 2); }

// The random player's chances run down to one in a hundred million.
std::string Sci(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1e", v);
    return buf;
}

std::string Ideas(const PlayerMeasures& p) {
    std::vector<std::string> parts;
    if (p.border.needed) parts.push_back(p.borderBack.needed ? "border and back" : "border");
    if (p.vertical.needed) parts.push_back("vertical");
    if (p.slide.needed) parts.push_back("slide");
    if (p.cascadeNeeded >= 2) parts.push_back("cascade " + std::to_string(p.cascadeNeeded));
    if (p.keptForLast >= 0) parts.push_back("keep " + ElementName(static_cast<Element>(p.keptForLast)));
    if (p.longRun.needed) parts.push_back("long run");
    std::string s;
    for (const auto& x : parts) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? "-" : s;
}

std::string PatternText(const PlayerMeasures& p) {
    if (p.pattern.empty()) return "-";
    return p.patternShown.empty() ? p.pattern : p.pattern + " (" + p.patternShown + ")";
}

}  // namespace

std::string StatsJson(const CheckResult& r, const PlayerMeasures& p) {
    nlohmann::json j = nlohmann::json::parse(ResultJson(r));
    if (r.parsed) {
        j["level"] = r.level.levelId;
        j["pack"] = r.level.packId;
        j["tutorial"] = r.level.isTutorial;
        j["size"] = {r.level.sizeX, r.level.sizeY};
        j["blocks"] = r.level.blocks.size();
        j["kinds"] = KindsOf(r.level);
    }
    if (p.aborted) {
        j["players_error"] = p.error;
        return j.dump();
    }
    j["first_moves"] = p.firstMoves;
    j["first_moves_three_stars"] = p.firstMovesThreeStar;
    j["tempting_clears"] = p.temptingClears;
    j["losing_clears"] = p.losingClears;
    j["any_clear_three_stars"] = Round(p.anyClearStars);
    j["any_clear_win"] = Round(p.anyClearWin);
    j["largest_clear_three_stars"] = Round(p.largestClearStars);
    j["largest_clear_win"] = Round(p.largestClearWin);
    j["random_three_stars"] = Round(p.randomStars);
    j["setup_before_clear"] = p.setupBeforeClear;
    j["setup_moves"] = p.setupMoves;
    j["ideas"] = {{"border", {{"used", p.border.used}, {"needed", p.border.needed}}},
                  {"border_back", {{"used", p.borderBack.used}, {"needed", p.borderBack.needed}}},
                  {"vertical", {{"used", p.vertical.used}, {"needed", p.vertical.needed}}},
                  {"slide", {{"used", p.slide.used}, {"needed", p.slide.needed}}},
                  {"cascade_needed", p.cascadeNeeded},
                  {"cascade_most", p.cascadeMost},
                  {"kept_for_last", p.keptForLast < 0 ? "" : ElementName(static_cast<Element>(p.keptForLast))},
                  {"long_run", {{"used", p.longRun.used}, {"needed", p.longRun.needed}}}};
    j["player_states"] = p.states;
    j["pattern"] = p.pattern;
    j["pattern_shown"] = p.patternShown;
    return j.dump();
}

std::string StatsMarkdown(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players) {
    std::string s = StatsMarkdown(results);
    std::map<int, std::vector<std::size_t>> packs;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].parsed && i < players.size() && !players[i].aborted) packs[results[i].level.packId].push_back(i);
    s += "\n## Simulated players\n\nPer pack, medians over its levels unless counted. Greedy players take any clear on "
         "offer (any) or the largest one (largest), else any exchange; the random player takes any exchange. Chances "
         "are exact over their choices. Three stars: clear within the moves; win: within moves + 2. A trap is a first "
         "exchange that clears something and leaves no win; set-up: the shortest solutions all begin with an exchange "
         "that clears nothing. Ideas count the levels whose every shortest solution needs them; border and back: a "
         "block parked in a border column comes back onto the board. Patterns count the "
         "levels whose start board shows a colour pattern (mirror, motif or misleading; see "
         "docs/levels/patterns.md).\n\n";
    s += "| pack | first moves | keep 3 stars | any: 3 stars | any: win | largest: 3 stars | largest: win | random: 3 "
         "stars | greedy >= 0.2 | traps | set-up | trap or set-up | border | border and back | vertical | slide | "
         "cascade >= 2 | cascade "
         ">= 3 | kept for last | 8 rows+ | long run | patterns | misleading |\n";
    s += "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& [pack, list] : packs) {
        std::vector<double> first, keep, aS, aW, lS, lW, rS;
        int greedy = 0, traps = 0, setup = 0, either = 0, border = 0, back = 0, vertical = 0, slide = 0, c2 = 0, c3 = 0,
            kept = 0, tall = 0, longRun = 0, patterns = 0, misleading = 0;
        for (std::size_t i : list) {
            const PlayerMeasures& p = players[i];
            first.push_back(p.firstMoves);
            keep.push_back(p.firstMoves ? static_cast<double>(p.firstMovesThreeStar) / p.firstMoves : 0);
            aS.push_back(p.anyClearStars);
            aW.push_back(p.anyClearWin);
            lS.push_back(p.largestClearStars);
            lW.push_back(p.largestClearWin);
            rS.push_back(p.randomStars);
            greedy += p.GreedyStars() >= 0.2 && !results[i].level.isTutorial;
            traps += p.losingClears > 0;
            setup += p.setupBeforeClear > 0;
            either += p.TrapOrSetup();
            border += p.border.needed;
            back += p.borderBack.needed;
            vertical += p.vertical.needed;
            slide += p.slide.needed;
            c2 += p.cascadeNeeded >= 2;
            c3 += p.cascadeNeeded >= 3;
            kept += p.keptForLast >= 0;
            tall += results[i].level.sizeY >= 8;
            longRun += p.longRun.needed;
            patterns += !p.pattern.empty();
            misleading += p.pattern == "misleading";
        }
        s += "| " + std::to_string(pack) + " | " + Fixed(Median(first), 0) + " | " + Share(Median(keep)) + " | " +
             Share(Median(aS)) + " | " + Share(Median(aW)) + " | " + Share(Median(lS)) + " | " + Share(Median(lW)) +
             " | " + Sci(Median(rS)) + " | " + std::to_string(greedy) + " | " + std::to_string(traps) + " | " +
             std::to_string(setup) + " | " + std::to_string(either) + " | " + std::to_string(border) + " | " +
             std::to_string(back) + " | " + std::to_string(vertical) + " | " + std::to_string(slide) + " | " +
             std::to_string(c2) + " | " + std::to_string(c3) + " | " + std::to_string(kept) + " | " +
             std::to_string(tall) + " | " + std::to_string(longRun) + " | " + std::to_string(patterns) + " | " +
             std::to_string(misleading) + " |\n";
    }
    s += "\n| level | moves | first moves | keep 3 stars | any: 3 stars | largest: 3 stars | any: win | random: 3 "
         "stars | tempting clears | traps | set-up | ideas needed | pattern "
         "|\n|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& [pack, list] : packs)
        for (std::size_t i : list) {
            const PlayerMeasures& p = players[i];
            s += "| " + std::to_string(results[i].level.levelId) + " | " + std::to_string(results[i].moves) + " | " +
                 std::to_string(p.firstMoves) + " | " + std::to_string(p.firstMovesThreeStar) + " | " +
                 Share(p.anyClearStars) + " | " + Share(p.largestClearStars) + " | " + Share(p.anyClearWin) + " | " +
                 Sci(p.randomStars) + " | " + std::to_string(p.temptingClears) + " | " +
                 std::to_string(p.losingClears) + " | " + std::to_string(p.setupBeforeClear) + " | " + Ideas(p) +
                 " | " + PatternText(p) + " |\n";
        }
    return s;
}

std::string DifficultySvg(const std::vector<CheckResult>& results, const std::vector<PlayerMeasures>& players) {
    std::string s = DifficultySvg(results);
    // A second panel under the first: the players' chances and what the solutions ask.
    const double W = 960, left = 60, right = 20, top = 450, plotH = 260, H = top + plotH + 60;
    const double plotW = W - left - right;
    const std::size_t n = std::max<std::size_t>(results.size(), 2);
    auto X = [&](std::size_t i) { return left + plotW * i / (n - 1); };
    auto Y = [&](double share) { return top + plotH * (1 - share); };
    const std::string head = "height=\"420\"";
    if (auto at = s.find(head); at != std::string::npos) s.replace(at, head.size(), "height=\"" + Fixed(H, 0) + "\"");
    s.erase(s.rfind("</svg>"));
    s += "<rect x=\"0\" y=\"420\" width=\"" + Fixed(W, 0) + "\" height=\"" + Fixed(H - 420, 0) +
         "\" fill=\"#fdfcf7\"/>\n";
    s += "<text x=\"" + Fixed(left, 0) +
         "\" y=\"440\" font-size=\"14\">Players: greedy three-star chance (red), first moves that keep three stars "
         "(green), trap or set-up needed (dots), ideas needed (ticks), colour patterns (squares; filled: "
         "misleading)</text>\n";
    for (int d = 0; d <= 4; ++d) {
        const double y = Y(d / 4.0);
        s += "<line x1=\"" + Fixed(left, 0) + "\" x2=\"" + Fixed(W - right, 0) + "\" y1=\"" + Fixed(y, 1) + "\" y2=\"" +
             Fixed(y, 1) + "\" stroke=\"#ccc\"/>\n<text x=\"4\" y=\"" + Fixed(y + 4, 1) + "\">" + Fixed(d / 4.0, 2) +
             "</text>\n";
    }
    for (double limit : {0.2, 0.5})
        s += "<line x1=\"" + Fixed(left, 0) + "\" x2=\"" + Fixed(W - right, 0) + "\" y1=\"" + Fixed(Y(limit), 1) +
             "\" y2=\"" + Fixed(Y(limit), 1) + "\" stroke=\"#c53030\" stroke-dasharray=\"4 3\"/>\n";
    std::string greedy, keep, marks;
    for (std::size_t i = 0; i < results.size() && i < players.size(); ++i) {
        const PlayerMeasures& p = players[i];
        if (p.aborted) continue;
        greedy += Fixed(X(i), 1) + "," + Fixed(Y(p.GreedyStars()), 1) + " ";
        keep += Fixed(X(i), 1) + "," +
                Fixed(Y(p.firstMoves ? static_cast<double>(p.firstMovesThreeStar) / p.firstMoves : 0), 1) + " ";
        if (p.TrapOrSetup())
            marks += "<circle cx=\"" + Fixed(X(i), 1) + "\" cy=\"" + Fixed(top + plotH + 10, 1) +
                     "\" r=\"1.6\" fill=\"#553c9a\"/>\n";
        const int ideas = p.border.needed + p.borderBack.needed + p.slide.needed + p.vertical.needed +
                          (p.cascadeNeeded >= 2) + (p.keptForLast >= 0);
        if (ideas > 0)
            marks += "<line x1=\"" + Fixed(X(i), 1) + "\" x2=\"" + Fixed(X(i), 1) + "\" y1=\"" +
                     Fixed(top + plotH + 24, 1) + "\" y2=\"" + Fixed(top + plotH + 24 - 3 * ideas, 1) +
                     "\" stroke=\"#2f855a\"/>\n";
        if (!p.pattern.empty())
            marks += "<rect x=\"" + Fixed(X(i) - 1.8, 1) + "\" y=\"" + Fixed(top + plotH + 32, 1) +
                     "\" width=\"3.6\" height=\"3.6\" stroke=\"#b7791f\" fill=\"" +
                     (p.pattern == "misleading" ? "#b7791f" : "none") + "\"/>\n";
    }
    s += "<polyline fill=\"none\" stroke=\"#c53030\" stroke-width=\"1.2\" points=\"" + greedy + "\"/>\n";
    s += "<polyline fill=\"none\" stroke=\"#2f855a\" stroke-width=\"1\" points=\"" + keep + "\"/>\n";
    s += marks + "</svg>\n";
    return s;
}

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace Quillmoor::Levels
