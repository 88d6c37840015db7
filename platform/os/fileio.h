#pragma once

#include <QByteArray>
#include <QString>

/// Whole-file access. Reads return the bytes or an error text; writes go to a
/// temporary file beside the target, are flushed to disk and renamed over the
/// target, so that a failed write leaves the old file as it was.
namespace os {

struct [[nodiscard]] ReadResult {
    bool ok = false;
    QByteArray data;
    QString error;  ///< the file, then why it could not be read
    QString reason; ///< why, without the file
    explicit operator bool() const { return ok; }
};

struct [[nodiscard]] WriteResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

/// The whole file; fails on a missing or unreadable file, on one that is no
/// regular file (a pipe, a device, a folder: it is never waited on) and on a
/// short read. The error names the file, with the reason in the user's words.
ReadResult readWholeFile(const QString& path);
/// Replaces `path` with `data` atomically (temp file + flush + fsync + rename).
/// The new file keeps the permissions of the file it replaces; a file that did
/// not exist is made readable and writable by its owner only. A `path` that is
/// a symbolic link stays one: the file it names is replaced, with the temporary
/// file beside that file.
WriteResult writeWholeFile(const QString& path, const QByteArray& data);

/// The file that `path` names in the end: the path itself when it is no
/// symbolic link, else the target of the link (of the last link, when links
/// name links), whether or not that exists. A loop of links answers `path`.
QString resolvedPath(const QString& path);

/// Removes the hidden temporary copies ".<name>.XXXXXX" that writeWholeFile
/// leaves beside `path` (and beside the file a link at `path` names) when the
/// process dies before its rename, and the journal SQLite may have left beside
/// such a copy. Only call it while no other writer of `path` runs. Answers how
/// many files were removed.
int removeLeftoverCopies(const QString& path);

/// The mkstemp template of a hidden temporary copy of `path` beside it,
/// ".<name>.XXXXXX", for writers that fill the copy themselves and then put it
/// in place with moveOver; removeLeftoverCopies finds what they leave behind.
QString temporaryCopyTemplate(const QString& path);
/// A hidden temporary copy of a file beside it (named as temporaryCopyTemplate
/// names it), made for its owner alone and open for writing. It is removed,
/// with the journal SQLite may have made beside it, when the object ends,
/// unless it was moved into place. Failures come with the system's reason in
/// the user's words (failureReason), never Qt's or an empty one.
class TemporaryCopy {
public:
    /// Makes the copy of `path`; isOpen() tells whether it could be made.
    explicit TemporaryCopy(const QString& path);
    ~TemporaryCopy();
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    QString fileName() const { return m_name; }
    /// Why the last step failed.
    QString error() const { return m_error; }

    /// Writes all of `data` at the current position; false when the disk took
    /// less (a full disk, a file size limit).
    bool write(const char* data, qint64 size);
    /// Flushes what was written to the disk.
    bool sync();
    /// Closes the file (it stays until removed or moved).
    bool close();
    /// Removes the copy and its journal now.
    void remove();
    /// Renames the copy over `target` (see moveOver); from then on it is the
    /// target's and no longer removed.
    WriteResult moveTo(const QString& target);

private:
    int m_fd = -1;
    QString m_name;
    QString m_error;
    bool m_kept = false;
};

/// Notes in a list beside `anchor` (".<anchor's name>.pending-copies") that
/// hidden temporary copies of `target` are about to be made, so that
/// removeNotedCopies finds what a crash leaves however far from `anchor` the
/// target lies. For writers whose targets the user chooses (a backup).
WriteResult noteCopiesOf(const QString& anchor, const QString& target);
/// Removes the hidden temporary copies beside every file that the list beside
/// `anchor` notes (see removeLeftoverCopies), then the list. Only call it while
/// none of those writers runs. Answers how many copies were removed.
int removeNotedCopies(const QString& anchor);

/// Renames `from` over `to` in one step (an existing `to` is replaced) and makes
/// the rename durable. Both must lie in the same file system.
WriteResult moveOver(const QString& from, const QString& to);

/// Whether the two paths name one existing file (the same inode: links and
/// different spellings of one path included).
bool SameFile(const QString& a, const QString& b);

/// Why a file operation failed, in the user's words: the system's error
/// number `errnum` (errno) as a Chinese reason, with the system's own text.
[[nodiscard]] QString failureReason(int errnum);

/// Copies `length` bytes of the file `from`, starting at `offset`, into the
/// open file `to` at its current position, a piece at a time, so that no more
/// than one piece is ever in memory; -1 copies to the end. Runs of zeros are
/// skipped over rather than written, so a file that is mostly holes takes no
/// more room in the copy than in the original. False, with the reason in the
/// user's words in `error`, when the file cannot be read that far or the copy
/// cannot be written (a full disk, a file size limit).
bool copyFileInto(const QString& from, int to, QString* error, qint64 offset = 0, qint64 length = -1);

bool FileExists(const QString& path);
/// The size in bytes, -1 when the file does not exist.
qint64 FileLength(const QString& path);
/// Deletes a file; false when it could not be deleted (or did not exist).
bool FileDelete(const QString& path);

} // namespace os
