// Pack summaries and the difficulty chart, from the results of `check`.
#include "tools/levels/Stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "tools/levels/Generator.h"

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
