#pragma once

#include "platform/os/private_folder.h"

#include <QString>

/// Where an exported workbook is written and how it gets there safely.
namespace exchange {

/// Removes the private folders that exports ended by a crash or a kill left in
/// the export `folder`. A folder that a running export still works in (it
/// holds the folder locked) stays.
void removeAbandonedDrafts(const QString& folder);
/// The same in the folder that exports go to, when it exists; for the start.
void removeAbandonedExports();

/// The folder that exports go to: the user's documents folder, which
/// survives a restart and which the user can find, made when it is missing.
/// Empty, with the reason in `error`, when there is none.
[[nodiscard]] QString exportFolder(QString* error);

/// A workbook on its way into the export folder. The draft and the writer's
/// scratch files live in a private folder (owner only) inside the export
/// folder until publish() gives the finished draft its name; whatever happens
/// before that leaves nothing under a name the user sees. The private folder
/// goes with the object; the object holds it locked while it lives, and one
/// that a crash or a kill left behind (no longer locked) is removed by the
/// next start or export.
class ExportDraft {
public:
    explicit ExportDraft(const QString& folder);
    ~ExportDraft();
    ExportDraft(const ExportDraft&) = delete;
    ExportDraft& operator=(const ExportDraft&) = delete;

    /// Empty when the private folder exists; otherwise why it could not be made.
    QString error() const { return m_error; }
    /// The file the writer writes, and the folder for its scratch files.
    QString draftPath() const { return m_draft; }
    QString scratchFolder() const { return m_private.path(); }

    /// Gives the finished draft the first free name of "<base>.xlsx",
    /// "<base>_2.xlsx", … in the export folder. The name is taken exclusively,
    /// the file is readable by its owner only, and a symbolic link already
    /// lying under a name is never followed (the name counts as taken). The
    /// full path, or empty with the reason in `error`.
    [[nodiscard]] QString publish(const QString& base, QString* error);

private:
    QString m_folder;
    os::PrivateFolder m_private;
    QString m_draft;
    QString m_error;
};

} // namespace exchange
