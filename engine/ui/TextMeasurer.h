// How wide a piece of text is. The window backend measures with its real font; headless runs use
// ApproximateTextMeasurer so that layout is the same on every machine without fonts.
#pragma once

#include <string_view>

namespace Engine {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of one line of UTF-8 text at a font size; sizes and widths in the same units (the
    // canvas's). A backend may measure at any pixel size and scale the result linearly.
    virtual float Width(std::string_view utf8, float fontSize) const = 0;
    // Distance between the baselines of two lines at a font size.
    virtual float LineHeight(float fontSize) const = 0;
};

// A fixed advance per character: 0.55 of the size for letters, 0.3 for spaces, lines at 1.2.
class ApproximateTextMeasurer : public TextMeasurer {
public:
    float Width(std::string_view utf8, float fontSize) const override;
    float LineHeight(float fontSize) const override { return fontSize * 1.2f; }
    static const ApproximateTextMeasurer& Shared();
};

}  // namespace Engine
