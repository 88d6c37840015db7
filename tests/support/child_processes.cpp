/*
 * Lists this process's children by scanning the numeric /proc entries and reading each one's stat
 * line for its state and parent ID. A child in state Z has ended but has not been reaped. Its
 * command comes from cmdline, or from the name in stat when cmdline is empty.
 */
#include "tests/support/child_processes.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, for example because the process has
// already gone.
QByteArray readProcFile(pid_t pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

QList<ChildProcess> childProcesses() {
    const pid_t self = ::getpid();
    QList<ChildProcess> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        // "pid (name) state ppid …": the name may hold blanks and parentheses,
        // so the fields are read after the last ')'.
        const QByteArray stat = readProcFile(pid, "stat");
        const qsizetype close = stat.lastIndexOf(')');
        const qsizetype open = stat.indexOf('(');
        if (close < 0 || open < 0)
            continue; // gone meanwhile
        // close + 2 skips ") ", so for "42 (a b) S 7 …" fields[0] is "S" (the state) and fields[1]
        // is "7" (the parent).
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1].toInt() != self)
            continue;
        ChildProcess child;
        child.pid = pid;
        child.ended = fields[0] == "Z";
        QByteArray command = readProcFile(pid, "cmdline");
        // cmdline separates arguments with NUL and ends with one; trailing NULs are dropped before
        // the rest become blanks.
        while (command.endsWith('\0'))
            command.chop(1);
        command.replace('\0', ' ');
        child.command = command.isEmpty() ? QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1))
                                          : QString::fromLocal8Bit(command);
        out << child;
    }
    return out;
}
