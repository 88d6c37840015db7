#pragma once

#include "platform/ui/file_dialog.h"

#include <QString>

#include <deque>
#include <vector>

/// Stands in for the file-dialog service while it lives: records every request
/// and answers the queued paths in order (empty, i.e. cancelled, when the
/// queue is used up). Restores the previous service when destroyed.
class FileDialogScript : public ui::FileDialogService {
public:
    struct Request {
        bool save;
        QString title;
        QString filter; // Qt form
        QString folder;
        QString suggestedName;
        QString defaultSuffix;
    };

    FileDialogScript();
    ~FileDialogScript() override;
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    /// Queues the path the next dialog answers ("" = the user cancels).
    void answer(const QString& path) { m_answers.push_back(path); }

    const std::vector<Request>& requests() const { return m_requests; }

    QString openFile(const QString& title, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& title, const QString& filter, const QString& folder,
                     const QString& suggestedName, const QString& defaultSuffix) override;

private:
    QString next();

    std::vector<Request> m_requests;
    std::deque<QString> m_answers;
    ui::FileDialogService* m_previous = nullptr;
};
