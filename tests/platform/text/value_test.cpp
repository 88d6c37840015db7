/*
 * Checks how a Value holds null, whole numbers, reals, text, date-times and byte blobs, and how
 * each converts to the others. A date-time always reads as the text "yyyy-MM-dd HH:mm:ss" and
 * comes back as a UTC QDateTime with the same calendar parts. Only a value made as a date-time has
 * a wallClock reading, and that reading is missing for invalid parts or for dates too far off for
 * milliseconds. LocalZone switches the process time zone, so the date-time checks also run under
 * zones that have summer time.
 */
#include "platform/text/value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Null is not equal to zero or to empty text, yet it still converts: to 0, to "" and to an invalid
// date-time. Value(nullptr) also gives null.
TEST(Value, NullIsItsOwnState) {
    const Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null == Value(0));
    EXPECT_FALSE(null == Value(""));
    EXPECT_EQ(null.toLong(), 0);
    EXPECT_EQ(null.toText(), "");
    EXPECT_FALSE(null.toDateTime().isValid());
    EXPECT_TRUE(Value(nullptr).isNull());
}

// Blanks around a number are allowed, and a text with a fraction gives its whole part as a long ("
// -1.5 " gives -1). Exponent form is not read at all: "1e3" gives 0, not 1000.
TEST(Value, TextConvertsByTheNumberRules) {
    struct Case {
        const char* text;
        std::int64_t asLong;
        double asReal;
    } cases[] = {{"42", 42, 42}, {" -1.5 ", -1, -1.5}, {"abc", 0, 0}, {"", 0, 0}, {"1e3", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.text).toLong(), c.asLong) << c.text;
        EXPECT_DOUBLE_EQ(Value(c.text).toReal(), c.asReal) << c.text;
    }
}

TEST(Value, NumbersConvert) {
    // Reals round half away from zero when made long: 2.5 gives 3 and -2.5 gives -3. Text, by
    // contrast, gives the whole part without rounding.
    EXPECT_EQ(Value(2.5).toLong(), 3);
    EXPECT_EQ(Value(-2.5).toLong(), -3);
    EXPECT_EQ(Value(7).toText(), "7");
    // Trailing zeros are dropped from a real's text, so 12.50 reads "12.5".
    EXPECT_EQ(Value(12.50).toText(), "12.5");
    EXPECT_DOUBLE_EQ(Value(std::int64_t{5}).toReal(), 5.0);
    EXPECT_TRUE(Value(5).isNumber());
    EXPECT_TRUE(Value(5.5).isNumber());
    EXPECT_EQ(Value(5).type(), Value::Type::Long);
    EXPECT_EQ(Value(5.5).type(), Value::Type::Real);
}

TEST(Value, DateTimesTravelAsCanonicalText) {
    // The canonical text has no zone mark and no milliseconds, and parsing it gives a UTC
    // date-time.
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(Value(t).toText(), "2024-05-06 07:08:09");
    EXPECT_EQ(Value("2024-05-06 07:08:09").toDateTime(), t);
    EXPECT_FALSE(Value("not a date").toDateTime().isValid());
    EXPECT_EQ(Value(t).toDateTime(), t);
    // A local date-time is taken by its calendar parts.
    EXPECT_EQ(Value(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))).toDateTime(), t);
}

TEST(Value, DateTimeFromPartsActsAsTheQDateTime) {
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // The two-argument constructor builds a date-time straight from a date and a time. It has the
    // DateTime type, not the Text type.
    const Value parts(QDate(2024, 5, 6), QTime(7, 8, 9));
    EXPECT_EQ(parts.type(), Value::Type::DateTime);
    EXPECT_EQ(parts.toDateTime(), t);
    EXPECT_EQ(parts.toText(), "2024-05-06 07:08:09");
    // Equality holds both ways between a date-time made from parts and one made from a QDateTime.
    // It fails against text of the same reading, so equality looks at the type as well as the
    // reading.
    EXPECT_TRUE(parts == Value(t));
    EXPECT_TRUE(Value(t) == parts);
    EXPECT_FALSE(parts == Value(QDate(2024, 5, 6), QTime(7, 8, 10)));
    EXPECT_FALSE(parts == Value("2024-05-06 07:08:09"));
    EXPECT_EQ(parts.wallClock(), Value(t).wallClock());
    // A wallClock reading orders date-times, so year 1 comes before 2024. Negative years are kept
    // too, as the year -50 case shows.
    EXPECT_LT(*Value(QDate(1, 1, 1), QTime(0, 0)).wallClock(), *parts.wallClock());
    EXPECT_EQ(Value(QDate(-50, 3, 1), QTime(23, 59, 59)).toDateTime(),
              QDateTime(QDate(-50, 3, 1), QTime(23, 59, 59), Qt::UTC));
    // Invalid parts give the invalid date-time, as QDateTime(date, time) would.
    EXPECT_EQ(Value(QDate(), QTime(1, 0)).type(), Value::Type::DateTime);
    EXPECT_FALSE(Value(QDate(), QTime(1, 0)).toDateTime().isValid());
    EXPECT_FALSE(Value(QDate(), QTime(1, 0)).wallClock().has_value());
    // Text never has a wallClock reading, even when it parses as a date-time.
    EXPECT_FALSE(Value("2024-05-06 07:08:09").wallClock().has_value());
}

