/*
 * Supplies tick sources that are driven either by a QTimer or, while a ManualTicks lives, by
 * explicit tick() calls. makeTickSource looks up the current hub through a weak pointer. Manual
 * sources hold the hub through a shared_ptr, list themselves in it on construction and remove
 * themselves on destruction. ManualTicks::tick walks that list in creation order.
 */
#include "platform/ui/ticks.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

class TimerTickSource : public TickSource {
public:
    TimerTickSource() {
        // Asks Qt to keep the interval to the millisecond rather than coarsening it.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A copy: the callback may stop, restart or destroy this source.
            const std::function<void()> tick = m_onTick;
            if (tick)
                tick();
        });
    }
    void start(int intervalMs, std::function<void()> onTick) override {
        m_onTick = std::move(onTick);
        // A negative interval becomes 0, which QTimer fires each time the event queue has been
        // processed.
        m_timer.start(std::max(0, intervalMs));
    }
    void stop() override {
        m_timer.stop();
        m_onTick = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTick;
};

class ManualTickSource;

} // namespace

// The list of live manual sources, in the order they were made.
struct ManualTicks::Hub {
    std::vector<ManualTickSource*> sources;
};

namespace {

// Weak, so that once the ManualTicks is gone new sources are timer-driven, even while older manual
// sources still keep the hub alive.
std::weak_ptr<ManualTicks::Hub>& currentHub() {
    static std::weak_ptr<ManualTicks::Hub> hub;
    return hub;
}

class ManualTickSource : public TickSource {
public:
    explicit ManualTickSource(std::shared_ptr<ManualTicks::Hub> hub) : m_hub(std::move(hub)) {
        m_hub->sources.push_back(this);
    }
    ~ManualTickSource() override { std::erase(m_hub->sources, this); }
    void start(int, std::function<void()> onTick) override {
        m_onTick = std::move(onTick);
        m_active = true;
    }
    void stop() override {
        m_active = false;
        m_onTick = nullptr;
    }
    bool isActive() const override { return m_active; }
    void fire() {
        const std::function<void()> tick = m_onTick;
        if (m_active && tick)
            tick();
    }

private:
    std::shared_ptr<ManualTicks::Hub> m_hub;
    std::function<void()> m_onTick;
    bool m_active = false;
};

} // namespace

std::unique_ptr<TickSource> makeTickSource() {
    if (auto hub = currentHub().lock())
        return std::make_unique<ManualTickSource>(hub);
    return std::make_unique<TimerTickSource>();
}

ManualTicks::ManualTicks() : m_hub(std::make_shared<Hub>()) {
    currentHub() = m_hub;
}

ManualTicks::~ManualTicks() {
    currentHub().reset();
}

int ManualTicks::tick() {
    // Collect first: a tick may make, stop or destroy sources.
    std::vector<ManualTickSource*> active;
    for (ManualTickSource* s : m_hub->sources)
        if (s->isActive())
            active.push_back(s);
    int n = 0;
    for (ManualTickSource* s : active) {
        // A source that an earlier callback in this pass destroyed or stopped is skipped and not
        // counted.
        if (std::find(m_hub->sources.begin(), m_hub->sources.end(), s) == m_hub->sources.end() ||
            !s->isActive())
            continue;
        s->fire();
        ++n;
    }
    return n;
}

int ManualTicks::activeCount() const {
    return int(std::count_if(m_hub->sources.begin(), m_hub->sources.end(),
                             [](const ManualTickSource* s) { return s->isActive(); }));
}

} // namespace ui
