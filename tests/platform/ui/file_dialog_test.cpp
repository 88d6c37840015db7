#include "platform/ui/file_dialog.h"

#include "tests/support/file_dialog_script.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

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
    script.answer("/data/orders.csv");
    script.answer("");
    EXPECT_EQ(ui::chooseOpenFile(QString::fromUtf8("选择文件"), "CSV (*.csv),*.csv", "/data"),
              "/data/orders.csv");
    EXPECT_EQ(ui::chooseSaveFile("Backup", "Backup,*.wbp", "/b", "korvane.wbp"), "") << "cancelled";
    EXPECT_EQ(ui::chooseOpenFile("again", ""), "") << "an empty script cancels";
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_FALSE(script.requests()[0].save);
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
    EXPECT_EQ(service.saveFile("save", "CSV (*.csv)", dir.path(), "x.csv"), "");
}

} // namespace
