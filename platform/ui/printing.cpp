#include "platform/ui/printing.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace ui {

namespace {

QString& pdfOutput() {
    static QString path;
    return path;
}

} // namespace

std::unique_ptr<QPrinter> defaultPrinter() {
    if (!pdfOutput().isEmpty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfOutput());
        return printer;
    }
    // Without any printer Qt would fall back to a PDF file without a name,
    // which prints nothing; the caller then learns that it failed.
    return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
}

PrintToFile::PrintToFile(const QString& path) : m_previous(pdfOutput()) {
    pdfOutput() = path;
}

PrintToFile::~PrintToFile() {
    pdfOutput() = m_previous;
}

} // namespace ui
