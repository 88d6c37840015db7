// A preloaded library for crash tests: it counts the calls that can change a
// file under one folder and kills the process before a chosen one, so a test
// can leave every state that a crash at that moment leaves on disk.
//
// Environment:
//   KORVANE_KILL_DIR          the folder whose files count (required)
//   KORVANE_KILL_AT           the call to die before, counting from 1; 0 or
//                             unset counts only
//   KORVANE_KILL_COUNT_FILE   where the number of calls is written at a normal
//                             exit
//   KORVANE_KILL_TRACE        when set, each counted call is written to stderr
//
// Counted calls: open and openat (and their variants) that may write, write,
// pwrite and writev variants, ftruncate, fsync, fdatasync, rename, link and
// unlink variants, on paths or descriptors under the folder.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_dir[PATH_MAX];
static size_t g_dirLength;
static long g_killAt;
static int g_trace;
static int g_ready;
// Atomic so that calls from several threads each take their own number; at most one of them can
// equal g_killAt.
static atomic_long g_count;

// Runs when the library is loaded, before the program's main. If KORVANE_KILL_DIR is unset or
// cannot be resolved, g_ready stays 0, and every wrapper then passes straight to the real call
// without counting. A KORVANE_KILL_AT that is not a number reads as 0, which only counts.
__attribute__((constructor)) static void killpointInit(void) {
    const char* dir = getenv("KORVANE_KILL_DIR");
    if (!dir || !realpath(dir, g_dir))
        return;
    g_dirLength = strlen(g_dir);
    const char* at = getenv("KORVANE_KILL_AT");
    g_killAt = at ? atol(at) : 0;
    g_trace = getenv("KORVANE_KILL_TRACE") != NULL;
    g_ready = 1;
}

// Runs only at a normal exit; a run killed by point never gets here, so the count file tells the
// length of a whole run. Raw syscalls are used instead of open and write, which would go through
// this library's own wrappers.
__attribute__((destructor)) static void killpointFinish(void) {
    const char* file = getenv("KORVANE_KILL_COUNT_FILE");
    if (!g_ready || !file)
        return;
    char text[32];
    const int n = snprintf(text, sizeof text, "%ld\n", atomic_load(&g_count));
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (syscall(SYS_write, fd, text, (size_t)n) < 0) {
            // Nothing more can be done at exit.
        }
        syscall(SYS_close, fd);
    }
}

// Matches on a folder boundary. For g_dir "/tmp/a", "/tmp/a" and "/tmp/a/x" match but "/tmp/ab"
// does not.
static int isUnder(const char* path) {
    return strncmp(path, g_dir, g_dirLength) == 0 && (path[g_dirLength] == '/' || path[g_dirLength] == '\0');
}

// readlink writes no terminator, so it gets one byte less than the buffer to leave room for one.
// It answers 0 for a descriptor with no entry under /proc/self/fd.
static int linkOf(int fd, char* out, size_t size) {
    char proc[64];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(proc, out, size - 1);
    if (n < 0)
        return 0;
    out[n] = '\0';
    return 1;
}

// Absolute paths are compared as given. A relative path is joined to the working directory or to
// the folder behind dirfd, and the joined text is not resolved further. `full` has room for both
// parts, the slash and the terminator.
static int pathUnder(int dirfd, const char* path) {
    if (!g_ready || !path)
        return 0;
    if (path[0] == '/')
        return isUnder(path);
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD ? getcwd(base, sizeof base) == NULL : !linkOf(dirfd, base, sizeof base))
        return 0;
    char full[2 * PATH_MAX + 2];
    snprintf(full, sizeof full, "%s/%s", base, path);
    return isUnder(full);
}

// Pipes and sockets read back as text that cannot start with the resolved folder, so writes to
// stdout or stderr are never counted.
static int fdUnder(int fd) {
    char path[PATH_MAX];
    return g_ready && linkOf(fd, path, sizeof path) && isUnder(path);
}

// Numbers are 1-based: the first counted call is 1. The kill comes before the wrapper calls the
// real function, so the change that call would make never happens. SIGKILL cannot be caught, and
// no destructor runs after it. The trace line goes through a raw write so that it does not
// re-enter the write wrapper.
static void point(const char* call, const char* what) {
    const long n = atomic_fetch_add(&g_count, 1) + 1;
    if (g_trace) {
        char line[PATH_MAX + 64];
        const int length = snprintf(line, sizeof line, "killpoint %ld %s %s\n", n, call, what);
        if (syscall(SYS_write, 2, line, (size_t)length) < 0) {
            // Tracing is best effort.
        }
    }
    if (g_killAt > 0 && n == g_killAt)
        syscall(SYS_kill, getpid(), SIGKILL);
}

// Reads the link a second time only for the trace text, and leaves the text empty if that read
// fails.
static void pointFd(const char* call, int fd) {
    if (!fdUnder(fd))
        return;
    char path[PATH_MAX];
    if (!linkOf(fd, path, sizeof path))
        path[0] = '\0';
    point(call, path);
}

static void pointPath(const char* call, int dirfd, const char* path) {
    if (pathUnder(dirfd, path))
        point(call, path);
}

