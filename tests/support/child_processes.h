#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

/// A process this one started and has not yet reaped.
struct ChildProcess {
    pid_t pid = 0;
    /// Ended, its end not yet read by whoever started it (a zombie).
    bool ended = false;
    /// Its command line; for one that has ended, the name of its program.
    QString command;
};

/// This process's children, running or ended and not yet reaped, from /proc.
QList<ChildProcess> childProcesses();
