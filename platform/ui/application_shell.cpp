/*
 * Drives the event loop and sets the program's locale. ApplicationShell runs QApplication::exec
 * and then the close step, which runCloseStep guards so it runs once whether it is reached from
 * aboutToQuit or after exec returns. ProgramLocale points LC_ALL and LANGUAGE at Chinese before
 * the QApplication starts. Its install() puts them back, sets the default locale and adds Qt's
 * translations plus MissingQtTexts.
 */
#include "platform/ui/application_shell.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <string_view>
#include <utility>

namespace ui {

ApplicationShell::ApplicationShell(QObject* parent) : QObject(parent) {
    QApplication::setQuitOnLastWindowClosed(true);
    // aboutToQuit fires before exec() returns, so the close step usually runs from here and the
    // call in run() finds it already done.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationShell::runCloseStep);
}

int ApplicationShell::run() {
    const int code = QApplication::exec();
    runCloseStep();
    return code;
}

void ApplicationShell::runCloseStep() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_closeStep)
        m_closeStep();
}

namespace {

/// Texts of Qt's dialogs that Qt's Chinese translation lacks: the file
/// dialog's kinds of entries.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Holds no loaded file yet still answers texts, so it reports itself as not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (std::string_view(context) != "QAbstractFileIconProvider")
            return {};
        static const std::pair<std::string_view, const char*> texts[] = {
            {"Folder", "文件夹"},     {"File Folder", "文件夹"}, {"Drive", "驱动器"},
            {"Shortcut", "快捷方式"}, {"Alias", "快捷方式"},     {"Unknown", "未知"},
        };
        for (const auto& [english, chinese] : texts) {
            if (english == sourceText)
                return QString::fromUtf8(chinese);
        }
        return {};
    }
};

} // namespace

ProgramLocale::ProgramLocale() {
    // Each variable's earlier state is saved, with unset kept apart from empty, so
    // restoreEnvironment can put it back exactly.
    for (const char* name : {"LC_ALL", "LANGUAGE"}) {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, name == std::string_view("LANGUAGE") ? QByteArray("zh_CN") : QByteArray("zh_CN.UTF-8"));
    }
}

ProgramLocale::~ProgramLocale() {
    restoreEnvironment();
}

void ProgramLocale::restoreEnvironment() {
    if (m_saved.empty())
        return;
    for (const Saved& s : m_saved) {
        if (s.set)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
    m_saved.clear();
    // The C library's own locale follows the machine's again.
    std::setlocale(LC_ALL, "");
}

bool ProgramLocale::install() {
    // Qt has read the machine's locale by now (QLocale::system() is Chinese).
    (void)QLocale::system();
    restoreEnvironment();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const bool qtTexts = installQtTranslations();
    QCoreApplication::installTranslator(new MissingQtTexts(qApp));
    return qtTexts;
}

bool installQtTranslations() {
    auto* translator = new QTranslator(qApp);
    // Looks for qtbase_zh_CN and the locale's other forms in Qt's translations folder.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ui
