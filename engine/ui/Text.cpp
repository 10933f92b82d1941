// Line breaking and alignment of labels.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextMeasurer.h"

namespace Engine {

namespace {
// Breaks label text into lines, finds a font size at which it fits, and places each line in the
// rectangle. BreakText does the breaking, FitsAt tries one size, and FittedFontSize steps down
// through sizes and caches the answer. Layout uses that size to align the lines, and AddDrawItems
// converts them to screen pixels. The measurer comes from the canvas's event system, so the same
// text can break differently with another backend.
std::vector<std::string> Split(const std::string& s, char sep) {
    // Starts with one piece, so an empty string still gives one empty line. Neighbouring
    // separators give empty pieces: "a\n\nb" splits into "a", "" and "b", which keeps blank lines.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// No screen shows more of one line than this; a longer one is cut before it is measured.
constexpr std::size_t kMaxLineBytes = 2048;

// The first `max` bytes of `s`, not cutting a character in two.
std::string CutAt(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    // If the byte at the cut continues a UTF-8 character, the cut moves back to that character's
    // first byte. With "a" followed by a two-byte character and max 2, only "a" is kept.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

// Cuts a word that is wider than the line into pieces that fit, at character boundaries.
void BreakWord(const std::string& word, float width, float size, const TextMeasurer& m, std::vector<std::string>& lines,
               std::string& line, std::size_t maxLines) {
    // Expects `line` to be empty on entry and leaves the last piece in it, so the next word can
    // follow on the same line. At 11 units a letter and a width of 50, "abcdefghij" pushes "abcd"
    // and "efgh" and leaves "ij".
    std::size_t i = 0;
    while (i < word.size() && lines.size() < maxLines) {
        std::size_t next = i + 1;
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;
        const std::string ch = word.substr(i, next - i);
        // An empty line takes the character even when it is wider than the label, so the loop
        // always moves on and pushes no empty lines.
        if (!line.empty() && m.Width(line + ch, size) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += ch;
        i = next;
    }
}
}  // namespace

const TextMeasurer& Text::measurer() const {
    // A label outside a canvas has no event system to ask, so it is measured with the fixed
    // advances.
    if (Canvas* c = canvas()) return c->eventSystem().textMeasurer();
    return ApproximateTextMeasurer::Shared();
}

std::vector<std::string> Text::BreakLines(float width) const {
    return BreakText(text, width, static_cast<float>(fontSize), SIZE_MAX);
}

std::vector<std::string> Text::BreakLines(float width, float size) const {
    return BreakText(text, width, size, SIZE_MAX);
}

// Stops at `maxLines`: a label shows only what fits, and breaking a long text whole on every
// frame would cost far more than drawing it.
std::vector<std::string> Text::BreakText(const std::string& s, float width, float size, std::size_t maxLines) const {
    const TextMeasurer& m = measurer();
    std::vector<std::string> lines;
    for (const std::string& paragraph : Split(s, '\n')) {
        if (lines.size() >= maxLines) break;
        // A width of zero or less turns wrapping off, leaving only the newlines. The byte count is
        // tested before Width so that an overlong paragraph is never measured whole.
        if (width <= 0 || (paragraph.size() <= kMaxLineBytes && m.Width(paragraph, size) <= width)) {
            lines.push_back(CutAt(paragraph, kMaxLineBytes));
            continue;
        }
        std::string line;
        for (const std::string& word : Split(paragraph, ' ')) {
            if (lines.size() >= maxLines) break;
            // Runs of spaces collapse to one in a wrapped paragraph, while a paragraph that fits
            // on one line keeps them as typed.
            if (word.empty()) continue;
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (word.size() <= kMaxLineBytes && m.Width(candidate, size) <= width) {
                line = candidate;
                continue;
            }
            // The word did not fit after the current line, so that line is finished first. The
            // word then starts a line of its own, and is cut only if it is too wide even there.
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            if (word.size() <= kMaxLineBytes && m.Width(word, size) <= width)
                line = word;
            else
                BreakWord(word, width, size, m, lines, line, maxLines);
        }
        // Pushes the unfinished line even when the limit was reached inside the word loop, so the
        // result can hold one line more than maxLines. Callers that need an exact count must trim
        // it.
        lines.push_back(line);
    }
    return lines;
}

Vec2 Text::PreferredSize() const {
    const TextMeasurer& m = measurer();
    const float size = static_cast<float>(fontSize);
    float w = 0;
    const auto lines = BreakLines(0);
    // With a width of 0 only newlines break the text, so this finds the widest paragraph.
    for (const auto& l : lines) w = std::max(w, m.Width(l, size));
    return {w, static_cast<float>(lines.size()) * m.LineHeight(size) * lineSpacing};
}

bool Text::FitsAt(const std::string& s, float size) const {
    const TextMeasurer& m = measurer();
    const Rect r = rectTransform().rect();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // Half a unit of tolerance, so a tiny rounding difference in a measured width or height does
    // not shrink the label.
    const float slack = 0.5f;
    const float lh = m.LineHeight(size) * lineSpacing;
    const bool truncate = verticalOverflow == VerticalWrapMode::Truncate && lh > 0;
    // One line more than the label holds is enough to know it does not fit.
    const std::size_t room =
        truncate ? static_cast<std::size_t>(std::max(1.f, std::floor((r.height + slack) / lh + 1e-4f))) : SIZE_MAX;
    // SIZE_MAX is passed on as it is, because adding one would wrap it to 0 and stop the breaking
    // at once.
    const auto lines = BreakText(s, wrap ? r.width : 0, size, room == SIZE_MAX ? room : room + 1);
    if (lines.size() > 1 && lines.size() > room) return false;
    for (const auto& line : lines)
        if (m.Width(line, size) > r.width + slack) return false;
    if (wrap) {
        // A word cut between letters reads as a typo: count it as not fitting. Only the part of
        // the text that can be on the label is looked at.
        std::size_t seen = 0;
        for (const std::string& paragraph : Split(s, '\n'))
            for (const std::string& word : Split(paragraph, ' ')) {
                // Stops after about 8192 bytes and accepts the text, since its lines have already
                // passed the height and width tests.
                if ((seen += word.size() + 1) > 4 * kMaxLineBytes) return true;
                if (!word.empty() && (word.size() > kMaxLineBytes || m.Width(word, size) > r.width + slack))
                    return false;
            }
    }
    return true;
}

int Text::FittedFontSize() const {
    if (text.empty() || !transform().IsRect() || fontSize <= 1) return fontSize;
    const Rect r = rectTransform().rect();
    const TextMeasurer* m = &measurer();
    const int wrap = static_cast<int>(horizontalOverflow), truncate = static_cast<int>(verticalOverflow);
    // The cached size holds only while every input to the fit is unchanged, so a new property that
    // affects fitting must be added here and to FitCache. The text is compared last, after the
    // cheap checks.
    if (fit_.fitted > 0 && fit_.fontSize == fontSize && fit_.width == r.width && fit_.height == r.height &&
        fit_.measurer == m && fit_.wrap == wrap && fit_.truncate == truncate && fit_.lineSpacing == lineSpacing &&
        fit_.text == text)
        return fit_.fitted;
    // For a fontSize of 40 the floor is 24. The loop below stops there without testing it, so the
    // size returned may still not fit.
    const int floorSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * kMinFitScale)));
    int size = fontSize;
    while (size > floorSize && !FitsAt(text, static_cast<float>(size))) --size;
    fit_ = {text, fontSize, r.width, r.height, m, wrap, truncate, lineSpacing, size};
    return size;
}

bool Text::Fits() const {
    if (text.empty() || !transform().IsRect()) return true;
    // Tests again because FittedFontSize also returns the floor when no size fits.
    return FitsAt(text, static_cast<float>(FittedFontSize()));
}

bool Text::FitsText(const std::string& candidate) const {
    if (candidate.empty() || !transform().IsRect()) return true;
    const int floorSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * kMinFitScale)));
    // Unlike FittedFontSize this tests the floor size too, and it leaves the cache for the label's
    // own text alone.
    for (int size = fontSize; size >= floorSize; --size)
        if (FitsAt(candidate, static_cast<float>(size))) return true;
    return false;
}

