#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

/// Runs `run` in a child process that finds a file system of its own of
/// `kilobytes` in memory at `folder`: a disk that fills up, mounted where only
/// the child sees it and gone with the child. Answers what `run` answered, or
/// nothing when no such file system can be made on this machine. The child
/// ends without running the parent's clean-up (it leaves by _exit).
std::optional<QByteArray> onASmallDisk(const QString& folder, int kilobytes,
                                       const std::function<QByteArray()>& run);

/// Takes all of the disk that holds `folder` but `room` bytes (rounded down to
/// whole pages of 4096) with a file "filler" there; false when it cannot.
bool fillAllBut(const QString& folder, qint64 room);
