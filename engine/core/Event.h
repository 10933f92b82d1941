// A multicast event: handlers added under an owner key and removed by it, raised in the order
// they were added. Raising copies the list, so a handler may add or remove handlers.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Add(const void* owner, Handler handler) { handlers_.emplace_back(owner, std::move(handler)); }
    void Remove(const void* owner) {
        std::erase_if(handlers_, [owner](const auto& h) { return h.first == owner; });
    }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }

    void Invoke(Args... args) const {
        auto copy = handlers_;
        for (auto& [owner, handler] : copy) handler(args...);
    }

private:
    std::vector<std::pair<const void*, Handler>> handlers_;
};

}  // namespace Engine
