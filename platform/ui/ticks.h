#pragma once

#include <functional>
#include <memory>

/// Regular ticks for work that runs step by step on the user-interface thread
/// (hover scrolling and the like) instead of in a loop that spins the event
/// queue. A control asks makeTickSource() for its source; the program gets
/// timer-driven ones, and a test that holds a ManualTicks gets sources that
/// tick only when the test says so.
namespace ui {

class TickSource {
public:
    virtual ~TickSource() = default;
    /// Calls `onTick` about every `intervalMs` until stop(); a second start
    /// replaces the first. The callback may stop or destroy the source.
    virtual void start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

/// A new source: driven by a QTimer, or by the ManualTicks in force.
std::unique_ptr<TickSource> makeTickSource();

/// While it lives, makeTickSource() makes sources that tick only on tick().
/// One at a time; not for nesting.
class ManualTicks {
public:
    ManualTicks();
    ~ManualTicks();
    ManualTicks(const ManualTicks&) = delete;
    ManualTicks& operator=(const ManualTicks&) = delete;

    /// One tick to every source made under this object that is active now, in
    /// the order they were made; answers how many ticked.
    int tick();
    /// Sources made under this object that are active.
    int activeCount() const;

    struct Hub;

private:
    std::shared_ptr<Hub> m_hub;
};

} // namespace ui
