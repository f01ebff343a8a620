#pragma once
#include <QObject>
#include <functional>
#include <type_traits>
#include <utility>

using TObject = QObject;

// An event: a method of some object (or any callable), empty until assigned.
// Raisers call it only when assigned: `if (OnChange) OnChange(this);`.
template <typename... Args>
class TMethod {
public:
    TMethod() = default;
    template <typename C>
    TMethod(C* object, void (C::*method)(Args...))
        : call_([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); })
    {}
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...>>>
    TMethod(F f) : call_(std::move(f))
    {}

    explicit operator bool() const { return bool(call_); }
    void operator()(Args... args) const { call_(std::forward<Args>(args)...); }

private:
    std::function<void(Args...)> call_;
};

using TNotifyEvent = TMethod<TObject*>;
