#pragma once

#include <QString>

#include <memory>

class QPrinter;

/// Printing with the default print settings: the pages go to the desktop's
/// default printer, on its default paper, as the runtime's Print does without
/// a print dialog. Tests send them to a PDF file instead.
namespace ui {

/// A printer set up with the default settings; its output is the default
/// printer, or the PDF file a PrintToFile guard names.
std::unique_ptr<QPrinter> defaultPrinter();

/// Sends every print to the PDF file `path` for the guard's lifetime.
class PrintToFile {
public:
    explicit PrintToFile(const QString& path);
    ~PrintToFile();
    PrintToFile(const PrintToFile&) = delete;
    PrintToFile& operator=(const PrintToFile&) = delete;

private:
    QString m_previous;
};

} // namespace ui
