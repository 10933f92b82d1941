/*
 * Turns a press, drag and release on a block into a grid direction, and plays the block's moves,
 * falls, vanishing and idle life. A release hands the direction to the OnStartCalc listeners; the
 * board code then sets `toPos` and the flags and calls AnimationMove or DeleteObject. The work
 * ends in tween callbacks, coroutines or named timed calls, which clear `isAnimation` or
 * `isDelete` when the block has come to rest. Timed calls go by the names in kMethods, so a name
 * passed to Invoke must be listed there.
 */
#include "game/board/Block.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "game/progress/PlayerSettings.h"
#include "model/Element.h"

using namespace Engine;

namespace {
// ResetAllTriggers clears exactly these names, so a trigger used elsewhere in the code has to be
// listed here too.
const char* const kTriggers[] = {"idle", "rebel", "fall", "action", "delete"};

// Empty cells have no controller; their triggers go nowhere and need no warning.
void Trigger(const Ref<Animator>& animator, const char* name) {
    if (animator && animator->hasController()) animator->SetTrigger(name);
}
}  // namespace

// EndVanish and AfterDeleteAnimation run the same method. The separate name lets DeleteObject
// schedule its time limit, and the finish cancel it, without touching other calls.
const Engine::Component::KindMethod Block::kMethods[] = {
    {"IdleAnimation", [](Component& c) { static_cast<Block&>(c).IdleAnimation(); }},
    {"ActionAnimation", [](Component& c) { static_cast<Block&>(c).ActionAnimation(); }},
    {"AfterDeleteAnimation", [](Component& c) { static_cast<Block&>(c).AfterDeleteAnimation(); }},
    {"EndVanish", [](Component& c) { static_cast<Block&>(c).AfterDeleteAnimation(); }},
    {"CallbackRebel", [](Component& c) { static_cast<Block&>(c).CallbackRebel(); }},
    {"CallbackAction", [](Component& c) { static_cast<Block&>(c).CallbackAction(); }},
    {{}, nullptr},
};

Block::Block() { DefineMethods(kMethods); }

// The block's type and the model's element are one numbering: the rules copy one onto the other.
static_assert(static_cast<int>(Block::EBlockType::Rock) == static_cast<int>(Quillmoor::Model::Element::Rock) &&
              static_cast<int>(Block::EBlockType::Empty) == static_cast<int>(Quillmoor::Model::Element::Empty) &&
              Block::CountElements == Quillmoor::Model::kElementKinds);

Block::EBlockType Block::TypeFromName(std::string_view name) {
    // The plain cast holds because the assertion above ties the two numberings together. An
    // unknown name becomes Empty instead of failing.
    return static_cast<EBlockType>(Quillmoor::Model::ParseElement(name).value_or(Quillmoor::Model::Element::Empty));
}

const char* Block::TypeName(EBlockType t) {
    return Quillmoor::Model::ElementName(static_cast<Quillmoor::Model::Element>(t)).c_str();
}

// The first flag opens input for the whole board, the second for this block alone; both must be
// on.
bool Block::InputAllowed() const { return GameController::isInputAll && isInput; }

std::pair<int, int> Block::DirectionOf(Vec2 d) {
    if (std::abs(d.x) < 0.02f && std::abs(d.y) < 0.02f) return {0, 0};
    // A drag of (-30, 10) gives {-1, 0}. One of (5, -5) is a tie and gives {0, -1}.
    if (std::abs(d.x) > std::abs(d.y)) return {d.x > 0 ? 1 : -1, 0};
    return {0, d.y > 0 ? 1 : -1};
}

float Block::CellOnScreen() const {
    const GameController* gc = GameController::instance.Get();
    const Camera* cam = Camera::main();
    // The 0 returned here switches off the jitter test in OnPointerUp, so a swipe then counts at
    // any length.
    if (gc == nullptr || cam == nullptr) return 0;
    const float scale = gc->gridObjects ? gc->gridObjects->lossyScale().x : 1.f;
    return gc->CellPitch() * scale * cam->PixelsPerUnit();
}

void Block::OnPointerDown(const PointerEventData& data) {
    // A block the tutorial holds still follows the gesture, to answer it with a refusal.
    pressTaken = GameController::isInputAll;
    if (!pressTaken) return;
    startPosMouse = data.position;
    // Until the first drag event this holds the press position, not a displacement. The zero
    // directions below make a plain click come out as no direction.
    endPosMouse = data.position;
    nextPosX = 0;
    nextPosY = 0;
}

