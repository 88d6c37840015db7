/*
 * Exercises in-place editing of a DataWindow grid and of check-box columns through real mouse and
 * key events in an active top-level window. SetUp builds a dictionary grid that reads three rows
 * for class "pname". It hooks itemchanged to log each entry and to refuse the text "坏", and hooks
 * editchanged to record the text after each keystroke. Tests find the open editor through the
 * application's focus widget, so the window must be active before any click. Table rows and
 * columns are zero-based in the model, while DataWindow calls take 1-based rows; tests that swap
 * in another definition must retrieve again.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include "tests/support/drop_down.h"
#include "tests/support/message_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using dw::DataWindow;

namespace {

/// An editable code-table grid (like the dictionary window's) and a check-box
/// form, in a shown, active window.
class GridEditTest : public ViewsFixture {
protected:
    static dw::DataWindowDefinition dictGrid() {
        using dw::ColumnType;
        dw::DataWindowDefinition d;
        d.name = QStringLiteral("d_test_dict");
        d.select =
            QStringLiteral("SELECT DictDetail.ID, DictDetail.DCode, DictDetail.DName, DictDetail.Referred "
                           "FROM DictDetail WHERE DictDetail.Class = :pClass ORDER BY DictDetail.DCode");
        // The :pClass argument is bound by Retrieve's first value; SetUp passes "pname".
        d.arguments = {{QStringLiteral("pClass"), ColumnType::Char}};
        d.columns = {column("id", ColumnType::Long, 0, "DictDetail.ID"),
                     column("dcode", ColumnType::Long, 0, "DictDetail.DCode"),
                     column("dname", ColumnType::Char, 50, "DictDetail.DName"),
                     column("referred", ColumnType::Char, 10, "DictDetail.Referred")};
        // The hidden id column leaves the grid model three columns: dcode at 0, dname at 1 and
        // referred at 2.
        d.columns[0].visible = false;
        d.columns[1].label = QStringLiteral("序号");
        d.columns[1].width = 197;
        d.columns[2].label = QStringLiteral("内容");
        d.columns[2].width = 1851;
        // Only dname and referred have a tab order here, so only they take input, and Tab goes
        // from dname (10) to referred (20).
        d.columns[2].tabOrder = 10;
        // The limit becomes the line editor's maxLength, checked as 30 below.
        d.columns[2].edit.limit = 30;
        d.columns[3].label = QStringLiteral("简称");
        d.columns[3].width = 379;
        d.columns[3].tabOrder = 20;
        return d;
    }

    void SetUp() override {
        ViewsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(700, 300);
        // The window owns the control as a Qt child and deletes it, so control is kept as a plain
        // pointer.
        control = new DataWindow(window.get());
        control->setGeometry(0, 0, 680, 280);
        control->setDefinition(dictGrid());
        control->SetTransObject(trans);
        ASSERT_EQ(control->Retrieve(QStringLiteral("pname")), 3);
        control->itemchanged = [this](long row, const QString& column, const QString& data) -> long {
            log << QStringLiteral("itemchanged %1 %2 %3").arg(row).arg(column, data);
            // A nonzero return refuses the entry; here only "坏" is refused.
            return data == "坏" ? 1 : 0;
        };
        control->editchanged = [this](long, const QString&, const QString& text) { edits << text; };
        window->show();
        // Activating the window gives the grid keyboard focus, which openEditor relies on.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QTableView* table() const { return control->gridTable(); }
    void clickCell(int row, int column) {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          table()->visualRect(table()->model()->index(row, column)).center());
    }
    // Returns null when the focused widget is not a line edit, as when no editor is open.
    QLineEdit* openEditor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            // Each character travels as the event's text with no key code, so CJK text can be
            // typed one character at a time.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    std::unique_ptr<QWidget> window;
    DataWindow* control = nullptr;
    QStringList log;
    QStringList edits;
};

TEST_F(GridEditTest, TypedCellIsAcceptedOnTabAndTheEditorMovesOn) {
    clickCell(1, 1); // 香蕉
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "香蕉");
    EXPECT_EQ(editor->maxLength(), 30);
    editor->selectAll();
    type(editor, "芒果");
    // editchanged fires on each keystroke with the editor's whole text so far.
    EXPECT_EQ(edits, (QStringList{"芒", "芒果"}));
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab accepts the entry, and itemchanged gets the 1-based row 2 for model row 1.
    EXPECT_EQ(log, (QStringList{"itemchanged 2 dname 芒果"}));
    EXPECT_EQ(control->GetItemString(2, "dname"), "芒果");
    EXPECT_EQ(control->GetItemStatus(2, 0), dw::ItemStatus::DataModified);
    EXPECT_EQ(table()->model()->index(1, 1).data().toString(), "芒果");
    // The current column moves on to referred, the next in tab order.
    EXPECT_EQ(control->GetColumnName(), "referred");
}

// A drop-down in a grid cell takes a pick from its open list, by mouse and by
// keys, and keeps it when the cell is left.
TEST_F(GridEditTest, DropDownCellTakesAPickFromItsOpenList) {
    dw::DataWindowDefinition d = dictGrid();
    // Each code-table pair maps a shown entry to its stored value: 简 to J and 繁 to F.
    d.columns[3].edit.kind = dw::EditKind::DropDownList;
    d.columns[3].edit.codeTable = {{QStringLiteral("简"), QStringLiteral("J")},
                                   {QStringLiteral("繁"), QStringLiteral("F")}};
    control->setDefinition(d);
    ASSERT_EQ(control->Retrieve(QStringLiteral("pname")), 3);
    struct Case {
        int row;
        const char* entry;
        const char* stored;
        bool mouse;
    };
    // The first pick uses the mouse and the other two use the keyboard.
    const Case cases[] = {{0, "繁", "F", true}, {1, "简", "J", false}, {2, "繁", "F", false}};
    for (const Case& c : cases) {
        clickCell(c.row, 2);
        // Focus may sit on the combo box itself or on a child inside it, hence the parent check.
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        if (!box && QApplication::focusWidget())
            box = qobject_cast<QComboBox*>(QApplication::focusWidget()->parentWidget());
        ASSERT_NE(box, nullptr) << c.row;
        const QString entry = QString::fromUtf8(c.entry);
        ASSERT_TRUE(c.mouse ? dropdown::pickWithMouse(box, entry) : dropdown::pickWithKeyboard(box, entry))
            << c.row;
        // The stored code is written as soon as the pick is made, before the cell is left; model
        // row 0 is row 1 here.
        EXPECT_EQ(control->GetItemString(c.row + 1, "referred"), QString::fromUtf8(c.stored)) << c.row;
        clickCell(c.row, 1);
        EXPECT_EQ(control->GetItemString(c.row + 1, "referred"), QString::fromUtf8(c.stored)) << c.row;
        // The grid shows the entry's display text, not the stored code.
        EXPECT_EQ(table()->model()->index(c.row, 2).data().toString(), entry) << c.row;
    }
}

TEST_F(GridEditTest, RefusedCellKeepsItsEditorTextAndFocus) {
    clickCell(0, 1);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, "坏");
    // itemchanged returns 1 for 坏, so the editor stays open with focus and the item keeps 苹果.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), "坏");
    EXPECT_EQ(control->GetItemString(1, "dname"), "苹果");
    // A click on another row is held back too.
    clickCell(2, 1);
    // The click on model row 2 is refused too, so the current row stays 1.
    EXPECT_EQ(control->GetRow(), 1);
    // AcceptText returns -1 while the pending text is still refused, and 1 once the text passes
    // itemchanged.
    EXPECT_EQ(control->AcceptText(), -1);
    editor->selectAll();
    type(editor, "好");
    EXPECT_EQ(control->AcceptText(), 1);
    EXPECT_EQ(control->GetItemString(1, "dname"), "好");
}

TEST_F(GridEditTest, EntryTheTypeRefusesShowsTheStandardMessage) {
    MessageRecorder boxes;
    dw::DataWindowDefinition d = dictGrid();
    // With a tab order, dcode becomes editable and, as the first visible column, sits at model
    // column 0.
    d.columns[1].tabOrder = 5; // dcode takes input: a number column
    control->setDefinition(d);
    control->SetTransObject(trans);
    control->Retrieve(QStringLiteral("pname"));
    clickCell(0, 0);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, "x");
    QTest::keyClick(editor, Qt::Key_Tab);
    // A non-number in a number column brings up exactly one message box; focus stays in the editor
    // and the item keeps its old value 1.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "数据窗口错误");
    EXPECT_TRUE(boxes.last().text.contains("x"));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(control->GetItemNumber(1, "dcode"), 1.0);
}

TEST_F(GridEditTest, CheckBoxReportsItsNewValueBeforeTheItemTakesIt) {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_check");
    d.presentation = dw::Presentation::FreeForm;
    dw::Column check = column("f_checkdate", dw::ColumnType::Char, 10, "");
    check.edit.kind = dw::EditKind::CheckBox;
    check.edit.checkOn = QStringLiteral("1");
    check.edit.checkOff = QStringLiteral("0");
    check.x = 100;
    check.y = 40;
    check.width = 300;
    check.height = 80;
    check.tabOrder = 120;
    d.columns = {check};
    control->setDefinition(d);
    control->InsertRow(0);
    control->SetItem(1, "f_checkdate", QStringLiteral("0"));
    QStringList seen;
    control->itemchanged = [&](long row, const QString&, const QString& data) -> long {
        // Records the new data next to the item's current value, which shows the order of the two.
        seen << data + "/" + control->GetItemString(row, "f_checkdate");
        return 0;
    };
    auto* box = qobject_cast<QCheckBox*>(control->editorWidget("f_checkdate"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // itemchanged sees the new value "1" while the item still holds "0"; the item takes "1" only
    // afterwards.
    EXPECT_EQ(seen, (QStringList{"1/0"}));
    EXPECT_EQ(control->GetItemString(1, "f_checkdate"), "1");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // A second click writes the off value back.
    EXPECT_EQ(control->GetItemString(1, "f_checkdate"), "0");
}

TEST_F(GridEditTest, ACheckBoxOnATransparentBackgroundStillDrawsItsBox) {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_test_check_transparent");
    d.presentation = dw::Presentation::FreeForm;
    // Rows are painted this light blue, and the pixel checks below compare against it.
    d.rowColorExpr = QStringLiteral("rgb(227,241,252)");
    dw::Column check = column("f_checkdate", dw::ColumnType::Char, 10, "");
    check.edit.kind = dw::EditKind::CheckBox;
    check.backgroundColorExpr = QStringLiteral("553648127"); // transparent
    check.x = 100;
    check.y = 40;
    check.width = 82;
    check.height = 88;
    check.tabOrder = 10;
    d.columns = {check};
    control->setDefinition(d);
    control->InsertRow(0);
    control->resize(200, 100);
    control->show();
    QWidget* box = control->editorWidget("f_checkdate");
    ASSERT_NE(box, nullptr);
    const QImage image = control->grab().toImage();
    // The box's geometry is relative to its parent, so it is shifted into the control's
    // coordinates to match the grabbed image.
    const QRect area = box->geometry().translated(box->parentWidget()->mapTo(control, QPoint(0, 0)));
    const QRgb background = qRgb(227, 241, 252);
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            drawn += image.pixel(x, y) != background;
    // More than 20 differing pixels means the box's frame was drawn over the row colour; the
    // bottom-right corner still being row colour shows that no background was filled.
    EXPECT_GT(drawn, 20) << "the box's frame shows on the form's colour";
    EXPECT_EQ(image.pixel(area.right(), area.bottom()), background) << "no fill behind the box";
}

TEST_F(GridEditTest, CheckBoxColumnInAGridShowsItsState) {
    dw::DataWindowDefinition d = dictGrid();
    d.columns[1].edit.kind = dw::EditKind::CheckBox;
    d.columns[1].edit.checkOn = QStringLiteral("1");
    control->setDefinition(d);
    control->SetTransObject(trans);
    control->Retrieve(QStringLiteral("pname"));
    // DCode 1 equals checkOn and shows Checked, while 2 is not checkOn and shows Unchecked.
    EXPECT_EQ(table()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);   // DCode 1
    EXPECT_EQ(table()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked); // DCode 2
}

TEST_F(GridEditTest, UpdateTakesThePendingEntryAndWritesIt) {
    dw::DataWindowDefinition d = dictGrid();
    // id as key and dname as the updatable column let Update write dname to DictDetail by id.
    d.columns[0].key = true;
    d.columns[2].updatable = true;
    d.updateTable = QStringLiteral("DictDetail");
    control->setDefinition(d);
    control->SetTransObject(trans);
    control->Retrieve(QStringLiteral("pname"));
    clickCell(2, 1); // 梨
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, "雪梨");
    // The text is still in the editor with no Tab pressed; Update accepts it first, so the new
    // name is written.
    ASSERT_EQ(control->Update(), 1) << control->errorText().toStdString();
    ASSERT_EQ(trans.Commit(), 0);
    QString name;
    // Row 3 is the DictDetail row with ID 13, as the stored name shows.
    ASSERT_EQ(trans.SelectInto(QStringLiteral("SELECT DName FROM DictDetail WHERE ID = 13"), {}, name), 0);
    EXPECT_EQ(name, "雪梨");
    // A refused pending entry fails the update and writes nothing.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(editor, "坏");
    // The pending 坏 is refused, so Update returns -1 and the row keeps 雪梨.
    EXPECT_EQ(control->Update(), -1);
    EXPECT_EQ(control->GetItemString(3, "dname"), "雪梨");
}

TEST_F(GridEditTest, TwoControlsShareOneStore) {
    DataWindow other;
    // Changes made through other show in control's grid, and other builds its own grid model over
    // the same three rows.
    other.shareStore(&control->store());
    EXPECT_EQ(other.RowCount(), 3);
    other.SetItem(1, "dname", QStringLiteral("红苹果"));
    EXPECT_EQ(table()->model()->index(0, 1).data().toString(), "红苹果");
    EXPECT_EQ(other.gridTable()->model()->rowCount(), 3);
}

} // namespace
