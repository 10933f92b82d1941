// Level text to level model, through the board model's level reader, which the level tools read
// with too. A broken file costs one clear log line, never a crash or a half-built board. Plain
// text, as our tools write it, takes the engine's quick JSON reader; anything else nlohmann's.
#include "game/board/Parcer.h"

#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/PlainJson.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"
#include "model/LevelReader.h"

Parcer& Parcer::Instance() {
    static Parcer instance;
    return instance;
}

Parcer::ModelPtr Parcer::modelJson() {
    if (!_modelJson) _modelJson = LoadModels(GameController::numberLevel);
    return _modelJson;
}

void Parcer::SetModelJson(ModelPtr model) { _modelJson = std::move(model); }

std::string Parcer::ResourceName(int level) { return "Levels/Level_" + std::to_string(level); }

Parcer::ModelPtr Parcer::ParseLevel(std::string_view text, std::string_view resourceName) {
    namespace Model = Quillmoor::Model;
    Model::Level level;
    Model::LevelError error;
    Model::LevelSax quick;
    // Not plain enough for the quick reader, or broken: the general parser reads it again from
    // the start and names the fault.
    const bool read = Engine::ScanPlainJson(text, quick) == Engine::PlainJsonResult::Parsed
                          ? Model::FillLevel(quick, level, error)
                          : Model::ReadLevel(text, level, error);
    if (!read) {
        Engine::Log::Error(error.Message(resourceName));
        return nullptr;
    }
    auto model = std::make_shared<ModelJson>();
    model->size = {level.sizeX, level.sizeY};
    model->levelInfo = {level.packId, level.levelId, level.isTutorial};
    model->solutions.reserve(level.solution.size());
    for (std::size_t i = 0; i < level.solution.size(); ++i)
        model->solutions.push_back({level.solution[i].x, level.solution[i].y, std::move(level.directionNames[i])});
    model->blocks.reserve(level.blocks.size());
    for (std::size_t i = 0; i < level.blocks.size(); ++i)
        model->blocks.push_back({level.blocks[i].x, level.blocks[i].y, std::move(level.blockNames[i])});
    return model;
}

Parcer::ModelPtr Parcer::LoadModels(int level) {
    if (level > CountLevels) {
        LoadSaveManager& progress = LoadSaveManager::GetInstance();
        int endless = progress.EndlessLevel();
        // The system only ever stores -1 or a drawn level; anything else would load no board.
        if (endless != -1 && (endless < 1 || endless > CountLevels)) {
            Engine::Log::Warning("stored endless level " + std::to_string(endless) + " is not a level; drawing again");
            endless = -1;
        }
        if (endless == -1) {
            endless = Engine::Random::Shared().RangeInclusive(EndlessLevelMinRandom, CountLevels);
            progress.SetEndlessLevel(endless);
        }
        level = endless;
    }
    const std::string name = ResourceName(level);
    Engine::Resources* resources = Engine::Runtime::Current().resources;
    if (resources == nullptr) return nullptr;
    std::optional<std::string> text = resources->LoadText(name);
    if (!text) return nullptr;
    return ParseLevel(*text, name);
}

int Parcer::GetMaxSizeMatrix() {
    int largest = 0;
    for (int level = 1; level <= CountLevels; ++level) {
        ModelPtr model = LoadModels(level);
        if (!model) continue;
        const int cells = model->size.y * (model->size.x + 2);
        if (cells > largest) largest = cells;
    }
    return largest;
}