void Block::OnDrag(const PointerEventData& data) {
    if (!GameController::isInputAll) return;
    curMousePos = data.position;
    // The displacement is measured from the press, not from the last event, so the direction at
    // release is that of the whole gesture.
    endPosMouse = data.position - startPosMouse;
    auto [dx, dy] = DirectionOf(endPosMouse);
    nextPosX = dx;
    nextPosY = dy;
}

void Block::OnPointerUp(const PointerEventData&) {
    const bool pressed = pressTaken;
    // Cleared before any early return, so one press answers for one release at most.
    pressTaken = false;
    if (!pressed) return;
    // Only a real swipe on a held block is refused aloud; a tap on it falls through to the input
    // test below and ends there.
    if (GameController::isInputAll && !isInput && (nextPosX != 0 || nextPosY != 0)) {
        if (GameController* gc = GameController::instance.Get()) gc->RefuseMove(this);
        return;
    }
    if (!InputAllowed() || OnStartCalc.empty()) return;
    // A click that jitters is no swipe: under a quarter of a cell on release, the block stays.
    if (const float cell = CellOnScreen(); cell > 0 && endPosMouse.Length() < cell * 0.25f) {
        // With a cell of 80 pixels the limit is 20: a release 15 pixels away is reported as 0, 0.
        nextPosX = 0;
        nextPosY = 0;
    }
    if (transform().localPosition.y == toPos.y)
        if (GameController* gc = GameController::instance.Get()) gc->HorizontalSorting();
    // A release without direction is passed on as well, so listeners must accept 0, 0.
    OnStartCalc.Invoke(this, nextPosX, nextPosY);
}

void Block::AnimationMove() {
    // An empty cell has nothing to show, so it jumps to its place and is at rest at once.
    if (type == EBlockType::Empty) {
        transform().localPosition = {toPos.x, toPos.y, 0};
        isAnimation = false;
        return;
    }
    const Vec3 target{toPos.x, toPos.y, 0};
    // Reduced motion keeps the board's moves and falls, only shorter.
    const float d = PlayerSettings::MotionTime(
        std::min(maxFallAnimationTime, Distance(transform().localPosition, target) / fallAnimationSpeed));
    // Copied now, since the flag may have changed by the time the tween ends. With the default
    // fields, before MotionTime, a fall of 2 units lasts 0.1 s, and one of 10 units is cut from
    // 0.5 to 0.25 s.
    const bool falling = isFall;
    if (falling) {
        ResetAllTriggers();
        Trigger(animator, "fall");
        // The bounce keeps its own clock. For a fall of 0.25 s, before MotionTime, the squash
        // starts at 0.45 s and the move, delayed by 0.3 s, ends at 0.55 s.
        StartCoroutine(WaitBounce(d));
    }
    auto tween = Tweens::LocalMove(transform(), target, falling ? d : PlayerSettings::MotionTime(animationSwipe));
    if (falling)
        tween->SetDelay(PlayerSettings::MotionTime(0.3f)).SetEase(Ease::OutCubic);
    else
        tween->SetEase(Ease::Linear);
    Ref<Block> self(this);
    tween->OnComplete([self, falling] {
        Block* b = self.Get();
        if (b == nullptr) return;
        if (GameController* gc = GameController::instance.Get()) gc->VerticalSorting();
        // A falling block stays marked as animating here, because WaitBounce still has the squash
        // to play and clears the flag itself.
        if (!falling) b->isAnimation = false;
    });
}

Routine Block::WaitBounce(float fallAnimationDuration) {
    co_await WaitForSeconds{fallAnimationDuration + PlayerSettings::MotionTime(0.2f)};
    if (PlayerSettings::ReducedMotion()) {
        // No squash on landing.
        if (animator) Trigger(animator, "idle");
        isAnimation = false;
        co_return;
    }
    // The animator is off while the tweens drive the scale, and comes back with the idle trigger
    // once the block has its normal shape.
    if (animator) animator->SetEnabled(false);
    Ref<Block> self(this);
    // Wider and flatter for 0.1 s, then 0.1 s back. Each callback looks the block up again, as it
    // may be gone by then.
    Tweens::Scale(transform(), Vec3{1.25f, 0.85f, 1}, 0.1f)->OnComplete([self] {
        Block* b = self.Get();
        if (b == nullptr) return;
        Tweens::Scale(b->transform(), Vec3{1, 1, 1}, 0.1f)->OnComplete([self] {
            Block* bb = self.Get();
            if (bb == nullptr) return;
            if (bb->animator) {
                bb->animator->SetEnabled(true);
                Trigger(bb->animator, "idle");
            }
            bb->isAnimation = false;
        });
    });
}

