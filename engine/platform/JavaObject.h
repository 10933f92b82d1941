// Handles to Java objects and classes held by an Android bridge. A handle is a value: copies
// share one reference, and the last copy to go releases it (a JNI global reference on Android).
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace Engine {

// What a bridge implementation keeps behind a handle; implementations derive from it.
class JavaRef {
public:
    JavaRef(std::string typeName, std::string label) : typeName_(std::move(typeName)), label_(std::move(label)) {}
    virtual ~JavaRef() = default;
    JavaRef(const JavaRef&) = delete;
    JavaRef& operator=(const JavaRef&) = delete;

    // Dotted Java class name ("android.content.Intent"): the declared type the handle came from.
    const std::string& TypeName() const { return typeName_; }
    // Stable text for logs and recorded calls.
    const std::string& Label() const { return label_; }

private:
    std::string typeName_;
    std::string label_;
};

// An object handle; empty when a call failed or returned null.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaRef> ref) : ref_(std::move(ref)) {}

    explicit operator bool() const { return ref_ != nullptr; }
    const std::string& TypeName() const;
    const std::string& Label() const;
    JavaRef* Ref() const { return ref_.get(); }

private:
    std::shared_ptr<JavaRef> ref_;
};

inline const std::string& JavaObject::TypeName() const {
    static const std::string none;
    return ref_ ? ref_->TypeName() : none;
}

inline const std::string& JavaObject::Label() const {
    static const std::string null = "null";
    return ref_ ? ref_->Label() : null;
}

}  // namespace Engine
