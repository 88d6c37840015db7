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
    /// `defaultSuffix` ("wbp", without dot; empty for none) is appended to a
    /// name the user types without one.
    virtual QString saveFile(const QString& title, const QString& filter, const QString& folder,
                             const QString& suggestedName, const QString& defaultSuffix) = 0;
};

FileDialogService& fileDialogService();
/// Replaces the service (nullptr: the QFileDialog one) and answers the previous
/// replacement. The caller keeps ownership.
FileDialogService* setFileDialogService(FileDialogService* service);

/// Accepts the runtime's filter form ("Text Files (*.txt),*.txt,All (*.*),*.*",
/// description and pattern pairs separated by commas, patterns by ';') or Qt's
/// form, and answers Qt's form. "*.*" becomes "*".
QString qtFileFilter(const QString& filter);

/// The suffix of a default extension in the runtime's form ("*.wbp", ".wbp"
/// or "wbp"): "wbp". Empty for none, and for "*" or "*.*".
QString defaultSuffixOf(const QString& extension);

/// Shortcuts through the current service; `filter` in either form,
/// `defaultExtension` in any form defaultSuffixOf reads.
QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder = {});
QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder = {},
                       const QString& suggestedName = {}, const QString& defaultExtension = {});

class QtFileDialogService : public FileDialogService {
public:
    QString openFile(const QString& title, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& title, const QString& filter, const QString& folder,
                     const QString& suggestedName, const QString& defaultSuffix) override;
};

} // namespace ui
