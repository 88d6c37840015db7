#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>

/// The program's sources of the current time and of random numbers. Both are
/// global services so that tests can fix them; the overrides are RAII guards
/// that restore the previous source when they go out of scope.
namespace os {

QDateTime now();
QDate today();

/// Fixes now() and today() at `at` for the guard's lifetime.
class ClockOverride {
public:
    explicit ClockOverride(const QDateTime& at);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    std::optional<QDateTime> m_previous;
};

/// A whole number from 1 to n; 0 when n < 1.
int Rand(int n);

/// Replaces Rand's source for the guard's lifetime; `source(n)` should answer 1..n
/// (answers outside are clamped).
class RandomOverride {
public:
    explicit RandomOverride(std::function<int(int)> source);
    ~RandomOverride();
    RandomOverride(const RandomOverride&) = delete;
    RandomOverride& operator=(const RandomOverride&) = delete;

private:
    std::function<int(int)> m_previous;
};

} // namespace os
