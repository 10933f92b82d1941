// Fixed numbers of the game that more than one screen reads.
#pragma once

namespace Quillmoor {

class Consts {
public:
    // The rating prompt is never offered on levels below this one.
    static constexpr int MinLevelNumberForRateUsDialog = 12;
};

}  // namespace Quillmoor
