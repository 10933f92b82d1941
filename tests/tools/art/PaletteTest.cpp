// The seven element colours stay apart for every common kind of colour vision. Each colour is
// simulated for protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009,
// severity 1, applied in linear RGB) and compared in CIELAB (CIE76 delta E); greyscale compares
// lightness L* alone. Pairs that come closer than the comfortable distance must be listed in
// palette.json as relying on their silhouettes, and the list must not hold pairs that do not.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Checks the element colours in palette.json against the sprite files and against each other. A
// hex colour goes through ParseHex, ToLinear, an optional vision matrix and LinearToLab, and
// DeltaE measures the distance between two results. The first test pins that arithmetic to known
// values, which the distance test then relies on. The other two load the palette afresh, one to
// compare it with the pictures on disk, the other to measure its pairs of colours.
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

// These names form part of the keys compared with the "vision" values in palette.json, so the
// spelling must match there.
const std::map<Vision, std::string> VisionNames{{Vision::Normal, "normal"},
                                                {Vision::Protanopia, "protanopia"},
                                                {Vision::Deuteranopia, "deuteranopia"},
                                                {Vision::Tritanopia, "tritanopia"}};

// Normal has no entry and at() would throw for it, so SeenAs tests for it first. The contact sheet
// tool holds the same coefficients; change both together or its picture and this test will
// disagree.
const std::map<Vision, Mat3> Machado{
    {Vision::Protanopia,
     Mat3{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {Vision::Deuteranopia,
     Mat3{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {Vision::Tritanopia,
     Mat3{{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Below this no player can be expected to tell two elements apart by colour at a glance.
constexpr double MinimumDeltaE = 20.0;
// Below this a pair is told apart mainly by shape and glyph; palette.json must say so.
constexpr double ComfortableDeltaE = 30.0;
// Equal to the comfortable distance, so a pair that passes for normal vision needs no listing for
// it.
constexpr double MinimumNormalDeltaE = 30.0;
// In units of L*, which runs from 0 to 100. Seven colours kept 10 apart take up at least 60 of
// that range.
constexpr double MinimumLightnessGap = 10.0;

// Turns "#e0483c" into 224, 72 and 60, each divided by 255. The checks are EXPECT because gtest's
// ASSERT macros need a function returning void; a pair that does not start with a hex digit makes
// stoi throw.
Vec3 ParseHex(const std::string& hex) {
    EXPECT_EQ(hex.size(), 7u) << hex;
    EXPECT_EQ(hex[0], '#') << hex;
    Vec3 rgb{};
    for (int i = 0; i < 3; ++i)
        rgb[static_cast<std::size_t>(i)] =
            std::stoi(hex.substr(1 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16) / 255.0;
    return rgb;
}

// Undoes the sRGB curve, so 0.5 becomes about 0.214. The vision matrices and the XYZ weights below
// hold for linear values.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Goes through XYZ, scaled by the white point: linear (1, 1, 1) gives L* 100 with a* and b* at
// about 0.
Vec3 LinearToLab(const Vec3& l) {
    const double x = 0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2];
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = 0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2];
    // The two branches meet at t = 216/24389, where both give 6/29, so there is no jump in dark
    // colours.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);  // D65 white
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Vec3 SeenAs(const std::string& hex, Vision vision) {
    const Vec3 srgb = ParseHex(hex);
    Vec3 lin{ToLinear(srgb[0]), ToLinear(srgb[1]), ToLinear(srgb[2])};
    if (vision != Vision::Normal) {
        const Mat3& m = Machado.at(vision);
        Vec3 out{};
        // Clamped to what a screen can show. Pure red under protanopia has blue -0.003882, taken
        // as 0; the reference b* of 47.47 depends on that.
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
        lin = out;
    }
    return LinearToLab(lin);
}

double DeltaE(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Both colours are seen with the same vision before they are compared.
double DeltaE(const std::string& a, const std::string& b, Vision v) { return DeltaE(SeenAs(a, v), SeenAs(b, v)); }

// A file that cannot be opened reads as empty text. For palette.json that ends in a parse
// exception, for a sprite in a failed colour search.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::filesystem::path Elements = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Sprites" / "Elements";

struct Element {
    std::string name, color, silhouette, glyph;
};

// The parsed document is handed back through root because the distance test also needs its
// silhouettePairs. A missing key throws from at() and fails the test.
std::vector<Element> LoadPalette(nlohmann::json& root) {
    root = nlohmann::json::parse(ReadText(Elements / "palette.json"));
    std::vector<Element> out;
    for (const auto& e : root.at("elements"))
        out.push_back({e.at("name"), e.at("color"), e.at("silhouette"), e.at("glyph")});
    return out;
}

TEST(Palette, SimulationMatchesReferenceValues) {
    // Reference values worked out independently from the same published matrices.
    const Vec3 red = SeenAs("#ff0000", Vision::Normal);
    EXPECT_NEAR(red[0], 53.24, 0.01);
    EXPECT_NEAR(red[1], 80.09, 0.01);
    EXPECT_NEAR(red[2], 67.20, 0.01);
    const Vec3 protanRed = SeenAs("#ff0000", Vision::Protanopia);
    EXPECT_NEAR(protanRed[0], 40.29, 0.01);
    EXPECT_NEAR(protanRed[1], -3.67, 0.01);
    EXPECT_NEAR(protanRed[2], 47.47, 0.01);
    // Classic confusions are caught: a red and an olive green, a blue and a violet.
    EXPECT_GT(DeltaE("#e0483c", "#7a9a28", Vision::Normal), 80.0);
    // The same pair that is over 80 apart for normal vision must nearly merge here, which shows
    // that the matrix is really applied.
    EXPECT_LT(DeltaE("#e0483c", "#7a9a28", Vision::Deuteranopia), 5.0);
    EXPECT_LT(DeltaE("#3366ff", "#9933ff", Vision::Deuteranopia), 5.0);
    // Tied to the limit used for the palette, so a pair like this one would be rejected by the
    // distance test.
    EXPECT_LT(DeltaE("#3366ff", "#9933ff", Vision::Protanopia), MinimumDeltaE);
}

TEST(Palette, ElementsInTypeOrderWithTheirOwnColourShapeAndGlyph) {
    nlohmann::json root;
    const auto palette = LoadPalette(root);
    const std::vector<std::string> order{"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock"};
    ASSERT_EQ(palette.size(), order.size());
    std::set<std::string> silhouettes, glyphs;
    // Compared by index: moving an entry in palette.json fails even if its contents are right.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Element& e = palette[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, order[i]);
        silhouettes.insert(e.silhouette);
        glyphs.insert(e.glyph);
        // The main colour is the body's own: it appears in the idle picture and every frame.
        std::string color = e.color;
        // Both the colour and the file text are lowered, so #E0483C matches #e0483c. The unsigned
        // char parameter keeps negative char values out of tolower.
        std::transform(color.begin(), color.end(), color.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        int frames = 0;
        for (const auto& f : std::filesystem::directory_iterator(Elements)) {
            const std::string file = f.path().filename().string();
            // Takes Fire.svg and names starting with Fire_. The underscore keeps out a longer name
            // that merely begins with the same word.
            if (file != e.name + ".svg" && !file.starts_with(e.name + "_")) continue;
            ++frames;
            std::string text = ReadText(f.path());
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_NE(text.find(color), std::string::npos) << file << " does not use " << color;
        }
        EXPECT_GE(frames, 2) << "an element needs its picture and animation frames";
    }
    // A set drops duplicates, so two elements sharing a silhouette would leave 6 instead of 7.
    EXPECT_EQ(silhouettes.size(), order.size()) << "every element has its own silhouette";
    EXPECT_EQ(glyphs.size(), order.size()) << "every element has its own glyph";
}

TEST(Palette, DistancesForEveryKindOfColourVision) {
    nlohmann::json root;
    const auto palette = LoadPalette(root);
    std::set<std::string> listed;
    for (const auto& p : root.at("silhouettePairs")) {
        std::vector<std::string> pair{p.at("pair")[0], p.at("pair")[1]};
        // Sorting the names here and below gives one key per pair, such as "Fire-Water
        // protanopia", whichever order palette.json or the palette uses.
        std::sort(pair.begin(), pair.end());
        listed.insert(pair[0] + "-" + pair[1] + " " + p.at("vision").get<std::string>());
    }
    std::set<std::string> measured;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Starting at i + 1 visits each pair once, 21 for seven elements.
        for (std::size_t j = i + 1; j < palette.size(); ++j) {
            std::vector<std::string> names{palette[i].name, palette[j].name};
            std::sort(names.begin(), names.end());
            const std::string pair = names[0] + "-" + names[1];
            SCOPED_TRACE(pair);
            EXPECT_GE(DeltaE(palette[i].color, palette[j].color, Vision::Normal), MinimumNormalDeltaE);
            // Index 0 is L*, which depends on luminance alone, so the normal-vision value also
            // serves for greyscale.
            const double gap =
                std::abs(SeenAs(palette[i].color, Vision::Normal)[0] - SeenAs(palette[j].color, Vision::Normal)[0]);
            EXPECT_GE(gap, MinimumLightnessGap) << "greyscale lightness gap";
            for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
                const double d = DeltaE(palette[i].color, palette[j].color, v);
                EXPECT_GE(d, MinimumDeltaE) << VisionNames.at(v);
                // A distance of 25 passes the minimum but must be listed; 35 must not be.
                if (d < ComfortableDeltaE) measured.insert(pair + " " + VisionNames.at(v));
            }
        }
    }
    // Checked both ways, so a colour change that moves a pair across the comfortable distance also
    // needs an edit to the list. A misspelt name or vision in the list fails the second loop.
    for (const std::string& m : measured)
        EXPECT_TRUE(listed.contains(m)) << m << " is close but not listed in silhouettePairs";
    for (const std::string& l : listed) EXPECT_TRUE(measured.contains(l)) << l << " is listed but not close";
}

}  // namespace
