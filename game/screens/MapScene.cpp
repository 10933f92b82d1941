// The "Map" scene: the scrolled map of pieces and pins, the level-button template, the star
// total and back button in a top bar kept clear of a top inset, the endless-mode panel below the
// last level, and the testers' panel where the build offers it.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/EndlessMode.h"
#include "game/screens/FinishEndlessMode.h"
#include "game/screens/GameScene.h"
#include "game/screens/LevelButton.h"
#include "game/screens/LoadingController.h"
#include "game/localisation/LabelStrings.h"
#include "game/screens/MapController.h"
#include "game/screens/MapNotice.h"
#include "game/screens/MapPieces.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/screens/TestingPanel.h"
#include "game/services/ScreenAnalitycs.h"
#include "game/ui/ActivateIfSafeArea.h"
#include "game/ui/BiasDownSafeArea.h"
#include "game/ui/ShakeAnimation.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {

const Color kInk = {0.22f, 0.16f, 0.1f, 1};
const Color kBarColor = {0.12f, 0.2f, 0.16f, 1};
// The endless section under the last piece.
constexpr float kEndlessHeight = 900;

template <class T>
std::function<void()> Call(Ref<T> ref, void (T::*handler)()) {
    return [ref, handler] {
        if (T* t = ref.Get()) (t->*handler)();
    };
}

void BuildEndlessPanel(Transform* content, float top, MapController& map) {
    GameObject& section =
        Box("EndlessSection", content, Top, {0, -(top + kEndlessHeight * 0.5f)}, {1080, kEndlessHeight});
    // The board runs from 50 to 850 below the section's top; its parts are stacked in rows that
    // do not touch: the title between the lamps, the strip of the run's pack beside the number,
    // the locked sentence, the start button.
    Picture("EndlessBoard", &section.transform(), "Sprites/UI/DialogPanel", Top, {0, -450}, {900, 800});
    auto& endless = section.AddComponent<EndlessMode>();
    Ref<EndlessMode> ref(&endless);
    Label("EndlessTitle", &section.transform(), "Endless.Title", Top, {0, -125}, {540, 100}, 64).color = kInk;
    Text& number = Label("EndlessNumber", &section.transform(), "", Top, {110, -320}, {380, 140}, 110);
    number.color = kInk;
    Image& shortMap =
        Picture("EndlessShortMap", &section.transform(), "Sprites/Map/Piece8", Top, {-230, -325}, {70, 250});
    Image& lamp1 = Picture("EndlessLamp1", &section.transform(), "Sprites/UI/StarFull", Top, {-340, -125}, {90, 90});
    Image& lamp2 = Picture("EndlessLamp2", &section.transform(), "Sprites/UI/StarFull", Top, {340, -125}, {90, 90});
    Text& locked = Label("EndlessLocked", &section.transform(), "Endless.Locked", Top, {0, -530}, {760, 110}, 40);
    locked.color = kInk;
    Button& start = TextButton("EndlessStartButton", &section.transform(), "Endless.Start", Top, {0, -705}, {560, 160},
                               Call(ref, &EndlessMode::Click));
    start.gameObject().AddComponent<Quillmoor::Models::Animations::ShakeAnimation>().amplitude = 16;
    // Locked until the last level is won: the start is off and greyed, and a press on it goes to
    // the panel, which says what unlocks it; lamps off.
    start.interactable = false;
    start.SetEnabled(false);
    if (Image* look = start.gameObject().GetComponent<Image>()) look->sprite = {EndlessMode::LockedSprite, {1, 1}};
    lamp1.gameObject().SetActive(false);
    lamp2.gameObject().SetActive(false);
    endless.numberLevelsText = Ref<Text>(&number);
    endless.butStart = Ref<Button>(&start);
    endless.lamp1 = Ref<Image>(&lamp1);
    endless.lamp2 = Ref<Image>(&lamp2);
    endless.shortMap = Ref<Image>(&shortMap);
    endless.lockedLabel = Ref<GameObject>(&locked.gameObject());
    map.buttonPlayEndlessMode = Ref<GameObject>(&start.gameObject());
}

void BuildTestingPanel(Transform* canvas, Transform* topBar) {
    Dialog d = MakeDialog("TestPanel", canvas, "TestPanel.Title", {860, 760});
    auto& panel = canvas->gameObject().AddComponent<TestingPanel>();
    Ref<TestingPanel> ref(&panel);
    Transform* p = &d.panel->transform();
    Image& fieldBack = Picture("TestPanelInput", p, "Sprites/UI/ProgressFrame", Centre, {0, 90}, {600, 130}, true);
    auto& field = fieldBack.gameObject().AddComponent<InputField>();
    field.contentType = InputField::ContentType::Standard;
    field.characterLimit = 12;
    Text& typed = Label("TestPanelInputText", &fieldBack.transform(), "", Centre, {}, {560, 110}, 56);
    typed.color = kInk;
    Text& hint =
        Label("TestPanelPlaceholder", &fieldBack.transform(), "TestPanel.Placeholder", Centre, {}, {560, 110}, 44);
    hint.color = {0.5f, 0.45f, 0.4f, 1};
    field.textComponent = Ref<Text>(&typed);
    field.placeholder = Ref<Text>(&hint);
    Text& message = Label("TestPanelMessage", p, "", Centre, {0, -50}, {740, 100}, 38);
    message.color = {0.7f, 0.1f, 0.1f, 1};
    TextButton("TestPanelOkButton", p, "Common.OK", Bottom, {-150, 110}, {260, 140},
               Call(ref, &TestingPanel::ReadNumberLevel));
    TextButton("TestPanelCloseButton", p, "Common.Close", Bottom, {150, 110}, {260, 140},
               Call(ref, &TestingPanel::ActiveTestingPanel), true);
    Button& test = IconButton("TestPanelButton", topBar, "Sprites/UI/IconSettings", TopRight, {-110, -130}, {150, 150},
                              Call(ref, &TestingPanel::ActiveTestingPanel));
    test.gameObject().SetActive(TestingPanel::Offered());
    panel.panel = Ref<GameObject>(d.root);
    panel.inputField = Ref<InputField>(&field);
    panel.buttonTest = Ref<GameObject>(&test.gameObject());
    panel.messageText = Ref<Text>(&message);
}

}  // namespace

