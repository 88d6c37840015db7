#include "platform/sql/sql_functions.h"

#include "platform/text/runtime.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace {

QString argumentText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void formatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString value = argumentText(argv[0]);
    const QDateTime dt = rt::parseDateTime(value);
    const QByteArray out = (dt.isValid() ? rt::String(dt, argumentText(argv[1])) : value).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

bool registerSqlFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "Format", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &formatFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}
