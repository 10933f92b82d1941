/*
 * Puts every scene change through one shared object: LoadScene picks one of three loaders, and
 * each loader sees to the music, if a sound controller exists, before it asks the world for the
 * scene.
 */
#include "game/screens/SceneController.h"

#include "engine/core/World.h"
#include "game/audio/SoundsController.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"

SceneController& SceneController::Instance() {
    static SceneController instance;
    return instance;
}

void SceneController::LoadMainScene() {
    if (SoundsController* s = SoundsController::controller.Get()) s->SwipeToMainBackgroundMusic();
    Engine::CurrentWorld().LoadScene("Main");
}

void SceneController::LoadMapScene() {
    if (SoundsController* s = SoundsController::controller.Get()) s->SwipeToMainBackgroundMusic();
    Engine::CurrentWorld().LoadScene("Map");
}

void SceneController::LoadGameScene() {
    Parcer& parcer = Parcer::Instance();
    // The result goes to the parcer before the scene is asked for, and a null one is passed on as
    // well.
    auto model = parcer.LoadModels(GameController::numberLevel);
    parcer.SetModelJson(model);
    // A pack_id of 3 asks for track 2.
    if (model)
        if (SoundsController* s = SoundsController::controller.Get())
            s->SwipeToGameBackgroundMusic(model->levelInfo.pack_id - 1);
    Engine::CurrentWorld().LoadScene("Game");
}

void SceneController::LoadScene(ESceneType type) {
    switch (type) {
        case ESceneType::Main:
            LoadMainScene();
            break;
        case ESceneType::Map:
            LoadMapScene();
            break;
        case ESceneType::Game:
            LoadGameScene();
            break;
    }
}