std::vector<TextLine> Text::Layout() const {
    std::vector<TextLine> out;
    if (text.empty() || !transform().IsRect()) return out;
    const TextMeasurer& m = measurer();
    const float size = static_cast<float>(FittedFontSize());
    const Rect r = rectTransform().rect();
    const float lh = m.LineHeight(size) * lineSpacing;
    std::size_t fit = SIZE_MAX;
    if (verticalOverflow == VerticalWrapMode::Truncate && lh > 0) {
        // The first line always shows: a label a little too short for its font must not vanish
        // when the real font's line height differs from the design's.
        fit = static_cast<std::size_t>(std::max(1.f, std::floor(r.height / lh + 1e-4f)));
    }
    auto lines = BreakText(text, horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0, size, fit);
    // Drops the extra line BreakText may return past its limit.
    if (lines.size() > fit) lines.resize(fit);
    const float total = lh * static_cast<float>(lines.size());
    // Relies on TextAnchor listing three columns for each row: MiddleRight is 5, giving row 1 and
    // column 2.
    const int a = static_cast<int>(alignment);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower; col 0 left, 1 centre, 2 right
    // The top edge of the block of lines, with y growing upwards. For a middle row in a rectangle
    // from -50 to 50 with two lines of 48, it is 0 + 48 = 48, and the lines' lower edges fall at 0
    // and -48.
    const float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + total * 0.5f : r.y + total;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float w = m.Width(lines[i], size);
        const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
        out.push_back({lines[i], {x, top - lh * static_cast<float>(i + 1), w, lh}});
    }
    return out;
}

void Text::AddDrawItems(std::vector<UiDrawItem>& out) const {
    Canvas* c = canvas();
    if (c == nullptr) return;
    const Rect r = rectTransform().rect();
    const Rect cr = rectTransform().CanvasRect();
    // Ratio of the rectangle on the canvas to the label's own, which carries scaling over to the
    // line boxes. A zero side uses 1 to avoid dividing by it.
    const float sx = r.width != 0 ? cr.width / r.width : 1;
    const float sy = r.height != 0 ? cr.height / r.height : 1;
    const UiDrawItem base = BaseItem(UiDrawKind::Text);
    for (const TextLine& line : Layout()) {
        // A blank line has already taken its height in Layout, so it can be skipped here without
        // moving the others.
        if (line.text.empty()) continue;
        UiDrawItem item = base;
        const Rect inCanvas = {cr.x + (line.box.x - r.x) * sx, cr.y + (line.box.y - r.y) * sy, line.box.width * sx,
                               line.box.height * sy};
        item.rect = c->CanvasToScreen(inCanvas);
        item.text = line.text;
        item.font = font;
        // Follows the vertical scale only: size 30 with sy 1 and a scale factor of 2 gives 60
        // pixels.
        item.fontPixelSize = static_cast<float>(FittedFontSize()) * sy * c->ScaleFactor();
        out.push_back(std::move(item));
    }
}

}  // namespace Engine
