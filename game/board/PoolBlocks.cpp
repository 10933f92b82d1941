/*
 * Lends blocks to boards from a queue of free ones and takes them back for reuse. Awake claims the
 * shared Instance and fills the queue, GetBlock hands out the front block, and blocks return
 * singly through PoolObject or together through ReturnAllActiveObjects. A block returned singly
 * stays in the active list until the next full return, so both ways back go through Enqueue, which
 * refuses duplicates.
 */
#include "game/board/PoolBlocks.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/board/Block.h"

using namespace Engine;

namespace Quillmoor::Pool {

void PoolBlocks::Awake() {
    // A second pool destroys its own object and leaves the first in charge.
    if (Instance && Instance.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    Instance = Ref<PoolBlocks>(this);
    Fill();
    gameObject().DontDestroyOnLoad();
}

void PoolBlocks::OnDestroy() {
    // The test keeps a discarded second pool from clearing the surviving pool's Instance.
    if (Instance.Get() == this) Instance.Reset();
}

void PoolBlocks::Fill() {
    blocks.clear();
    activeBlocks.clear();
    for (int n = 1; n <= poolBlocks.Count; ++n) Make(n);
}

Block* PoolBlocks::Make(int number) {
    GameObject* go = world().Instantiate(poolBlocks.Block, &transform());
    Block* block = go != nullptr ? go->GetComponent<Block>() : nullptr;
    if (block == nullptr) {
        Log::Error("the block template " + poolBlocks.Block + " makes no block");
        if (go != nullptr) world().Destroy(go);
        return nullptr;
    }
    go->transform().localScale = Vec3::One();
    go->SetName("Block" + std::to_string(number));
    // Blocks wait in the queue inactive; GetBlock switches them on.
    go->SetActive(false);
    blocks.emplace_back(block);
    return block;
}

bool PoolBlocks::IsFree(const Block* block) const {
    return std::any_of(blocks.begin(), blocks.end(), [block](const Ref<Block>& b) { return b.Get() == block; });
}

void PoolBlocks::Enqueue(Block* block) {
    if (!IsFree(block)) blocks.emplace_back(block);
}

Block* PoolBlocks::GetBlock() {
    // Blocks lost with a scene that took them along are dropped from the queue.
    while (!blocks.empty() && !blocks.front()) blocks.pop_front();
    if (blocks.empty()) {
        // Count doubles as the new block's number: from 50, the next is "Block51". Make appends it
        // to the empty queue, so it is the front block taken below.
        ++poolBlocks.Count;
        if (Make(poolBlocks.Count) == nullptr) return nullptr;
    }
    Block* block = blocks.front().Get();
    blocks.pop_front();
    block->gameObject().SetActive(true);
    activeBlocks.emplace_back(block);
    return block;
}

void PoolBlocks::ReturnObject(Block* block) {
    if (block == nullptr) return;
    Enqueue(block);
}

void PoolBlocks::ReturnAllActiveObjects() {
    while (!activeBlocks.empty()) {
        Ref<Block> ref = activeBlocks.back();
        activeBlocks.pop_back();
        Block* block = ref.Get();
        if (block == nullptr) continue;
        // Moves the block back under the pool, whose object is kept across scene loads.
        block->transform().SetParent(&transform());
        block->ClearAnimator();
        block->CancelInvoke();
        block->gameObject().SetActive(false);
        Enqueue(block);
    }
}

void PoolObject::ReturnToPool() {
    gameObject().SetActive(false);
    if (PoolBlocks::Instance) PoolBlocks::Instance->ReturnObject(gameObject().GetComponent<Block>());
}

}  // namespace Quillmoor::Pool