void Block::ResetAllTriggers() {
    if (type == EBlockType::Empty || !animator || !animator->hasController()) return;
    // Without this a trigger left unused could fire after the new one and pull the block out of
    // its animation.
    for (const char* t : kTriggers) animator->ResetTrigger(t);
}

void Block::DeleteObject() {
    // Pending bounces and timed idle or action calls must end first, or they would break into the
    // vanish.
    StopAllCoroutines();
    CancelInvoke();
    if (animator && animator->hasController()) {
        ResetAllTriggers();
        animator->Play("Delete");
        // The clip's end event normally finishes the vanish; a controller without it must not
        // leave the board waiting with input off, so its length is the latest end.
        const AnimatorController& controller = *animator->controller();
        const int state = controller.FindState("Delete");
        const bool clip = state >= 0 && controller.states[static_cast<std::size_t>(state)].clip >= 0;
        Invoke("EndVanish", clip ? controller.ClipOf(state).length : 0.f);
    } else {
        // Without a vanish to wait for, the block becomes empty at once, or the settle loop
        // would wait for ever.
        AfterDeleteAnimation();
    }
}

void Block::AfterDeleteAnimation() {
    // Whichever end comes first cancels the timed one. Left pending, it could later empty a cell
    // that had been given a new element.
    CancelInvoke("EndVanish");
    ClearAnimator();
    type = EBlockType::Empty;
    if (sr) sr->Clear();
    isDelete = false;
    transform().localScale = Vec3::One();
}

void Block::ClearAnimator() {
    if (animator) animator->ClearController();
}

void Block::SetAnimator() {
    if (!animator) return;
    // Reduced motion: a block at rest holds still instead of breathing and blinking.
    animator->holdLoops = PlayerSettings::ReducedMotion();
    const auto i = static_cast<std::size_t>(type);
    // A type beyond the list, or one with an empty entry, ends up without a controller, and the
    // trigger helpers then skip it.
    if (i < animatorsBlock.size() && animatorsBlock[i])
        animator->SetController(animatorsBlock[i]);
    else
        animator->ClearController();
}

void Block::RebelAnimation() {
    if (!isRebel) return;
    // The request is used up before the delete test, so a vanishing block drops it rather than
    // keeping it for later.
    isRebel = false;
    if (isDelete) return;
    ResetAllTriggers();
    Trigger(animator, "rebel");
}

void Block::StartIdle() {
    // The random delay of up to half a second keeps the blocks from moving in step.
    if (animator && animator->hasController()) Invoke("IdleAnimation", Random::Shared().Range(0.f, 0.5f));
}

void Block::IdleAnimation() {
    if (isDelete) return;
    if (animator) animator->holdLoops = PlayerSettings::ReducedMotion();
    ResetAllTriggers();
    Trigger(animator, "idle");
}

void Block::InvokeActionAnim() {
    if (!animator || !animator->hasController()) return;
    // Reduced motion: blocks rest between moves.
    if (PlayerSettings::ReducedMotion()) return;
    actionTime = Random::Shared().Range(minActionTime, maxActionTime);
    Invoke("ActionAnimation", actionTime);
}

void Block::ActionAnimation() {
    // Returning without a new Invoke ends the chain; InvokeActionAnim has to start it again.
    if (PlayerSettings::ReducedMotion()) return;
    // A calm block keeps 1 and plays the action; the draw that can give 0, and with it the rebel
    // clip, is made for angry blocks only.
    int c = 1;
    if (GameController* gc = GameController::instance.Get(); gc != nullptr && gc->isAngry(x, y))
        c = Random::Shared().Range(0, 3);
    if (!isDelete) {
        ResetAllTriggers();
        Trigger(animator, c == 0 ? "rebel" : "action");
    }
    const float r = Random::Shared().Range(minActionTime, maxActionTime);
    // The wait adds the new draw to the previous one: 3.5 kept and 3.2 drawn give 6.7 s, and 3.2
    // is kept for the next round.
    Invoke("ActionAnimation", r + actionTime);
    actionTime = r;
}

void Block::CallbackRebel() { IdleAnimation(); }
void Block::CallbackAction() { IdleAnimation(); }
