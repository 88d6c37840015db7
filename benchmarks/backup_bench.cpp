// The backup of a 50 MB database through SQLite's backup API (a connection of
// its own, a temporary file beside the target, fsync and rename) against `cp`
// of the same file. Both read a file the page cache holds; cp does not sync
// what it wrote, the backup does. Prints the ratio backup / cp.

#include "benchmarks/bench_support.h"
#include "platform/sql/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qint64 kDatabaseBytes = 50LL * 1024 * 1024;

/// A database of about 50 MB of client rows, on disk beside the working
/// directory (not in a memory file system).
struct Database {
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("backup-bench-XXXXXX"))};
    QString path = dir.filePath(QStringLiteral("korvane.wdf"));

    Database() {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=DELETE;"
            "CREATE TABLE Client (ID INTEGER PRIMARY KEY, Username TEXT, Address TEXT, ClientRemark TEXT);"
            "BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Client VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        const std::string address(180, 'a');
        const std::string remark(200, 'r');
        for (int id = 1; QFileInfo(path).size() < kDatabaseBytes || id % 1000 != 1; ++id) {
            const std::string name = "client-" + std::to_string(id);
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, address.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, remark.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            if (id % 20000 == 0) {
                sqlite3_exec(db, "COMMIT; BEGIN;", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Database& database() {
    static Database db;
    return db;
}

void BM_Cp(benchmark::State& state) {
    Database& db = database();
    const QString target = db.dir.filePath(QStringLiteral("copy.wdf"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), {db.path, target}) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(db.path).size());
}

void BM_Backup(benchmark::State& state) {
    Database& db = database();
    const QString target = db.dir.filePath(QStringLiteral("backup.wbp"));
    for (auto _ : state) {
        if (!sql::backupDatabaseFile(db.path, target))
            state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(db.path).size());
}

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MinTime(2.0);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("database: %.1f MB\n",
                static_cast<double>(QFileInfo(database().path).size()) / (1024 * 1024));
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio backup / cp: %.2f (target <= 2)\n",
                reporter.times["BM_Backup"] / reporter.times["BM_Cp"]);
    benchmark::Shutdown();
    return 0;
}