void BuildMapScene(Scene&) {
    World& world = CurrentWorld();
    EnsureProcessObjects(world);
    DataForEndlessMode::Ensure();
    FinishEndlessMode::Ensure();
    LevelButton::RegisterTemplate(world);

    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;

    GameObject& back = MakeCanvas("BackgroundCanvas", 0, false);
    Stretch(Picture("Background", &back.transform(), "Sprites/Backgrounds/Map", Centre, {}, {}).gameObject());

    GameObject& ui = MakeCanvas("MapCanvas", 10);
    // First on the canvas: its start places the buttons that the panels' starts read.
    auto& map = ui.AddComponent<MapController>();
    Ref<MapController> ref(&map);
    map.canvas = Ref<GameObject>(&ui);

    Image& viewImage = Picture("MapScroll", &ui.transform(), "", Centre, {}, {}, true);
    Stretch(viewImage.gameObject());
    viewImage.color = {0, 0, 0, 0};
    auto& scroll = viewImage.gameObject().AddComponent<ScrollRect>();
    GameObject& content = GameObject::CreateUI("MapContent", &viewImage.transform());
    RectTransform& crt = content.rectTransform();
    const MapLayout layout = LoadMapLayout();
    const float piecesHeight = layout.pieceSize.y * static_cast<float>(layout.pieces.size());
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.anchoredPosition = {0, 0};
    crt.sizeDelta = {0, kMapTopMargin + piecesHeight + kEndlessHeight};
    scroll.content = Ref<GameObject>(&content);
    map.scrollRect = Ref<ScrollRect>(&scroll);
    for (GameObject* piece : BuildMapPieces(layout, &content.transform(), kMapTopMargin))
        map.mapImages.emplace_back(piece);
    BuildEndlessPanel(&content.transform(), kMapTopMargin + piecesHeight, map);

    // The strip under a top inset, shaded like the bar below it; gone on screens without one.
    Image& insetShade = Picture("MapInsetShade", &ui.transform(), "", Top, {0, -50}, {1080, 100});
    insetShade.color = kBarColor;
    insetShade.gameObject().AddComponent<Quillmoor::SafeArea::ActivateIfSafeArea>();
    GameObject& topBar = Box("MapTopBar", &ui.transform(), Top, {0, -130}, {1080, 260});
    // A solid bar: pins scroll behind it instead of showing through, and its star count reads
    // on it. It takes the pointer, so that a pin hidden behind it cannot be pressed.
    auto& shade = topBar.AddComponent<Image>();
    shade.color = kBarColor;
    shade.raycastTarget = true;
    auto& bias = topBar.AddComponent<Quillmoor::SafeArea::BiasDownSafeArea>();
    bias.RectTransform = &topBar.rectTransform();
    IconButton("MapBackButton", &topBar.transform(), "Sprites/UI/IconBack", Centre, {-430, 0}, {150, 150},
               Call(ref, &MapController::MainClick));
    Picture("MapStarsIcon", &topBar.transform(), "Sprites/UI/StarFull", Centre, {-90, 0}, {110, 110});
    // What a locked pin or the locked endless start needs, for a moment at the foot of the map.
    GameObject& noticeHolder = Box("MapNoticeHolder", &ui.transform(), Bottom, {0, 190}, {960, 200});
    auto& notice = noticeHolder.AddComponent<Quillmoor::Controllers::MapNotice>();
    Image& noticePlate = Picture("MapNotice", &noticeHolder.transform(), "Sprites/UI/Plate", Centre, {}, {960, 200});
    Text& noticeText = Label("MapNoticeText", &noticePlate.transform(), "", Centre, {0, 4}, {880, 160}, 50);
    noticeText.color = kInk;
    noticeText.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>().keys = {"Map.PinLocked", "Endless.Locked"};
    notice.panel = Ref<GameObject>(&noticePlate.gameObject());
    notice.text = Ref<Text>(&noticeText);
    noticePlate.gameObject().SetActive(false);
    Text& stars =
        Label("MapStarsText", &topBar.transform(), "", Centre, {150, 0}, {320, 110}, 60, TextAnchor::MiddleLeft);
    stars.color = Color::White();
    map.textCountStars = Ref<Text>(&stars);
    BuildTestingPanel(&ui.transform(), &topBar.transform());

    ui.AddComponent<ScreenAnalitycs>().screen = ScreenAnalitycs::ETypeScreen::Map;
    map.loadingController = Ref<LoadingController>(&LoadingOverlay());
}
