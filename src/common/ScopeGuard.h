#pragma once

#include <utility>

namespace quintarel {

// Runs `onExit` when the scope it guards is left, however it is left (a return, an exception).
template <typename OnExit> class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(OnExit onExit) : onExit_(std::move(onExit)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { onExit_(); }

private:
    OnExit onExit_;
};

} // namespace quintarel
