// The block pool: block objects made once and lent to every board, so that moving between
// levels and screens makes no new blocks once the pool holds enough.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Block;

namespace Quillmoor::Pool {

class PoolBlocks : public Engine::Component {
public:
    struct PoolObject {
        std::string Block = "Block";  // the block template
        int Count = 0;
    };

    static inline Engine::Ref<PoolBlocks> Instance;

    PoolObject poolBlocks;

    Block* GetBlock();
    // Puts one block back into the free queue; a block already there is not queued twice.
    void ReturnObject(Block* block);
    void ReturnAllActiveObjects();

    std::size_t FreeCount() const { return blocks.size(); }
    std::size_t ActiveCount() const { return activeBlocks.size(); }
    const std::deque<Engine::Ref<Block>>& freeBlocks() const { return blocks; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Fill();
    Block* Make(int number);
    bool IsFree(const Block* block) const;
    void Enqueue(Block* block);

    std::deque<Engine::Ref<Block>> blocks;
    std::vector<Engine::Ref<Block>> activeBlocks;
};

// Sits on a block object and sends it back to the pool.
class PoolObject : public Engine::Component {
public:
    void ReturnToPool();
};

}  // namespace Quillmoor::Pool