// A read-only open counts only with O_CREAT or O_TRUNC. Example: O_RDONLY|O_CREAT counts, plain
// O_RDONLY does not. O_TMPFILE is compared with all its bits, since it contains O_DIRECTORY.
static int mayWrite(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 ||
           (flags & O_TMPFILE) == O_TMPFILE;
}

// The variadic mode exists only for these flags, so it is read only then.
static int needsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Looks up the next definition of the function, normally the C library's, on first use. It keeps
// it in a static that is separate for each wrapper.
#define REAL(name)                                                                                           \
    static __typeof__(&name) real = NULL;                                                                    \
    if (!real)                                                                                               \
    real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

// Declares `mode` in the wrapper, 0 when no mode was passed. It is read as int because a variadic
// mode_t arrives promoted.
#define OPEN_MODE(flags)                                                                                     \
    mode_t mode = 0;                                                                                         \
    if (needsMode(flags)) {                                                                                  \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = (mode_t)va_arg(args, int);                                                                    \
        va_end(args);                                                                                        \
    }

// Every open-like wrapper checks before calling the real function, so a kill leaves the file
// neither created nor truncated.
int open(const char* path, int flags, ...) {
    REAL(open);
    OPEN_MODE(flags);
    if (mayWrite(flags))
        pointPath("open", AT_FDCWD, path);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    REAL(open64);
    OPEN_MODE(flags);
    if (mayWrite(flags))
        pointPath("open64", AT_FDCWD, path);
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    REAL(openat);
    OPEN_MODE(flags);
    if (mayWrite(flags))
        pointPath("openat", dirfd, path);
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    REAL(openat64);
    OPEN_MODE(flags);
    if (mayWrite(flags))
        pointPath("openat64", dirfd, path);
    return real(dirfd, path, flags, mode);
}

// The checked forms that fortified callers use.
int __open_2(const char* path, int flags);
// These checked forms take no mode. They are traced under the plain names, so a trace reads the
// same whichever form the caller used.
int __open_2(const char* path, int flags) {
    REAL(__open_2);
    if (mayWrite(flags))
        pointPath("open", AT_FDCWD, path);
    return real(path, flags);
}

int __open64_2(const char* path, int flags);
int __open64_2(const char* path, int flags) {
    REAL(__open64_2);
    if (mayWrite(flags))
        pointPath("open64", AT_FDCWD, path);
    return real(path, flags);
}

int __openat_2(int dirfd, const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags) {
    REAL(__openat_2);
    if (mayWrite(flags))
        pointPath("openat", dirfd, path);
    return real(dirfd, path, flags);
}

int __openat64_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags) {
    REAL(__openat64_2);
    if (mayWrite(flags))
        pointPath("openat64", dirfd, path);
    return real(dirfd, path, flags);
}

// creat always creates or truncates, so it counts whenever the path is under the folder.
int creat(const char* path, mode_t mode) {
    REAL(creat);
    pointPath("creat", AT_FDCWD, path);
    return real(path, mode);
}

int creat64(const char* path, mode_t mode) {
    REAL(creat64);
    pointPath("creat64", AT_FDCWD, path);
    return real(path, mode);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write);
    pointFd("write", fd);
    return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    REAL(pwrite);
    pointFd("pwrite", fd);
    return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    REAL(pwrite64);
    pointFd("pwrite64", fd);
    return real(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    REAL(writev);
    pointFd("writev", fd);
    return real(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    REAL(pwritev);
    pointFd("pwritev", fd);
    return real(fd, iov, count, offset);
}

int ftruncate(int fd, off_t length) {
    REAL(ftruncate);
    pointFd("ftruncate", fd);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    REAL(ftruncate64);
    pointFd("ftruncate64", fd);
    return real(fd, length);
}

int fsync(int fd) {
    REAL(fsync);
    pointFd("fsync", fd);
    return real(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    pointFd("fdatasync", fd);
    return real(fd);
}

// Counts when either name is under the folder, so a move into it or out of it counts too. The
// trace shows the target.
int rename(const char* from, const char* to) {
    REAL(rename);
    if (pathUnder(AT_FDCWD, from) || pathUnder(AT_FDCWD, to))
        point("rename", to);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    REAL(renameat);
    if (pathUnder(fromDir, from) || pathUnder(toDir, to))
        point("renameat", to);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    REAL(renameat2);
    if (pathUnder(fromDir, from) || pathUnder(toDir, to))
        point("renameat2", to);
    return real(fromDir, from, toDir, to, flags);
}

// Only the new name is checked, since that is the side the link adds.
int link(const char* from, const char* to) {
    REAL(link);
    pointPath("link", AT_FDCWD, to);
    return real(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    REAL(linkat);
    pointPath("linkat", toDir, to);
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
    REAL(unlink);
    pointPath("unlink", AT_FDCWD, path);
    return real(path);
}

// unlinkat also removes directories, so removing a folder under the folder counts.
int unlinkat(int dirfd, const char* path, int flags) {
    REAL(unlinkat);
    pointPath("unlinkat", dirfd, path);
    return real(dirfd, path, flags);
}

int remove(const char* path) {
    REAL(remove);
    pointPath("remove", AT_FDCWD, path);
    return real(path);
}
