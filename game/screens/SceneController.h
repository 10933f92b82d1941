// Every scene change after the splash: the music for the next screen first, then the scene in
// place of the loaded ones.
#pragma once

class SceneController {
public:
    enum class ESceneType { Main = 0, Map = 1, Game = 2 };

    static SceneController& Instance();

    void LoadMainScene();
    void LoadMapScene();
    // Loads the model of GameController::numberLevel as the current one and switches to its
    // pack's track; a level without a model keeps the music (the game screen reports it).
    void LoadGameScene();
    void LoadScene(ESceneType type);

private:
    SceneController() = default;
};
