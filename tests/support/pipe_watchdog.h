#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

/// Keeps a step that may wait on a named pipe for good from hanging the test.
/// While it lives, a watcher thread gives the step half a minute; when it is
/// still not done then, the watcher opens each pipe for writing and closes it
/// again, and keeps doing so, so that an open or a read of the pipe that waits
/// for a writer gets the end of the pipe and the step goes on. The test judges
/// what the step did; woken() only tells why it went wrong, so a slow machine
/// never fails a test by itself.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QStringList pipes) : m_pipes(std::move(pipes)), m_watcher([this] { watch(); }) {}
    ~PipeWatchdog() { stop(); }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    /// Ends the watch once the step is done. True when the step had to be
    /// woken from a pipe.
    bool stop() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_stopped.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
        return m_woken;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::chrono::milliseconds wait = std::chrono::seconds(30);
        while (!m_stopped.wait_for(lock, wait, [this] { return m_done; })) {
            m_woken = true;
            // Without a reader waiting, the open fails at once and nothing happens.
            for (const QString& pipe : m_pipes) {
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            wait = std::chrono::milliseconds(100);
        }
    }

    QStringList m_pipes;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_done = false;
    bool m_woken = false;
    std::thread m_watcher; ///< last: starts once the rest is built
};
