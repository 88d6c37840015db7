/*
 * Each open or save request is recorded with all its parameters, then answered with the next
 * queued path. Construction installs this script as the file-dialog service, and destruction
 * reinstalls the service it replaced.
 */
#include "file_dialog_script.h"

FileDialogScript::FileDialogScript() : m_previous(ui::setFileDialogService(this)) {}

FileDialogScript::~FileDialogScript() {
    ui::setFileDialogService(m_previous);
}

QString FileDialogScript::openFile(const QString& title, const QString& filter, const QString& folder) {
    // An open request stores save as false and leaves the suggested name and default suffix empty.
    m_requests.push_back({false, title, filter, folder, {}, {}});
    return next();
}

QString FileDialogScript::saveFile(const QString& title, const QString& filter, const QString& folder,
                                   const QString& suggestedName, const QString& defaultSuffix) {
    m_requests.push_back({true, title, filter, folder, suggestedName, defaultSuffix});
    return next();
}

// Answers are taken from the front, so they come back in the order answer() queued them, and an
// empty queue gives the cancel answer.
QString FileDialogScript::next() {
    if (m_answers.empty())
        return {};
    QString path = m_answers.front();
    m_answers.pop_front();
    return path;
}
