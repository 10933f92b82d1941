// The board grid of the game screen: building it from a level model with pooled blocks, fitting
// it to the screen, the draw orders, and handing the blocks back.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/board/PoolBlocks.h"
#include "game/play/GameController.h"
#include "game/play/UIBuyHint.h"
#include "game/play/UISettings.h"

using namespace Engine;
using Quillmoor::Pool::PoolBlocks;

void GameController::CreateBlocks(const Parcer::ModelJson& model, bool isRestart) {
    const int width = model.size.x + 2 * countLR;
    const int height = model.size.y;
    // A restart on a board of the same size reuses the blocks in place. A new grid starts with
    // null cells and does not free the old blocks, so ReturnBlocks has to hand them back first.
    if (!isRestart || arrayObjects.width() != width || arrayObjects.height() != height)
        arrayObjects = BlockGrid(width, height);
    const float pitch = CellPitch();

    for (int yy = 0; yy < height; ++yy) {
        for (int xx = 0; xx < width; ++xx) {
            Block*& cell = arrayObjects.at(xx, yy);
            if (cell == nullptr) {
                Block* block = PoolBlocks::Instance ? PoolBlocks::Instance->GetBlock() : nullptr;
                // A pool with nothing to give leaves the cell null, which is why the loops over
                // the grid test each block.
                if (block == nullptr) continue;
                Ref<GameController> self(this);
                // Added once, when the block is fetched, and not for a cell reused on restart, or
                // one swipe would be handled twice. The owner passed here is the key ReturnBlocks
                // removes it by.
                block->OnStartCalc.Add(this, [self](Block* b, int nx, int ny) {
                    if (GameController* gc = self.Get()) gc->OnStartCalc(b, nx, ny);
                });
                if (gridObjects != nullptr) block->transform().SetParent(gridObjects);
                block->sr = Ref<SpriteRenderer>(block->gameObject().GetComponent<SpriteRenderer>());
                cell = block;
            }
            Block* block = cell;
            block->x = xx;
            block->y = yy;
            // Orders run column by column without repeats: with a height of 10, column 2, row 3
            // gets 23.
            const int order = yy + xx * height;
            block->toSortingOrder = order;
            if (block->sr) block->sr->sortingOrder = order;
            block->transform().localPosition = {pitch * static_cast<float>(xx), pitch * static_cast<float>(yy), 0};
            block->toPos = {pitch * static_cast<float>(xx), pitch * static_cast<float>(yy)};
            block->transform().localScale = Vec3::One();
            // Nothing of the old board may play on: a fall's move or squash would replay on the
            // rebuilt block.
            Tweens::Kill(&block->gameObject());
            block->StopAllCoroutines();
            block->ClearAnimator();
            block->CancelInvoke();
            if (block->sr) {
                block->sr->Clear();
                // A block that vanished last time keeps the faded colour its animation left.
                block->sr->color = Color::White();
            }
            // Every cell starts as an empty one without input; the next loop then fills those the
            // level names.
            block->type = Block::EBlockType::Empty;
            block->isInput = false;
        }
    }

    for (const auto& element : model.blocks) {
        // The level's columns are shifted past the side border: with countLR at 1, level column 0
        // is grid column 1. The border columns start out empty.
        const int gx = countLR + element.x;
        if (!isValidate(gx, element.y)) continue;
        Block* block = arrayObjects.at(gx, element.y);
        if (block == nullptr) continue;
        block->type = Block::TypeFromName(element.type);
        const auto t = static_cast<std::size_t>(block->type);
        if (block->sr && t < spritesBlocks.size()) block->sr->sprite = spritesBlocks[t];
        // The type must be set before this call and the controller before the next two, since both
        // do nothing for a block without one.
        block->SetAnimator();
        block->StartIdle();
        block->InvokeActionAnim();
        block->isInput = true;
    }

    // A restart keeps the finger object and the fit made for the first build.
    if (isRestart) return;

    if (GameObject* f = world().Instantiate("FingerHint", gridObjects)) {
        finger = Ref<GameObject>(f);
        // Block orders end at width * height - 1, so this value draws the finger above them all.
        maxSorting = width * height;
        if (auto* fsr = f->GetComponent<SpriteRenderer>()) fsr->sortingOrder = maxSorting;
        f->SetActive(false);
    } else {
        maxSorting = width * height;
    }

    // Fit to the screen, in pixels at 100 per world unit.
    const float P = offsetObjects * 100 + sizeRow;
    const float W = P * static_cast<float>(width);
    Camera* cam = Camera::main();
    const float ortho = cam != nullptr ? cam->orthographicSize : 5.f;
    const float aspect = cam != nullptr
                             ? cam->aspect()
                             : static_cast<float>(world().screen.width) / static_cast<float>(world().screen.height);
    // The orthographic size is half the view height, so 5 gives 1000 pixels here.
    const float Hs = 2 * ortho * 100;
    const float Ws = Hs * aspect;
    const float s1 = Ws < W ? Ws / W : 1.f;
    const float Hb = P * static_cast<float>(height);
    // The board only shrinks, first to the width, then to the share of the height in
    // `placeBlocks`. With a view of 500 by 1000, a board of 800 by 1000 and a share of 0.5, s1 is
    // 0.625, s2 is 500 / 625 = 0.8, and the 0.95 margin makes 0.475.
    const float s2 = Hs * placeBlocks < Hb * s1 ? (Hs * placeBlocks) / (Hb * s1) : 1.f;
    const float s = s1 * s2 * 0.95f;
    if (gridObjects != nullptr) {
        gridObjects->localScale = {s, s, 0};
        // Blocks are placed from the first column's centre, so the grid moves left by half the
        // span between the outer centres. With W at 800 and P at 100 that is 3.5 units times the
        // scale.
        gridObjects->localPosition = {s * ((W - P) / -100 * 0.5f), posBlocks, gridObjects->localPosition.z};
    }
}

