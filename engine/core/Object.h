// Base of everything that lives in the world, and Ref<T>: a handle that reads as none once its
// object has been destroyed, so that "a destroyed object counts as none" holds everywhere.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

class Object;

struct ObjectHandle {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    long long GetInstanceID() const { return id_; }

    // True once Destroy was asked for; the object goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

protected:
    friend class World;
    std::string name_;
    bool destroying_ = false;

private:
    long long id_;
    std::shared_ptr<ObjectHandle> handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? HandleOf(object) : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : handle_(other.RawHandle()) {
        static_assert(std::is_convertible_v<U*, T*>);
    }

    T* Get() const {
        if (!handle_ || handle_->object == nullptr) return nullptr;
        // Interfaces that are not objects themselves are reached by a cross-cast.
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(handle_->object);
        else
            return dynamic_cast<T*>(handle_->object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() { handle_.reset(); }

    const std::shared_ptr<ObjectHandle>& RawHandle() const { return handle_; }

private:
    static std::shared_ptr<ObjectHandle> HandleOf(T* object) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return object->Handle();
        } else {
            auto* o = dynamic_cast<Object*>(object);
            return o ? o->Handle() : nullptr;
        }
    }
    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace Engine
