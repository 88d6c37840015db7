/*
 * Tests which event callbacks a DataWindow raises, in what order and with which arguments. SetUp
 * sets each event to a lambda that appends one line to log. rowfocuschanging and clicked return 1
 * when their refuse flag is set, which lets a test veto a row change or a click. Tests drive the
 * control through Retrieve, SetRow, InsertRow and other program calls, or through mouse clicks on
 * the grid's viewport, and then compare the log.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include <QTableView>
#include <QTest>

using dw::DataWindow;

namespace {

/// Records every event of a control as one line each, in the order raised.
class EventsTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        control = std::make_unique<DataWindow>();
        control->setDefinition(saleList());
        control->SetTransObject(trans);
        control->rowfocuschanging = [this](long current, long next) {
            log << QStringLiteral("rowfocuschanging %1 %2").arg(current).arg(next);
            // Returning 1 refuses the change of row; 0 lets it happen.
            return refuseRowChange ? 1L : 0L;
        };
        control->rowfocuschanged = [this](long row) { log << QStringLiteral("rowfocuschanged %1").arg(row); };
        control->retrievestart = [this] { log << QStringLiteral("retrievestart"); };
        control->retrieveend = [this](long rows) { log << QStringLiteral("retrieveend %1").arg(rows); };
        control->clicked = [this](int, int, long row, const QString& object) {
            log << QStringLiteral("clicked %1 %2").arg(row).arg(object);
            return refuseClick ? 1L : 0L;
        };
        control->doubleclicked = [this](int, int, long row, const QString& object) {
            log << QStringLiteral("doubleclicked %1 %2").arg(row).arg(object);
        };
        control->itemchanged = [this](long row, const QString& column, const QString& data) {
            log << QStringLiteral("itemchanged %1 %2 %3").arg(row).arg(column, data);
            return 0L;
        };
    }

    // Takes the grid's 0-based model row and column; events report rows from 1, so cellCenter(2,
    // 1) is row 3.
    QPoint cellCenter(int row, int column) const {
        QTableView* table = control->gridTable();
        return table->visualRect(table->model()->index(row, column)).center();
    }

    std::unique_ptr<DataWindow> control;
    QStringList log;
    bool refuseRowChange = false;
    bool refuseClick = false;
};

TEST_F(EventsTest, RetrieveMakesRowOneCurrentAndReportsItBeforeRetrieveEnd) {
    EXPECT_EQ(control->Retrieve(), 3);
    EXPECT_EQ(log, (QStringList{"retrievestart", "rowfocuschanged 1", "retrieveend 3"}));
    EXPECT_EQ(control->GetRow(), 1);
    // A second read reports row 1 again although it was current already.
    control->SetRow(3);
    log.clear();
    control->Retrieve();
    EXPECT_EQ(log, (QStringList{"retrievestart", "rowfocuschanged 1", "retrieveend 3"}));
}

TEST_F(EventsTest, EmptyRetrieveReportsOnlyItsEnd) {
    // Empties the table so the retrieve finds no rows.
    ASSERT_EQ(trans.Execute(QStringLiteral("DELETE FROM Sale")), 0);
    EXPECT_EQ(control->Retrieve(), 0);
    EXPECT_EQ(log, (QStringList{"retrievestart", "retrieveend 0"}));
    // With no rows, no row is current and GetRow returns 0.
    EXPECT_EQ(control->GetRow(), 0);
}

TEST_F(EventsTest, SetRowReportsOnlyAChangeAndCanBeRefused) {
    control->Retrieve();
    log.clear();
    // Row 1 is already current, so no event is raised.
    EXPECT_EQ(control->SetRow(1), 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(control->SetRow(2), 1);
    EXPECT_EQ(log, (QStringList{"rowfocuschanging 1 2", "rowfocuschanged 2"}));
    log.clear();
    refuseRowChange = true;
    // A refused change returns -1, leaves row 2 current and raises no rowfocuschanged.
    EXPECT_EQ(control->SetRow(3), -1);
    EXPECT_EQ(control->GetRow(), 2);
    EXPECT_EQ(log, (QStringList{"rowfocuschanging 2 3"}));
    // Only three rows exist, so row 9 also returns -1.
    EXPECT_EQ(control->SetRow(9), -1);
}

TEST_F(EventsTest, ProgrammaticChangesRaiseNoUserEvents) {
    control->Retrieve();
    log.clear();
    EXPECT_EQ(control->SetItem(2, "qty", 5.0), 1);
    control->SetFilter(QStringLiteral("qty > 2"));
    control->Filter();
    control->SetSort(QStringLiteral("qty A"));
    control->Sort();
    control->SelectRow(1, true);
    control->Modify(QStringLiteral("qty.protect='1'"));
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
}

TEST_F(EventsTest, ClickOnAnotherRowReportsClickedThenTheRowChange) {
    control->resize(900, 300);
    control->show();
    control->Retrieve();
    log.clear();
    QTest::mouseClick(control->gridTable()->viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    // clicked comes first, with the 1-based row and the column's object name, then the row change.
    EXPECT_EQ(log, (QStringList{"clicked 3 pname", "rowfocuschanging 1 3", "rowfocuschanged 3"}));
    EXPECT_EQ(control->GetRow(), 3);
    // The grid's own current index follows, 0-based.
    EXPECT_EQ(control->gridTable()->currentIndex().row(), 2);
}

TEST_F(EventsTest, ClickedAnsweringOneKeepsTheCurrentRow) {
    control->resize(900, 300);
    control->show();
    control->Retrieve();
    log.clear();
    refuseClick = true;
    // A click that answers 1 raises no row-change events; the cell in column 0 is reported with
    // object getrow.
    QTest::mouseClick(control->gridTable()->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
    EXPECT_EQ(log, (QStringList{"clicked 2 getrow"}));
    EXPECT_EQ(control->GetRow(), 1);
}

TEST_F(EventsTest, DoubleClickReportsTheRowAndObject) {
    control->resize(900, 300);
    control->show();
    control->Retrieve();
    log.clear();
    QTest::mouseDClick(control->gridTable()->viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
    // Only checks that this line is present, not the whole log.
    EXPECT_TRUE(log.contains(QStringLiteral("doubleclicked 2 qty"))) << log.join(u'|').toStdString();
}

TEST_F(EventsTest, InsertIntoAnEmptyControlMakesTheNewRowCurrent) {
    log.clear();
    // With no Retrieve the control is empty; the first row becomes current with rowfocuschanged
    // alone, without rowfocuschanging.
    EXPECT_EQ(control->InsertRow(0), 1);
    EXPECT_EQ(control->GetRow(), 1);
    EXPECT_EQ(log, (QStringList{"rowfocuschanged 1"}));
    // A further row leaves the current row where it is.
    log.clear();
    EXPECT_EQ(control->InsertRow(0), 2);
    EXPECT_EQ(control->GetRow(), 1);
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
