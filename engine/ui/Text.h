// A text label on a canvas: UTF-8 text laid out in its rectangle with alignment and word
// wrapping, measured by the world's TextMeasurer (see EventSystem).
#pragma once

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
    // Kept for scene data; the text is always drawn at fontSize.
    bool resizeTextForBestFit = false;

    // The lines as drawn, in the label's own space.
    std::vector<TextLine> Layout() const;
    // Lines of the text broken to fit a width (no limit when width <= 0), before alignment.
    std::vector<std::string> BreakLines(float width) const;
    // Width of the widest line without wrapping and the height of all lines.
    Vec2 PreferredSize() const;

    void AddDrawItems(std::vector<UiDrawItem>& out) const override;

private:
    const TextMeasurer& measurer() const;
    std::vector<std::string> BreakLines(float width, std::size_t maxLines) const;
};

}  // namespace Engine
