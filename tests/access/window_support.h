#pragma once

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "tests/support/fresh_database.h"
#include "tests/support/grid_cell.h"
#include "tests/support/message_recorder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

/// Helpers shared by the access window tests.
namespace access_test {

/// Runs a statement on `sqlca` and commits it; fails the test on an error.
inline void exec(const QString& sql, const SqlParams& params = {}) {
    ASSERT_EQ(sqlca.Execute(sql, params), 0) << sql.toStdString() << ": " << sqlca.SQLErrText.toStdString();
    ASSERT_EQ(sqlca.Commit(), 0);
}

/// Adds an operator offered at login; answers its ID.
inline std::int64_t addOperator(const QString& name, std::int64_t autologin = 0, const QString& flag = "0") {
    EXPECT_EQ(
        sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES (?, ?, ?)"),
                      {name, autologin, flag}),
        0)
        << sqlca.SQLErrText.toStdString();
    const std::int64_t id = sqlca.LastInsertId();
    EXPECT_EQ(sqlca.Commit(), 0);
    return id;
}

inline std::int64_t countOf(const QString& sql, const SqlParams& params = {}) {
    std::int64_t n = -1;
    EXPECT_EQ(sqlca.SelectInto(sql, params, n), 0) << sqlca.SQLErrText.toStdString();
    sqlca.Commit();
    return n;
}

/// The delivered database connected as `sqlca`, the operator "Admin" (ID 1)
/// logged in, and every message box recorded; logged out and disconnected at
/// the end.
class AdminFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_db.isValid()) << m_db.error().toStdString();
        ASSERT_EQ(m_db.connect(sqlca), 0) << sqlca.SQLErrText.toStdString();
        glopid = 1;
        gsopname = QStringLiteral("Admin");
    }
    void TearDown() override {
        sqlca.Disconnect();
        glopid = 0;
        gsopname.clear();
    }

    FreshDatabase m_db;
    MessageRecorder boxes;
};

} // namespace access_test
