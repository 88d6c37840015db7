/*
 * Gives a test a disk that fills up. onASmallDisk forks a child, which gets a mount namespace of
 * its own (directly, or inside a user namespace that maps the caller's ids to root) and mounts a
 * tmpfs of the asked size over the folder. The child then sends what `run` answers back through a
 * pipe; the parent reads the pipe to its end before reaping the child. Exit status 77 marks a
 * setup that failed. fillAllBut writes a filler file until the disk reports no space, then cuts it
 * back.
 */
#include "tests/support/small_disk.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Writes `text` whole into the file `path`; false when it cannot.
bool writeText(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as a failure, as does a failed close.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    return ::close(fd) == 0 && written;
}

} // namespace

std::optional<QByteArray> onASmallDisk(const QString& folder, int kilobytes,
                                       const std::function<QByteArray()>& run) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return QByteArray("<no pipe>");
    // The ids are read before forking because, after unshare(CLONE_NEWUSER), the child sees itself
    // as unmapped until uid_map is written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Root mounts in a mount namespace of the child's; another user in a
        // user namespace where it is root.
        if (::unshare(CLONE_NEWNS) != 0) {
            // An unprivileged process may write gid_map only after setgroups is denied. Each map
            // sends the inner id 0 to the caller's outer id, one id long.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny") ||
                !writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                ::_exit(77);
        }
        // Nothing mounted here reaches the parent's mounts.
        const QByteArray size = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, size.constData()) != 0)
            ::_exit(77);
        // `run` executes after the tmpfs is mounted, so everything it writes under `folder` lands
        // on the small disk.
        const QByteArray answer = run();
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char piece[4096];
    // The loop ends at end of file, which comes once the child exits and its write end closes. The
    // parent closed its own write end first so that end of file can arrive. EINTR is retried; any
    // other error keeps what arrived so far.
    for (ssize_t n; (n = ::read(channel[0], piece, sizeof piece)) != 0;) {
        if (n > 0)
            answer.append(piece, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    // When fork failed (child is -1) there is nothing to wait for, and status stays 0.
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    // For example, a child killed by a signal is not WIFEXITED, so the raw status is appended to
    // whatever it had sent.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return answer + "<the child ended with status " + QByteArray::number(status) + ">";
    return answer;
}

bool fillAllBut(const QString& folder, qint64 room) {
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char block[4096] = {'f'};
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block, sizeof block)) != 0;) {
        if (n > 0)
            size += n;
        else if (errno != EINTR)
            break;
    }
    // errno is taken from the write that ended the loop. Only ENOSPC counts as a full disk.
    const bool full = errno == ENOSPC;
    // For example, 20480 bytes written with room 5000 gives 20480 - 4096 = 16384 kept. When room
    // exceeds the file, it clamps to 0.
    const off_t kept = std::max<off_t>(0, size / 4096 * 4096 - room / 4096 * 4096);
    const bool cut = ::ftruncate(fd, kept) == 0;
    return ::close(fd) == 0 && full && cut;
}
