#include "platform/sql/sql_functions.h"

#include "platform/text/runtime.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

QString argumentText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

/// A display pattern made ready to write the parts of a canonical date-time
/// text ("yyyy-mm-dd hh:mm:ss") without building a date-time: literal bytes
/// and numeric fields, read as the runtime's date formatting reads a pattern.
/// A pattern with anything the digits alone cannot give (month and day names,
/// am/pm) is not `usable` and takes the general path.
struct CanonicalPattern {
    enum class Field { Literal, Year4, Year2, Month, Day, Hour, Minute, Second };
    struct Piece {
        Field field;
        int width = 0;       ///< 1: no leading zero, 2: two digits
        std::string literal; ///< UTF-8, for Literal
    };
    std::vector<Piece> pieces;
    bool usable = false;

    explicit CanonicalPattern(const QString& pattern) {
        for (const rt::DatePatternPart& part : rt::datePatternParts(pattern)) {
            const int width = std::min(part.count, 2);
            const QChar kind = part.kind;
            if (kind.isNull())
                pieces.push_back({Field::Literal, 0, part.literal.toStdString()});
            else if (kind == u'y')
                pieces.push_back({part.count >= 3 ? Field::Year4 : Field::Year2, 0, {}});
            else if ((kind == u'm' || kind == u'd') && part.count <= 2)
                pieces.push_back({kind == u'm' ? Field::Month : Field::Day, width, {}});
            else if (kind == u'n')
                pieces.push_back({Field::Minute, width, {}});
            else if (kind == u'h')
                pieces.push_back({Field::Hour, width, {}});
            else if (kind == u's')
                pieces.push_back({Field::Second, width, {}});
            else
                return; // month and day names, am/pm: the general path
        }
        usable = true;
    }

    /// Writes `text` with the pattern when it is a canonical date-time that
    /// exists; false (and nothing written) otherwise.
    bool write(const char* text, int bytes, std::string& out) const {
        if (bytes != 19)
            return false;
        static constexpr char kShape[] = "dddd-dd-dd dd:dd:dd";
        for (int i = 0; i < 19; ++i) {
            const char c = text[i];
            if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i])
                return false;
        }
        auto number = [text](int at, int digits) {
            int v = 0;
            for (int i = 0; i < digits; ++i)
                v = v * 10 + (text[at + i] - '0');
            return v;
        };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59)
            return false;
        auto two = [&out, text](int at, int width) {
            // The text's two digits, without the leading zero for a width of 1.
            if (width >= 2 || text[at] != '0')
                out += text[at];
            out += text[at + 1];
        };
        out.clear();
        for (const Piece& p : pieces) {
            switch (p.field) {
            case Field::Literal:
                out += p.literal;
                break;
            case Field::Year4:
                out.append(text, 4);
                break;
            case Field::Year2:
                out.append(text + 2, 2);
                break;
            case Field::Month:
                two(5, p.width);
                break;
            case Field::Day:
                two(8, p.width);
                break;
            case Field::Hour:
                two(11, p.width);
                break;
            case Field::Minute:
                two(14, p.width);
                break;
            case Field::Second:
                two(17, p.width);
                break;
            }
        }
        return true;
    }
};

void freePattern(void* p) {
    delete static_cast<CanonicalPattern*>(p);
}

void formatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The pattern is read once per statement when it is a constant (SQLite
    // keeps it with the statement for the following rows); a canonical text is
    // then written from its own digits, and that is what every stored date-time is.
    const auto* pattern = static_cast<const CanonicalPattern*>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<CanonicalPattern> made;
    if (!pattern) {
        made = std::make_unique<CanonicalPattern>(argumentText(argv[1]));
        pattern = made.get();
    }
    thread_local std::string written;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (pattern->usable && pattern->write(text, sqlite3_value_bytes(argv[0]), written)) {
        sqlite3_result_text(ctx, written.data(), int(written.size()), SQLITE_TRANSIENT);
    } else {
        // Any other text: read it as a date-time, or give it back as it stands.
        const QString value = argumentText(argv[0]);
        const QDateTime dt = rt::parseDateTime(value);
        const QByteArray out = (dt.isValid() ? rt::String(dt, argumentText(argv[1])) : value).toUtf8();
        sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    }
    // Last: SQLite may free what it is given at once, when the pattern is no constant.
    if (made)
        sqlite3_set_auxdata(ctx, 1, made.release(), &freePattern);
}

} // namespace

bool registerSqlFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "Format", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &formatFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}