// Restores the order CreateBlocks gave, where a higher block in a column draws over the one below.
// AnimationMove asks for it when a tween ends.
void GameController::VerticalSorting() {
    const int h = arrayObjects.height();
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy); b != nullptr && b->sr) b->sr->sortingOrder = yy + xx * h;
}

// Here the row decides first: with a width of 8, column 2, row 3 gets 26. A release on a block
// resting at its target height switches to this order before the move.
void GameController::HorizontalSorting() {
    const int w = arrayObjects.width();
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (Block* b = arrayObjects.at(xx, yy); b != nullptr && b->sr) b->sr->sortingOrder = xx + yy * w;
}

void GameController::ReturnBlocks() {
    // Listeners go before the blocks do, or a pooled block used again would still call this
    // controller. The grid keeps its old pointers, so the next build must not be a restart.
    if (arrayObjects.empty()) return;
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy)) b->OnStartCalc.Remove(this);
    if (PoolBlocks::Instance) PoolBlocks::Instance->ReturnAllActiveObjects();
}

void GameController::ResetLevel() {
    HideDialogsForReset();
    // The next level starts with no dialog over it: a hint offer or a pause dialog opened
    // during the winning settle would otherwise take every touch of the new board.
    if (UISettings* s = uiSettings.Get()) s->gameObject().SetActive(false);
    if (UIBuyHint* h = uiBuyHint.Get()) h->gameObject().SetActive(false);
    // CreateBlocks makes a new finger for each level, so the old one has to go here or they would
    // pile up.
    if (GameObject* f = finger.Get()) {
        f->SetActive(false);
        world().Destroy(f);
    }
    finger.Reset();
    ReturnBlocks();
    needRestartingForHint = -1;
    countRestarting = 0;
    countByHint = 0;
    isRateUs = false;
    isNeedHint = true;
    blockPause = false;
    currentMove = 0;
    ResetStarsView();
    StopSettleLoop();
}
