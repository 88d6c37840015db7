/*
 * Runs the leaving program as a child with a JSON report, then checks for each of its tests the
 * failures gtest filed and that the printed output shows them inside that test's run.
 * failuresByTest turns the report into a map from test name to failure texts for the table of
 * cases to compare against.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// Each test of the leaving program, by name, with the failures gtest filed
/// under it.
QMap<QString, QStringList> failuresByTest(const QJsonDocument& report) {
    // Tests of every suite share one map keyed by bare name, and insert replaces, so a name
    // repeated across suites keeps only the last one's failures.
    QMap<QString, QStringList> out;
    for (const QJsonValue suite : report.object().value("testsuites").toArray()) {
        for (const QJsonValue test : suite.toObject().value("testsuite").toArray()) {
            QStringList failures;
            for (const QJsonValue f : test.toObject().value("failures").toArray())
                failures << f.toObject().value("failure").toString();
            // A passing test is inserted too, with an empty list, so contains() below separates a
            // missing test from a clean one.
            out.insert(test.toObject().value("name").toString(), failures);
        }
    }
    return out;
}

// What a test leaves when it ends fails that test, with a message naming it
// that gtest's printer shows with the test; the next test starts without it.
TEST(CleanSlate, WhatATestLeavesFailsThatTest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString json = dir.filePath(QStringLiteral("report.json"));
    QProcess child;
    // With both channels merged, readAll() returns all of the child's output in one text, and the
    // run checks below search that text.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(KORVANE_LEAVING_CHILD), {QStringLiteral("--gtest_output=json:") + json});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString printed = QString::fromUtf8(child.readAll());
    EXPECT_NE(child.exitCode(), 0) << printed.toStdString();
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed.toStdString();
    const auto failures = failuresByTest(QJsonDocument::fromJson(file.readAll()));

    // Each expected text need only be contained in the failure at the same position; the program
    // lines stop before the pid, so the number itself is never compared.
    const struct {
        const char* test;
        QStringList reported; // one failure each, in this order
    } cases[] = {
        {"NothingWhenItClosesWhatItOpened", {}},
        {"AWindowOpen", {"left a window open: QWidget \"left open\""}},
        {"TheBusyPointerOn", {"left the busy pointer on"}},
        {"APopUpOpen", {"left a pop-up open: QMenu left_menu"}},
        {"TheMouseAndKeyboardGrabbed",
         {"left a window open: QWidget grabbing", "left the mouse grabbed by QWidget grabbing",
          "left the keyboard grabbed by QWidget grabbing"}},
        {"NothingWhenItsScriptEndedItself", {}},
        {"AScriptWaiting", {"left a timer waiting_script running, every 5 ms"}},
        {"AProgramRunning", {"left a program running: /bin/sleep 30 (pid "}},
        {"AnOpenerRunning",
         {"left a program running: /bin/sh -c sleep 30 (pid ",
          "a program left running showed, as it was stopped: the opener failed"}},
        {"NothingForTheNextTest", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        const QString name = QString::fromLatin1(c.test);
        ASSERT_TRUE(failures.contains(name)) << printed.toStdString();
        const QStringList& filed = failures.value(name);
        // The counts must match exactly, so an extra leftover report fails the case as well as a
        // missing one.
        ASSERT_EQ(filed.size(), c.reported.size()) << filed.join(u'\n').toStdString();
        for (qsizetype i = 0; i < filed.size(); ++i)
            EXPECT_TRUE(filed[i].contains(c.reported[i])) << filed[i].toStdString();
        // The printer shows the messages within the test's run, which it
        // closes as failed.
        const qsizetype start = printed.indexOf(QStringLiteral("[ RUN      ] Leaves.%1\n").arg(name));
        // The run closes at the test's own verdict line, OK for a clean case and FAILED otherwise,
        // searched from the RUN line onward.
        const QString verdict =
            c.reported.isEmpty() ? QStringLiteral("[       OK ]") : QStringLiteral("[  FAILED  ]");
        const qsizetype end = printed.indexOf(QStringLiteral("%1 Leaves.%2 (").arg(verdict, name), start);
        ASSERT_GE(start, 0) << printed.toStdString();
        ASSERT_GT(end, start) << printed.toStdString();
        // Only the text between the RUN line and the verdict counts, so each message must appear
        // before the printer closed that test.
        const QString run = printed.mid(start, end - start);
        for (const QString& message : c.reported)
            EXPECT_TRUE(run.contains(message)) << run.toStdString();
    }
}

} // namespace
