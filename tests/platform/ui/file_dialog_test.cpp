/*
 * Checks the file dialog layer in two ways. The pure conversions are qtFileFilter, which changes
 * the runtime's comma-separated filters into Qt's, and defaultSuffixOf. The dialogs are reached
 * either through FileDialogScript, which gives queued answers and records each request, or through
 * the real QtFileDialogService, which a zero-delay timer drives from inside its modal loop.
 */
#include "platform/ui/file_dialog.h"

#include "tests/support/file_dialog_script.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The runtime gives "description,pattern" pairs. A description without its pattern in brackets
// gets one added, ";" between patterns becomes a space, and "*.*" becomes "*". Text already in Qt
// form (with ";;") passes through unchanged.
TEST(FileDialog, RuntimeFiltersBecomeQtFilters) {
    struct Case {
        QString given, want;
    } cases[] = {
        {QString::fromUtf8("文本文件 (*.txt),*.txt"), QString::fromUtf8("文本文件 (*.txt)")},
        {"CSV Files (*.csv),*.csv,All Files (*.*),*.*", "CSV Files (*.csv);;All Files (*)"},
        {"Backup,*.wbp", "Backup (*.wbp)"},
        {"Data (*.txt;*.csv),*.txt;*.csv", "Data (*.txt *.csv)"},
        {"Excel (*.xlsx);;All (*)", "Excel (*.xlsx);;All (*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::qtFileFilter(c.given), c.want) << c.given.toStdString();
}

TEST(FileDialog, ScriptAnswersInOrderAndRecordsRequests) {
    FileDialogScript script;
    // Answers are used in order. An empty answer stands for the user cancelling.
    script.answer("/data/orders.csv");
    script.answer("");
    EXPECT_EQ(ui::chooseOpenFile(QString::fromUtf8("选择文件"), "CSV (*.csv),*.csv", "/data"),
              "/data/orders.csv");
    EXPECT_EQ(ui::chooseSaveFile("Backup", "Backup,*.wbp", "/b", "korvane.wbp"), "") << "cancelled";
    // With no scripted answers left, the dialog answers empty, the same as a cancel.
    EXPECT_EQ(ui::chooseOpenFile("again", ""), "") << "an empty script cancels";
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_FALSE(script.requests()[0].save);
    // The recorded filter is already converted: the "*.csv" pattern after the comma is gone.
    EXPECT_EQ(script.requests()[0].filter, "CSV (*.csv)");
    EXPECT_EQ(script.requests()[0].folder, "/data");
    EXPECT_TRUE(script.requests()[1].save);
    EXPECT_EQ(script.requests()[1].suggestedName, "korvane.wbp");
}

TEST(FileDialog, QtServiceAnswersTheChosenFileOrEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("orders.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui::QtFileDialogService service;
    // Runs once the modal dialog's loop has started. It finds the dialog as the active modal
    // widget.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its accept()
    });
    EXPECT_EQ(service.openFile("open", "CSV (*.csv)", dir.path()), path);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    // A rejected save dialog returns empty text.
    EXPECT_EQ(service.saveFile("save", "CSV (*.csv)", dir.path(), "x.csv", {}), "");
}

TEST(FileDialog, DefaultExtensionsGiveTheSuffix) {
    const struct {
        QString given, want;
    } cases[] = {
        {"*.wbp", "wbp"}, {".wbp", "wbp"}, {"wbp", "wbp"}, {"", ""}, {"*.*", ""}, {"*", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::defaultSuffixOf(c.given), c.want) << c.given.toStdString();
    FileDialogScript script;
    (void)ui::chooseSaveFile("Backup", "Backup,*.wbp", {}, "a.wbp", "*.wbp");
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].defaultSuffix, "wbp");
}

// A name typed without an extension gets the default suffix; one with an
// extension keeps it.
TEST(FileDialog, SaveDialogAppendsTheDefaultSuffixToATypedName) {
    QTemporaryDir dir;
    ui::QtFileDialogService service;
    // Each pair holds a typed name and the file name expected inside the folder.
    const QString cases[][2] = {
        {QString::fromUtf8("鹿鸣簿记数据"), QString::fromUtf8("鹿鸣簿记数据.wbp")},
        {"copy.wbp", "copy.wbp"},
    };
    for (const auto& c : cases) {
        const QString typed = c[0];
        QTimer::singleShot(0, [typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Types into the dialog's own name field and presses Return, as a user does, rather
            // than calling selectFile.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->clear();
            // Chinese arrives through the input method, as committed text.
            name->insert(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The start name "start.wbp" is cleared, so the result comes only from the typed name and
        // the "wbp" suffix.
        EXPECT_EQ(
            service.saveFile("save", QString::fromUtf8("数据文件 (*.wbp)"), dir.path(), "start.wbp", "wbp"),
            dir.filePath(c[1]));
    }
}

} // namespace
