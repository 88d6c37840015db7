/*
 * Serves the current time and random numbers from process-wide slots. The override guards replace
 * these slots and restore them, so nested guards unwind in reverse order.
 */
#include "platform/os/clock.h"

#include <QRandomGenerator>

#include <algorithm>

namespace os {

namespace {

std::optional<QDateTime>& fixedNow() {
    static std::optional<QDateTime> value;
    return value;
}

std::function<int(int)>& randomSource() {
    static std::function<int(int)> source;
    return source;
}

} // namespace

QDateTime now() {
    const auto& fixed = fixedNow();
    if (fixed)
        return *fixed;
    // Whole seconds: every time the program stores is "yyyy-mm-dd hh:mm:ss".
    const QDateTime t = QDateTime::currentDateTime();
    // Rebuilding the time drops milliseconds, so two calls within one second compare equal.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QDate today() {
    return now().date();
}

ClockOverride::ClockOverride(const QDateTime& at) : m_previous(fixedNow()) {
    fixedNow() = at;
}

ClockOverride::~ClockOverride() {
    fixedNow() = m_previous;
}

int Rand(int n) {
    if (n < 1)
        return 0;
    const auto& source = randomSource();
    // A test source's out-of-range answers are clamped: for n = 6, 9 gives 6 and 0 gives 1.
    if (source)
        return std::clamp(source(n), 1, n);
    // bounded(n) yields 0..n-1, hence the +1.
    return static_cast<int>(QRandomGenerator::global()->bounded(n)) + 1;
}

RandomOverride::RandomOverride(std::function<int(int)> source) : m_previous(randomSource()) {
    randomSource() = std::move(source);
}

RandomOverride::~RandomOverride() {
    randomSource() = m_previous;
}

} // namespace os