/// Runs the machine's local time in `zone` while it lives.
class LocalZone {
public:
    // The old TZ is kept only when it was set, so the destructor can tell "unset" apart from any
    // value it held. tzset makes the C library reread TZ at once.
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the earlier TZ, or removes it when there was none, then rereads it. The local zone
    // is only changed for as long as one LocalZone lives.
    ~LocalZone() {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // An empty optional means TZ was not set when this object was made.
    std::optional<std::string> m_old;
};

TEST(Value, DateTimesKeepTheirReadingInEveryTimeZone) {
    // Hours that summer time skips or repeats in New York and Berlin, and an
    // ordinary one.
    const char* texts[] = {"2024-03-10 02:30:00", "2024-03-31 02:30:00", "2024-11-03 01:30:00",
                           "2024-10-27 02:30:00", "2024-05-06 07:08:09"};
    // Shanghai has no summer time, so it is the control case for the skipped and repeated hours in
    // New York and Berlin.
    for (const char* zone : {"America/New_York", "Europe/Berlin", "Asia/Shanghai"}) {
        const LocalZone local(zone);
        for (const char* text : texts) {
            // The parse uses the local zone set just above. Only its date and time parts are
            // passed on.
            const QDateTime parsed = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
            const QDate date = parsed.date();
            const QTime time = parsed.time();
            SCOPED_TRACE(std::string(zone) + " " + text);
            // Each path must give back the exact text: from parts, from a local QDateTime, and
            // from a parse of the text. None may move by the local zone's offset.
            EXPECT_EQ(Value(date, time).toText(), text);
            EXPECT_EQ(Value(QDateTime(date, time)).toText(), text);
            EXPECT_EQ(Value(Value(text).toDateTime()).toText(), text);
            const QDateTime back = Value(date, time).toDateTime();
            EXPECT_TRUE(back.isValid());
            EXPECT_EQ(back.date(), date);
            EXPECT_EQ(back.time(), time);
            EXPECT_EQ(Value(text).toDateTime(), back);
            EXPECT_TRUE(Value(date, time) == Value(QDateTime(date, time)));
        }
    }
}

TEST(Value, DatesTooFarOffForAReadingInMillisecondsHaveNone) {
    // Beyond the range of a reading in milliseconds there is no reading (rather
    // than one that wrapped around).
    for (const QDate date : {QDate(2000000000, 1, 1), QDate(-2000000000, 12, 31)}) {
        const Value far(date, QTime(12, 0));
        EXPECT_EQ(far.type(), Value::Type::DateTime);
        EXPECT_FALSE(far.wallClock().has_value());
    }
    // Year 292,000,000 is just inside that range. It must give a reading that sorts after 2024 and
    // keeps its date.
    const Value near(QDate(292000000, 1, 1), QTime(0, 0));
    ASSERT_TRUE(near.wallClock().has_value());
    EXPECT_GT(*near.wallClock(), *Value(QDate(2024, 1, 1), QTime(0, 0)).wallClock());
    EXPECT_EQ(near.toDateTime().date(), QDate(292000000, 1, 1));
}

TEST(Value, CopiesOfEveryKindAreEqual) {
    // One value of each kind, including a date-time from parts and a blob with binary bytes.
    const Value kinds[] = {Value(),
                           Value(7),
                           Value(2.5),
                           Value("text"),
                           Value(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))),
                           Value(QByteArray("\x01\x02", 2)),
                           Value(QDate(2024, 5, 6), QTime(7, 8, 9))};
    for (const Value& v : kinds) {
        const Value copy(v);
        EXPECT_TRUE(copy == v) << v.toText().toStdString();
        EXPECT_EQ(copy.type(), v.type());
        Value assigned("old");
        assigned = v;
        EXPECT_TRUE(assigned == v) << v.toText().toStdString();
        // Self-assignment must leave the value whole.
        assigned = assigned;
        EXPECT_TRUE(assigned == v);
    }
}

TEST(Value, BlobsKeepTheirBytes) {
    // A zero byte and 0xff must survive, so the bytes are not handled as a C string or as text.
    const QByteArray bytes("\x00\x01\xff", 3);
    EXPECT_EQ(Value(bytes).toBlob(), bytes);
    // Text converts to its UTF-8 bytes: the one character gives three bytes.
    EXPECT_EQ(Value(QString::fromUtf8("禾")).toBlob(), QByteArray("\xe7\xa6\xbe"));
    EXPECT_TRUE(Value().toBlob().isEmpty());
}

} // namespace
