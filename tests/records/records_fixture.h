#pragma once

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/sql/transaction.h"
#include "records/after_add.h"
#include "records/dddw_definitions.h"
#include "tests/support/drop_down.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

/// Counts the main window's re-reads.
struct FakeMain : AfterAddListener {
    int afterAdds = 0;
    std::function<void()> onAfterAdd;
    void ue_AfterAdd() override {
        ++afterAdds;
        if (onAfterAdd)
            onAfterAdd();
    }
};

/// The delivered database connected as `sqlca`, the operator "Admin" logged in,
/// today fixed at 2024-05-06, and every message box recorded.
class RecordsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        records::registerDddwDefinitions();
        gsopname = QStringLiteral("Admin");
        clock = std::make_unique<os::ClockOverride>(QDateTime(QDate(2024, 5, 6), QTime(15, 30, 0)));
    }
    void TearDown() override {
        sqlca.Rollback();
        sqlca.Disconnect();
    }

    void exec(const QString& sql, const SqlParams& params = {}) {
        ASSERT_EQ(sqlca.Execute(sql, params), 0) << sqlca.SQLErrText.toStdString();
    }
    void commit() { ASSERT_EQ(sqlca.Commit(), 0) << sqlca.SQLErrText.toStdString(); }

    /// Adds a code-table row and answers its ID.
    std::int64_t addDict(const QString& cls, int dcode, const QString& name, const QString& referred = {}) {
        EXPECT_EQ(sqlca.Execute(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName, DZJM, Referred) "
                                               "VALUES (?, ?, ?, '', ?)"),
                                {cls, dcode, name, referred}),
                  0)
            << sqlca.SQLErrText.toStdString();
        return sqlca.LastInsertId();
    }

    /// The one value a query answers (null when it finds no row).
    Value scalar(const QString& sql, const SqlParams& params = {}) {
        SqlResult r;
        EXPECT_EQ(sqlca.Select(sql, params, r), 0) << sqlca.SQLErrText.toStdString();
        return r.rows.empty() ? Value() : r.rows.front().front();
    }
    std::int64_t count(const QString& table) {
        return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLong();
    }
    /// How many code-table rows the class `cls` has.
    std::int64_t dictCount(const char* cls) {
        return scalar("SELECT count(*) FROM DictDetail WHERE Class = ?", {QString::fromLatin1(cls)}).toLong();
    }
    /// One column of the record `id` of `table`.
    Value recordValue(const char* table, const char* column, std::int64_t id) {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                          .arg(QString::fromLatin1(column), QString::fromLatin1(table)),
                      {id});
    }
    /// A trigger that makes every insert into (or update of) `table` fail.
    void failOn(const QString& table, const QString& event = QStringLiteral("INSERT")) {
        exec(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, "
                            "'refused by test'); END")
                 .arg(table, event));
        commit();
    }

    // ---- driving a form as the user does -----------------------------------------------------
    static QLineEdit* lineOf(QWidget* w) {
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }
    static void focus(QWidget* w) {
        QTest::mouseClick(lineOf(w) ? static_cast<QWidget*>(lineOf(w)) : w, Qt::LeftButton, {}, QPoint(5, 5));
    }
    /// Replaces the editor's text with `text`, key by key, as an input method does.
    static void type(QWidget* w, const QString& text) {
        focus(w);
        QLineEdit* edit = lineOf(w);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    /// Keys the user presses while `window` is active: they reach whichever
    /// widget has the focus.
    static void pressKeys(QWidget* window, const char* keys) {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(window->windowHandle(), *k);
    }
    static void tab(QWidget* w) { QTest::keyClick(lineOf(w) ? lineOf(w) : w, Qt::Key_Tab); }
    /// Picks the entry showing `name` from a drop-down's list: a click on the
    /// arrow, then a click on the entry.
    static bool pickWithMouse(QWidget* w, const QString& name) {
        auto* box = qobject_cast<QComboBox*>(w);
        return box && dropdown::pickWithMouse(box, name);
    }
    /// Picks the entry showing `name` from a drop-down's list: F4, Down or Up to
    /// the entry, Return.
    static bool pickWithKeys(QWidget* w, const QString& name) {
        auto* box = qobject_cast<QComboBox*>(w);
        return box && dropdown::pickWithKeyboard(box, name);
    }

    FreshDatabase db;
    MessageRecorder messages;
    FakeMain mainWindow;
    std::unique_ptr<os::ClockOverride> clock;
};

/// An entry window of type `Window` opened on top of the records fixture, with
/// its form's editors and save button at hand.
template <class Window> class EntryWindowFixture : public RecordsFixture {
protected:
    /// Opens the window with "new" or a record's ID, as the main window does, and
    /// waits until it is active.
    void open(const QString& parameter) {
        window = std::make_unique<Window>(parameter, &mainWindow);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget* field(const char* column) const {
        return window->dw_1->editorWidget(QString::fromLatin1(column));
    }
    /// The text the column's editor shows.
    QString shown(const char* column) const {
        QWidget* w = field(column);
        return lineOf(w) ? lineOf(w)->text() : QString();
    }
    void save() { window->cb_save->click(); }
    void pressKeys(const char* keys) { RecordsFixture::pressKeys(window.get(), keys); }

    // ---- behaviours several entry windows share ----------------------------------------------
    /// A new record's first keystroke, typed with nothing clicked, lands in `column`.
    void expectFirstKeystrokeIn(const char* column) {
        open("new");
        pressKeys("x");
        EXPECT_EQ(shown(column), "x");
        EXPECT_TRUE(lineOf(field(column))->hasFocus());
    }
    /// An emptied quantity or price is taken as 0 without a message and leaves
    /// the amount as it was; the focus stays in the field and the form refuses
    /// to be taken until the field holds a number again.
    void expectEmptiedQuantityOrPriceBecomesZero() {
        open("new");
        for (const char* column : {"qty", "price"}) {
            type(field("qty"), "3");
            type(field("price"), "2.5");
            ASSERT_EQ(window->dw_1->AcceptText(), 1) << column;
            ASSERT_EQ(window->dw_1->GetItemNumber(1, "amount"), 7.5) << column;
            type(field(column), "");
            tab(field(column));
            EXPECT_EQ(messages.count(), 0) << column << " " << messages.last().text.toStdString();
            EXPECT_FALSE(window->dw_1->IsItemNull(1, column)) << column;
            EXPECT_EQ(window->dw_1->GetItemNumber(1, column), 0) << column;
            EXPECT_EQ(window->dw_1->GetItemNumber(1, "amount"), 7.5) << column;
            EXPECT_TRUE(lineOf(field(column))->hasFocus()) << column;
            EXPECT_EQ(window->dw_1->AcceptText(), -1) << column;
            type(field(column), "1");
            EXPECT_EQ(window->dw_1->AcceptText(), 1) << column;
        }
    }

    std::unique_ptr<Window> window;
};
