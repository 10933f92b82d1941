// The level loader and the level model: turns a level number into the board's size, pack,
// tutorial flag, element blocks and reference solution, and keeps the current level's model.
// Level numbers above the last level map onto one drawn level remembered in the progress store.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Board.h"

class Parcer {
public:
    struct Size {
        int x = 0;
        int y = 0;
        bool operator==(const Size&) const = default;
    };
    struct LevelInfo {
        int pack_id = 0;
        int level_id = 0;
        bool isTutorial = false;
        bool operator==(const LevelInfo&) const = default;
    };
    struct SolutionObject {
        int x = 0;
        int y = 0;
        std::string direction;
        bool operator==(const SolutionObject&) const = default;
    };
    struct BlockObject {
        int x = 0;
        int y = 0;
        // The element name as written in the file; Quillmoor::Model::ParseElement gives its value.
        std::string type;
        bool operator==(const BlockObject&) const = default;
    };
    // Made by one load and never changed afterwards; every reader shares it.
    struct ModelJson {
        Size size;
        LevelInfo levelInfo;
        std::vector<BlockObject> blocks;
        std::vector<SolutionObject> solutions;
        bool operator==(const ModelJson&) const = default;
    };
    using ModelPtr = std::shared_ptr<const ModelJson>;

    static constexpr int CountLevels = 240;
    static constexpr int EndlessLevelMinRandom = 20;
    // Board sizes a level may have in either direction: the board model's.
    static constexpr int MinBoardSide = Quillmoor::Model::kMinSide;
    static constexpr int MaxBoardSide = Quillmoor::Model::kMaxSide;

    static Parcer& Instance();

    // The held model; when none is held, loads level GameController::numberLevel and holds it
    // (a missing level leaves nothing held, so the next read tries again).
    ModelPtr modelJson();
    void SetModelJson(ModelPtr model);

    // A new model of one level, or none when the level has no resource or its text is malformed
    // (then one error line names the resource and the place). Numbers above CountLevels go
    // through the endless-level mapping. Does not change the held model.
    ModelPtr LoadModels(int level);

    // The largest size.y * (size.x + 2) over levels 1 to CountLevels.
    int GetMaxSizeMatrix();

    // "Levels/Level_" + level.
    static std::string ResourceName(int level);

    // Parses one level text; on a fault logs one error line "<resourceName>: <place>: <what>"
    // and returns none. Never throws.
    static ModelPtr ParseLevel(std::string_view text, std::string_view resourceName);

private:
    Parcer() = default;

    ModelPtr _modelJson;
};
