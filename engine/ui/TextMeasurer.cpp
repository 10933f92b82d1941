// The fixed-advance measurer that keeps headless layout the same everywhere.
#include "engine/ui/TextMeasurer.h"

namespace Engine {

float ApproximateTextMeasurer::Width(std::string_view utf8, float fontSize) const {
    float w = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte of a multi-byte character
        w += c == ' ' ? 0.3f : 0.55f;
    }
    return w * fontSize;
}

const ApproximateTextMeasurer& ApproximateTextMeasurer::Shared() {
    static const ApproximateTextMeasurer measurer;
    return measurer;
}

}  // namespace Engine
