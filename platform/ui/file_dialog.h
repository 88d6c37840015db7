#pragma once

#include <QString>

/// File choosers behind one replaceable service, so tests can script them
/// (see tests/support/file_dialog_script.h). Each answers the chosen path, or
/// the empty text when the user cancelled.
namespace ui {

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    /// `filter` is in Qt's form ("文本文件 (*.txt *.csv);;所有文件 (*)").
    virtual QString openFile(const QString& title, const QString& filter, const QString& folder) = 0;
    virtual QString saveFile(const QString& title, const QString& filter, const QString& folder,
                             const QString& suggestedName) = 0;
};

FileDialogService& fileDialogService();
/// Replaces the service (nullptr: the QFileDialog one) and answers the previous
/// replacement. The caller keeps ownership.
FileDialogService* setFileDialogService(FileDialogService* service);

/// Accepts the runtime's filter form ("Text Files (*.txt),*.txt,All (*.*),*.*",
/// description and pattern pairs separated by commas, patterns by ';') or Qt's
/// form, and answers Qt's form. "*.*" becomes "*".
QString qtFileFilter(const QString& filter);

/// Shortcuts through the current service; `filter` in either form.
QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder = {});
QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder = {},
                       const QString& suggestedName = {});

class QtFileDialogService : public FileDialogService {
public:
    QString openFile(const QString& title, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& title, const QString& filter, const QString& folder,
                     const QString& suggestedName) override;
};

} // namespace ui
