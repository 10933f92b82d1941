// A text label on a canvas: UTF-8 text laid out in its rectangle with alignment and word
// wrapping, measured by the world's TextMeasurer (see EventSystem).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace Engine {

class TextMeasurer;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextLine {
    std::string text;
    Rect box;  // canvas units, within the label's own rectangle (pivot at the origin)
};

class Text : public Graphic {
public:
    std::string text;
    std::string font;  // empty: the backend's default font
    int fontSize = 40;  // canvas units
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Kept for scene data: every label shrinks to fit when its text needs it (see FittedFontSize).
    bool resizeTextForBestFit = false;
    // The smallest size a label shrinks to, as a share of fontSize.
    static constexpr float kMinFitScale = 0.6f;

    // The lines as drawn, in the label's own space, at FittedFontSize().
    std::vector<TextLine> Layout() const;
    // Lines of the text broken to fit a width (no limit when width <= 0), before alignment.
    std::vector<std::string> BreakLines(float width) const;
    std::vector<std::string> BreakLines(float width, float size) const;
    // fontSize when the text shows whole in the rectangle, else the largest smaller size down to
    // the floor at which it does (the floor when none does). Translations run longer than the
    // text a label was made for; a smaller line beats a cut one.
    int FittedFontSize() const;
    // The text shows whole at FittedFontSize(): no line cut off, none wider than the rectangle,
    // no word broken between letters.
    bool Fits() const;
    // Whether another text would show whole in this label, shrunk as far as the floor.
    bool FitsText(const std::string& candidate) const;
    // Width of the widest line without wrapping and the height of all lines.
    Vec2 PreferredSize() const;

    void AddDrawItems(std::vector<UiDrawItem>& out) const override;

private:
    const TextMeasurer& measurer() const;
    bool FitsAt(const std::string& s, float size) const;
    std::vector<std::string> BreakText(const std::string& s, float width, float size, std::size_t maxLines) const;

    // The last fit worked out, for the label that is drawn every frame with the same text.
    struct FitCache {
        std::string text;
        int fontSize = 0;
        float width = 0, height = 0;
        const TextMeasurer* measurer = nullptr;
        int wrap = 0, truncate = 0;
        float lineSpacing = 0;
        int fitted = 0;
    };
    mutable FitCache fit_;
};

}  // namespace Engine
