#pragma once

#include <QString>

namespace os {

/// A folder of the process's own for files that nobody else may see: made
/// inside `parent` as "<prefix>XXXXXX", readable by its owner only, held
/// locked while the object lives and removed with everything in it when the
/// object goes. A folder that a crash or a kill left behind is no longer
/// locked (the lock goes with the process), so removeAbandonedFolders tells it
/// from one that a running process still works in.
class PrivateFolder {
public:
    /// Makes the folder, after removing the abandoned folders of the same
    /// prefix in `parent`. An empty `parent` is no folder.
    PrivateFolder(const QString& parent, const QString& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    /// Empty when the folder exists; otherwise why it could not be made,
    /// "<parent>：<reason>", the reason in the user's words.
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

private:
    QString m_path;
    QString m_error;
    int m_lock = -1; ///< the folder, held locked while the object lives
};

/// Removes the folders in `parent` that a PrivateFolder of `prefix` made
/// ("<prefix>" and six letters or digits, the case kept), that belong to the
/// user and that no living PrivateFolder holds locked, with everything in
/// them. An empty `parent` is no folder: nothing is removed.
void removeAbandonedFolders(const QString& parent, const QString& prefix);

} // namespace os
