#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace os {

/// Keeps one running instance of an application per folder. The first instance
/// holds an exclusive lock on "<app>.instance.lock" in the folder and listens on
/// a local socket; a later start finds the lock taken and can ask the running
/// instance, through the socket, to raise its window. The lock is released by
/// the system when the process ends, so a crashed instance leaves no stale lock.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Result { First, AlreadyRunning, Failed };

    SingleInstance(const QString& dir, const QString& appName, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock and starts listening (First), or reports that another
    /// instance holds it (AlreadyRunning). Failed: the lock file cannot be opened.
    Result acquire();
    /// Asks the running instance to raise its window; true only when it answered
    /// that it raised one (an instance without an onRaiseRequested callback, or
    /// whose callback found no window, answers that it did not). Runs a local
    /// event loop while it waits, at most `timeoutMs`.
    bool askRunningToRaise(int timeoutMs = 3000);
    /// Called in the first instance whenever a later start asks it to raise; it
    /// answers true when it raised a window.
    void onRaiseRequested(std::function<bool()> callback) { m_onRaise = std::move(callback); }

    bool isFirst() const { return m_lockFd >= 0; }
    QString lockFilePath() const;
    QString serverName() const;
    /// The error text of a Failed acquire.
    QString errorText() const { return m_error; }

private:
    void answerConnections();
    void release();

    QString m_dir;
    QString m_appName;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    std::function<bool()> m_onRaise;
    QString m_error;
};

} // namespace os
