#include "engine/core/Object.h"

#include <cstddef>
#include <new>

namespace Engine {

namespace {
long long nextId = 1;

// Every object has a handle, and a board makes hundreds of objects at once: their handles come
// from a list of the ones let go (per thread, since the last Ref may go on any thread) rather
// than from malloc each time. Under the address sanitizer each is its own allocation, so that a
// handle used after it is gone is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QM_POOL_HANDLES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_POOL_HANDLES 0
#endif
#endif
#ifndef QM_POOL_HANDLES
#define QM_POOL_HANDLES 1
#endif

// Nothing is given back when a thread ends: a handle may still be let go after the thread's
// own objects are gone (a static Ref at exit), so the list must stay usable to the end.
template <std::size_t Size>
class FreeList {
public:
    void* Take() {
        if (head_ == nullptr) return ::operator new(Size);
        Node* n = head_;
        head_ = n->next;
        return n;
    }
    void Give(void* p) {
        auto* n = static_cast<Node*>(p);
        n->next = head_;
        head_ = n;
    }

private:
    struct Node {
        Node* next;
    };
    static_assert(Size >= sizeof(Node));
    Node* head_ = nullptr;
};

template <class T>
struct HandleAllocator {
    using value_type = T;
    HandleAllocator() = default;
    template <class U>
    HandleAllocator(const HandleAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (!QM_POOL_HANDLES || n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(List().Take());
    }
    void deallocate(T* p, std::size_t n) {
        if (!QM_POOL_HANDLES || n != 1) {
            ::operator delete(p);
            return;
        }
        List().Give(p);
    }
    template <class U>
    bool operator==(const HandleAllocator<U>&) const {
        return true;
    }

private:
    static FreeList<sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T)>& List() {
        constinit thread_local FreeList<sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T)> list;
        return list;
    }
};
}  // namespace

Object::Object() : id_(nextId++), handle_(std::allocate_shared<ObjectHandle>(HandleAllocator<ObjectHandle>{})) {
    handle_->object = this;
}

Object::~Object() { handle_->object = nullptr; }

}  // namespace Engine
