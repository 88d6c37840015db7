#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace os {

/// Starts the helper programs the menu names ("calc.exe", "notepad.exe",
/// "msinfo32.exe", "hh <help file>") as their desktop equivalents, the first
/// one found on the search path, detached from this process.
class Launcher {
public:
    struct Command {
        QString program; // absolute path
        QStringList arguments;
    };
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    /// `searchPaths` empty: the PATH. `starter` empty: QProcess::startDetached.
    explicit Launcher(QStringList searchPaths = {}, Starter starter = {});

    /// The desktop program for a command line, or nothing when the command is
    /// unknown or no equivalent is installed.
    std::optional<Command> resolve(const QString& commandLine) const;
    /// Starts it; false when nothing was found or it could not be started.
    bool run(const QString& commandLine) const;
    /// The desktop programs that answer a command line, in the order they are
    /// looked for; empty for an unknown command. What a message names when
    /// none of them is installed.
    static QStringList equivalentsOf(const QString& commandLine);

private:
    QString find(const QStringList& candidates) const;

    QStringList m_searchPaths;
    Starter m_starter;
};

/// Launcher on the PATH.
bool Run(const QString& commandLine);

/// Starts `program` (an opener such as xdg-open) with `arguments` and returns
/// at once. Its end is watched from the event loop: when it cannot be started,
/// or ends with an error or by a signal, `failed` is called once, on the
/// thread that started it. An opener that keeps running (a handler that stays
/// open with the file) is left alone, also when this program ends; its output
/// goes where this program's goes.
void startWatched(const QString& program, const QStringList& arguments, std::function<void()> failed,
                  const QString& workingDirectory = {});

/// Answers of ShellExecute: above 32 the file was handed over; otherwise the
/// reason it was not.
inline constexpr long SE_STARTED = 42;
inline constexpr long SE_ERR_FNF = 2;      // no such file
inline constexpr long SE_ERR_PNF = 3;      // no such folder
inline constexpr long SE_ERR_NOASSOC = 31; // no program for the file or the verb

/// Opens `file` as the desktop does, without waiting. A relative path lies in
/// `directory` (empty: the current one); "\" separates folders as "/" does.
/// With the verb "open" or none, a program file is started with
/// `parameters` (blanks separate them, double quotes hold blanks within one,
/// as on a Windows command line) in `directory`, and anything
/// else (a document, a folder, an address such as "https://…" or
/// "mailto:…") goes to the desktop's opener, xdg-open; "explore" opens a
/// folder. Other verbs have no program here. When a program started here
/// cannot start, or ends with an error, `failed` is called once from the
/// event loop (see startWatched).
long ShellExecute(const QString& operation, const QString& file, const QString& parameters,
                  const QString& directory, std::function<void()> failed);

} // namespace os
