// The main window's narrowing of read pick-lists to one class each: a list
// whose rows carry their class keeps only those of its own column, a code list
// read for one class keeps its rows, and nothing is read meanwhile.

#include "tests/main/main_fixture.h"

#include "main/list_definitions.h"

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

/// Logs, by column name, each pick-list that filters its rows.
class FilterLog : public dw::DataStoreObserver {
public:
    FilterLog(QStringList& log, QString column) : m_log(log), m_column(std::move(column)) {}
    void filtered() override { m_log << m_column; }

private:
    QStringList& m_log;
    QString m_column;
};

TEST_F(MainFixture, NarrowingPickListsKeepsEachToItsOwnClassAndReadsNothing) {
    lists::registerListDefinitions();
    exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (21, 'supplier', 1, '果园'), (31, "
         "'remark', 1, "
         "'加急'), (41, 'billremark', 1, '月结')");
    ASSERT_EQ(trans.Commit(), 0);

    // The purchases list as the window shows it, its code lists read one class each.
    dw::DataWindow purchases;
    purchases.SetDataObject(QStringLiteral("d_purchase"));
    purchases.SetTransObject(trans);
    mainwin::wf_retrieve_dddw(&purchases, trans);
    // A list whose pick-lists read their class and the rows of class "All" (the
    // delivered "全部"), with a class column; one of its columns has no pick-list
    // to be had.
    dw::DataWindowDefinition def;
    def.name = QStringLiteral("t_all_classes");
    for (const char* name : {"id", "remark", "pname", "measureunit", "username", "billremark", "supplier"}) {
        dw::Column c;
        c.name = QString::fromLatin1(name);
        c.type = dw::ColumnType::Long;
        c.width = 300;
        if (c.name != QLatin1String("id")) {
            c.edit.kind = dw::EditKind::DropDownDW;
            c.edit.dddwName = c.name == QLatin1String("measureunit") ? QStringLiteral("d_no_such_list")
                                                                     : QStringLiteral("d_dddw_dict_all");
            c.edit.dddwDataColumn = QStringLiteral("id");
            c.edit.dddwDisplayColumn = QStringLiteral("dname");
        }
        def.columns << c;
    }
    dw::DataWindow allClasses;
    allClasses.setDefinition(def);
    for (const char* name : {"remark", "pname", "username", "billremark", "supplier"}) {
        dw::DataStore* child = nullptr;
        ASSERT_EQ(allClasses.GetChild(QString::fromLatin1(name), child), 1) << name;
        child->SetTransObject(trans);
        ASSERT_GT(child->Retrieve(QString::fromLatin1(name)), 1) << name;
    }
    // A product added now is not read by the narrowing.
    exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (13, 'pname', 3, '梨')");
    ASSERT_EQ(trans.Commit(), 0);

    const struct {
        dw::DataWindow* grid;
        const char* column;
        QStringList shown; // the names the pick-list then lists
        const char* filter;
    } cases[] = {
        // Read for one class, without a class column: the filter is refused and the rows stay.
        {&purchases, "pname", {"苹果", "香蕉"}, ""},
        {&purchases, "supplier", {"果园"}, ""},
        {&purchases, "remark", {"加急"}, ""},
        // Rows of two classes: only those of the column's own class stay.
        {&allClasses, "remark", {"加急"}, " class = 'remark' "},
        {&allClasses, "pname", {"苹果", "香蕉"}, " class = 'pname' "},
        {&allClasses, "billremark", {"月结"}, " class = 'billremark' "},
        {&allClasses, "supplier", {"果园"}, " class = 'supplier' "},
        // Not a column that is narrowed.
        {&allClasses, "username", {"alice", "bob", "全部"}, ""},
    };
    QStringList filtered;
    std::vector<std::unique_ptr<FilterLog>> logs;
    for (const auto& c : cases) {
        dw::DataStore* child = nullptr;
        ASSERT_EQ(c.grid->GetChild(QString::fromLatin1(c.column), child), 1);
        logs.push_back(std::make_unique<FilterLog>(filtered, QString::fromLatin1(c.column)));
        child->addObserver(logs.back().get());
    }

    mainwin::wf_repare_dddw(&purchases);
    EXPECT_EQ(filtered, (QStringList{"pname", "supplier", "remark"}));
    EXPECT_EQ(boxes.count(), 0);
    filtered.clear();
    mainwin::wf_repare_dddw(&allClasses);
    // In the list's column order; the column without a pick-list is reported once and passed over.
    EXPECT_EQ(filtered, (QStringList{"remark", "pname", "billremark", "supplier"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("获取帮助数据错误!"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.grid == &purchases ? "purchases " : "all classes ") + c.column);
        dw::DataStore* child = nullptr;
        ASSERT_EQ(c.grid->GetChild(QString::fromLatin1(c.column), child), 1);
        QStringList shown;
        for (long row = 1; row <= child->RowCount(); ++row)
            shown << child->GetItemString(row, QStringLiteral("dname"));
        shown.sort();
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(child->GetFilter(), QString::fromUtf8(c.filter));
    }
    // A grid without any such column, or none at all: nothing, and no message.
    filtered.clear();
    mainwin::wf_repare_dddw(grids.dw_report);
    mainwin::wf_repare_dddw(nullptr);
    EXPECT_TRUE(filtered.isEmpty());
    EXPECT_EQ(boxes.count(), 1);
    for (const auto& c : cases) {
        dw::DataStore* child = nullptr;
        c.grid->GetChild(QString::fromLatin1(c.column), child);
        for (const auto& log : logs)
            child->removeObserver(log.get());
    }
}

} // namespace
