// One cell of the board: its element, its grid coordinates, the flags through which the move
// rules and the settle loop steer it, and what it does by itself (swipe recognition, moving,
// falling with a bounce, vanishing, idle and action animations).
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"

class Block : public Engine::Component,
              public Engine::IPointerDownHandler,
              public Engine::IDragHandler,
              public Engine::IPointerUpHandler {
public:
    enum class EBlockType { Cloud = 0, Crystal = 1, Earth = 2, Fire = 3, Gold = 4, Water = 5, Rock = 6, Empty = 7 };
    static constexpr int CountElements = 7;

    // The handler of a finished swipe: (block, nextX, nextY).
    using NextClick = std::function<void(Block*, int, int)>;

    Engine::Event<Block*, int, int> OnStartCalc;
    int x = 0;
    int y = 0;
    EBlockType type = EBlockType::Empty;
    Engine::Ref<Engine::SpriteRenderer> sr;
    bool isInput = true;
    Engine::Vec2 toPos;
    int toSortingOrder = 0;
    bool isAnimation = false;
    bool isDelete = false;
    float animationSwipe = 0.1f;
    float fallAnimationSpeed = 20;
    float maxFallAnimationTime = 0.25f;
    bool isRebel = false;
    bool isFall = false;
    Engine::Ref<Engine::Animator> animator;
    std::vector<std::shared_ptr<const Engine::AnimatorController>> animatorsBlock;
    float minActionTime = 3;
    float maxActionTime = 4;
    float actionTime = 0;
    Engine::Vec2 startPosMouse;
    Engine::Vec2 endPosMouse;
    Engine::Vec2 curMousePos;
    int nextPosX = 0;
    int nextPosY = 0;
    // The press of the gesture under way was taken; a release whose press was refused (input
    // off then) does nothing, or it would replay the direction of an earlier gesture.
    bool pressTaken = false;

    Block();

    void AnimationMove();
    void ResetAllTriggers();
    void DeleteObject();
    void ClearAnimator();
    void SetAnimator();
    void RebelAnimation();
    void InvokeActionAnim();
    void StartIdle();
    void CallbackRebel();
    void CallbackAction();
    Engine::Routine WaitBounce(float fallAnimationDuration);

    void OnPointerDown(const Engine::PointerEventData& data) override;
    void OnDrag(const Engine::PointerEventData& data) override;
    void OnPointerUp(const Engine::PointerEventData& data) override;

    // The direction of a drag displacement in screen pixels: the larger component wins, equal
    // magnitudes go vertical, under 0.02 pixels in both is no direction.
    static std::pair<int, int> DirectionOf(Engine::Vec2 displacement);
    // One cell of the board in screen pixels, or 0 without a board or camera.
    float CellOnScreen() const;

    // The element of a name as level files write it, any letter case; Empty when unknown. The
    // names and the values are the board model's (Quillmoor::Model::Element).
    static EBlockType TypeFromName(std::string_view name);
    static const char* TypeName(EBlockType type);

private:
    static const KindMethod kMethods[];
    void AfterDeleteAnimation();
    void ActionAnimation();
    void IdleAnimation();
    bool InputAllowed() const;
};
