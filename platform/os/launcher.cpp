/*
 * Maps Windows-style helper command lines to installed desktop programs and starts them, and opens
 * files, folders and addresses the way ShellExecute would. splitCommandLine reduces a command line
 * to a lowercase program name and a slash-separated argument. resolve looks that name up in the
 * equivalents table and takes the first candidate found on the search path, and run passes the
 * result to the starter. ShellExecute either starts a program file itself or hands the target to
 * xdg-open, both through startWatched, which reports a failed start or a failing exit once through
 * the callback.
 */
#include "platform/os/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>
#include <utility>
#include <vector>

namespace os {

namespace {

struct Equivalent {
    const char* command; // the program's name without folder and ".exe"
    QStringList candidates;
    bool needsArgument;
};

// The table is built on the first call and shared by resolve and equivalentsOf. Each entry's
// candidate order is the search order. An entry with needsArgument set resolves to nothing when no
// argument is given.
const std::vector<Equivalent>& equivalents() {
    static const std::vector<Equivalent> table = {
        {"calc", {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}, false},
        {"notepad",
         {"gedit", "gnome-text-editor", "kate", "kwrite", "mousepad", "xed", "pluma", "leafpad",
          "featherpad"},
         false},
        {"msinfo32", {"hardinfo", "kinfocenter"}, false},
        // The help viewer: the desktop's handler opens the help file.
        {"hh", {"xdg-open"}, true},
    };
    return table;
}

/// "hh.exe C:\x\help.chm::/a.htm" -> "hh" and "C:/x/help.chm".
void splitCommandLine(const QString& commandLine, QString* command, QString* argument) {
    const QString line = commandLine.trimmed();
    const qsizetype blank = line.indexOf(u' ');
    QString program = blank < 0 ? line : line.left(blank);
    *argument = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
    // Example: "C:\Windows\NOTEPAD.EXE a.txt" gives "C:/Windows/NOTEPAD.EXE", then "NOTEPAD.EXE"
    // after the last slash, then "notepad.exe" in lowercase, and "notepad" once ".exe" is chopped.
    program.replace(u'\\', u'/');
    program = program.mid(program.lastIndexOf(u'/') + 1).toLower();
    if (program.endsWith(QStringLiteral(".exe")))
        program.chop(4);
    *command = program;
    argument->replace(u'\\', u'/');
}

} // namespace

Launcher::Launcher(QStringList searchPaths, Starter starter)
    : m_searchPaths(std::move(searchPaths)), m_starter(std::move(starter)) {
    // An empty starter is replaced here, so run never calls an empty function.
    if (!m_starter)
        m_starter = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

QString Launcher::find(const QStringList& candidates) const {
    for (const QString& name : candidates) {
        // With an empty m_searchPaths, findExecutable searches the PATH. The first candidate found
        // wins, and an empty answer means none is installed.
        const QString path = QStandardPaths::findExecutable(name, m_searchPaths);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

std::optional<Launcher::Command> Launcher::resolve(const QString& commandLine) const {
    QString command;
    QString argument;
    splitCommandLine(commandLine, &command, &argument);
    for (const Equivalent& e : equivalents()) {
        if (command != QLatin1String(e.command))
            continue;
        // The "::" part is cut before the needsArgument check. So "hh ::/a.htm" leaves an empty
        // argument and resolves to nothing.
        if (command == QLatin1String("hh")) {
            // "file.chm::/topic.htm" names a page inside the help file; open the file.
            const qsizetype inner = argument.indexOf(QStringLiteral("::"));
            if (inner >= 0)
                argument = argument.left(inner);
        }
        if (e.needsArgument && argument.isEmpty())
            return std::nullopt;
        const QString program = find(e.candidates);
        if (program.isEmpty())
            return std::nullopt;
        Command c{program, {}};
        if (!argument.isEmpty())
            c.arguments << argument;
        return c;
    }
    return std::nullopt;
}

bool Launcher::run(const QString& commandLine) const {
    const auto command = resolve(commandLine);
    // The starter runs only when resolve found a program.
    return command && m_starter(command->program, command->arguments);
}

QStringList Launcher::equivalentsOf(const QString& commandLine) {
    QString command;
    QString argument;
    splitCommandLine(commandLine, &command, &argument);
    for (const Equivalent& e : equivalents()) {
        if (command == QLatin1String(e.command))
            return e.candidates;
    }
    return {};
}

bool Run(const QString& commandLine) {
    // Each call builds a Launcher with the PATH and a detached start.
    return Launcher().run(commandLine);
}

void startWatched(const QString& program, const QStringList& arguments, std::function<void()> failed,
                  const QString& workingDirectory) {
    // No parent: the process object goes only once the opener has ended, so
    // that its destruction never kills a handler still running; one still
    // running when this program ends is left to run on.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Both handlers share one callback. std::exchange empties it before calling it, so `failed`
    // runs at most once even if both signals arrive.
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError e) {
        // A crash or an error exit is answered by finished(); only a start
        // that failed ends here.
        if (e != QProcess::FailedToStart)
            return;
        // deleteLater is used rather than delete because the signal is emitted by this very
        // process object.
        process->deleteLater();
        if (*report)
            std::exchange(*report, nullptr)();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && *report)
                             std::exchange(*report, nullptr)();
                     });
    process->start();
}

long ShellExecute(const QString& operation, const QString& file, const QString& parameters,
                  const QString& directory, std::function<void()> failed) {
    const QString verb = operation.trimmed().toLower();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // An address names its scheme before the colon: two letters at least, so
    // that a drive letter is not taken for one.
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if ((verb.isEmpty() || verb == QLatin1String("open")) && address.match(file).hasMatch()) {
        if (opener.isEmpty())
            return SE_ERR_NOASSOC;
        startWatched(opener, {file}, std::move(failed));
        return SE_STARTED;
    }

    const QString folder = QString(directory).replace(u'\\', u'/');
    QString path = QString(file).replace(u'\\', u'/');
    // A relative path is taken inside `directory`, with its backslashes already made slashes.
    if (QFileInfo(path).isRelative() && !folder.isEmpty())
        path = QDir(folder).filePath(path);
    const QFileInfo target(path);
    // A missing file in an existing folder answers SE_ERR_FNF, and a missing folder answers
    // SE_ERR_PNF.
    if (!target.exists())
        return target.dir().exists() ? SE_ERR_FNF : SE_ERR_PNF;
    const QString absolute = target.absoluteFilePath();

    if (verb.isEmpty() || verb == QLatin1String("open")) {
        // Only an executable regular file is started directly, with the parameters split as a
        // command line and `directory` as its working folder. Any other target of "open" falls
        // through to the opener.
        if (target.isFile() && target.isExecutable()) {
            startWatched(absolute, QProcess::splitCommand(parameters), std::move(failed), folder);
            return SE_STARTED;
        }
    } else if (verb != QLatin1String("explore") || !target.isDir()) {
        return SE_ERR_NOASSOC;
    }
    if (opener.isEmpty())
        return SE_ERR_NOASSOC;
    startWatched(opener, {absolute}, std::move(failed));
    return SE_STARTED;
}

} // namespace os
