/*
 * Tests the INI-style profile functions os::ProfileString, os::ProfileInt and os::SetProfileString
 * against one file in a fresh temporary folder per test. The fixture writes and reads raw bytes,
 * so every expectation compares exact file contents, line endings included. Reads find a key
 * within its own section, ignoring case, surrounding blanks, quotes and ';' comment lines. Writes
 * return 1 when the file is updated and -1 when they refuse, and they change only the line they
 * set.
 */
#include "platform/os/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Profile : public ::testing::Test {
protected:
    QString file() const { return m_dir.filePath("korvane.chc"); }
    // Opens without QIODevice::Text, so "\r\n" and lone "\r" reach the disk unchanged, which the
    // byte-for-byte tests rely on.
    void put(const QByteArray& data) const {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened reads as empty, so a missing file compares equal to "".
    QByteArray text() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(os::ProfileString(file(), "CHECK", "CN", "T"), "T");
    // CN under [OTHER] does not answer for [CHECK]: a key is looked up only inside its own
    // section.
    put("[OTHER]\nCN=F\n[CHECK]\nXX=1\n");
    EXPECT_EQ(os::ProfileString(file(), "CHECK", "CN", "T"), "T");
    EXPECT_EQ(os::ProfileString(file(), "NONE", "CN", "d"), "d");
}

TEST_F(Profile, ReadsIgnoringCaseBlanksQuotesAndComments) {
    // Traced: ";CN=X" is a comment and is skipped, "  cn = F  " trims to key cn and value F, the
    // quotes around "a b" are dropped, "empty=" gives "" rather than the default, and CN=Z belongs
    // to [Next] only.
    put("; state of the data file\n[Check]\n;CN=X\n  cn = F  \nname=\"a b\"\nempty=\n[Next]\nCN=Z\n");
    struct Case {
        const char *section, *key, *want;
    } cases[] = {
        {"CHECK", "CN", "F"},   {"check", "Cn", "F"}, {"CHECK", "NAME", "a b"},
        {"CHECK", "empty", ""}, {"next", "cn", "Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::ProfileString(file(), c.section, c.key, "default"), c.want)
            << c.section << "/" << c.key;
}

TEST_F(Profile, WriteCreatesTheFileSectionAndKey) {
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "CN", "T"), 1);
    EXPECT_EQ(text(), "[CHECK]\nCN=T\n");
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "XY", "1"), 1);
    EXPECT_EQ(os::SetProfileString(file(), "MORE", "K", "v"), 1);
    // A new key goes at the end of its section, and a new section is written after a blank line.
    EXPECT_EQ(text(), "[CHECK]\nCN=T\nXY=1\n\n[MORE]\nK=v\n");
    EXPECT_EQ(os::ProfileString(file(), "more", "k", ""), "v");
}

TEST_F(Profile, WriteChangesOnlyTheOneLine) {
    // The existing line keeps its own spelling "cn" and only its value changes. The added key goes
    // after the section's last key, before the blank line, and takes the file's "\r\n" ending.
    put("; keep me\r\n[Check]\r\nOther = 1\r\ncn=F\r\n\r\n[Z]\r\nCN=Q\r\n");
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "CN", "T"), 1);
    EXPECT_EQ(text(), "; keep me\r\n[Check]\r\nOther = 1\r\ncn=T\r\n\r\n[Z]\r\nCN=Q\r\n");
    EXPECT_EQ(os::SetProfileString(file(), "check", "New", "x"), 1);
    EXPECT_EQ(text(), "; keep me\r\n[Check]\r\nOther = 1\r\ncn=T\r\nNew=x\r\n\r\n[Z]\r\nCN=Q\r\n");
}

TEST_F(Profile, WriteAddsToAFileWithoutFinalNewline) {
    // The last line has no newline, so one is added first; otherwise the result would read
    // "k=1j=2".
    put("[A]\nk=1");
    EXPECT_EQ(os::SetProfileString(file(), "A", "j", "2"), 1);
    EXPECT_EQ(text(), "[A]\nk=1\nj=2\n");
}

// Each case returns -1 because its name would read back differently: it is empty, it starts like a
// comment or a section, it holds '=' or ']' or a line break, or it has a blank that reading would
// trim. Values with line breaks are refused too.
TEST_F(Profile, WriteRefusesNamesItCouldNotReadBackAndUnwritablePlaces) {
    struct Case {
        const char *section, *key, *value;
    } cases[] = {
        {"", "CN", "T"},
        {"CHECK", "", "T"},
        {"CHECK", "a=b", "T"},
        {"CHECK", ";CN", "T"},
        {"CHECK", "#CN", "T"},
        {"CHECK", "[CN", "T"},
        {"CHECK", "C\nN", "T"},
        {"CHECK", "C\rN", "T"},
        {"CHECK", " CN", "T"},
        {";CHECK", "CN", "T"},
        {"#CHECK", "CN", "T"},
        {"[CHECK", "CN", "T"},
        {"CH]ECK", "CN", "T"},
        {"CH\nECK", "CN", "T"},
        {"CHECK ", "CN", "T"},
        {"CHECK", "CN", "two\nlines"},
        {"CHECK", "CN", "cr\rhere"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::SetProfileString(file(), c.section, c.key, c.value), -1) << c.section << "/" << c.key;
    EXPECT_EQ(os::SetProfileString(m_dir.filePath("no/folder/x.ini"), "A", "B", "C"), -1);
    EXPECT_EQ(os::SetProfileString("", "A", "B", "C"), -1);
    EXPECT_FALSE(QFile::exists(file()));
}

// Values with edge blanks, quotes, '=', ';' or '[' would be altered by the reader's trimming and
// unquoting, so they must still read back intact, both through an existing key and through a newly
// made section.
TEST_F(Profile, EveryValueWrittenReadsBackUnchanged) {
    put("[A]\nk=old\n");
    const QString values[] = {
        "",        " lead",  "trail\t",    "\"quoted\"", "\"", "a=b=c", "; not a comment", "[not a section]",
        "中文 值", "\"half", " \"both\" ",
    };
    for (const QString& v : values) {
        EXPECT_EQ(os::SetProfileString(file(), "A", "k", v), 1) << v.toStdString();
        EXPECT_EQ(os::ProfileString(file(), "a", "K", "default"), v) << v.toStdString();
        EXPECT_EQ(os::SetProfileString(file(), "New", "n", v), 1) << v.toStdString();
        EXPECT_EQ(os::ProfileString(file(), "new", "N", "default"), v) << v.toStdString();
    }
}

// The trailing lone "\r" does not end a line: rewriting "last" keeps it, and adding "more" puts
// "\r\n" after it, giving "\r\r\n". Reading "last" still yields "2".
TEST_F(Profile, RewriteKeepsEveryOtherLineByteForByte) {
    // GBK text in a comment and a value, a stray carriage return and no line
    // break at the end: none of it is touched by a write elsewhere.
    const QByteArray gbkComment = "; \xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\r\n";
    const QByteArray gbkValue = "name=\xD5\xC5\xC8\xFD\r\n";
    put(gbkComment + "[CHECK]\r\n" + gbkValue + "CN=F\r\nodd\rline\r\n[Tail]\r\nlast=1\r");

    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "CN", "T"), 1);
    EXPECT_EQ(text(), gbkComment + "[CHECK]\r\n" + gbkValue + "CN=T\r\nodd\rline\r\n[Tail]\r\nlast=1\r");

    EXPECT_EQ(os::SetProfileString(file(), "Tail", "last", "2"), 1);
    EXPECT_EQ(text(), gbkComment + "[CHECK]\r\n" + gbkValue + "CN=T\r\nodd\rline\r\n[Tail]\r\nlast=2\r");
    EXPECT_EQ(os::ProfileString(file(), "Tail", "last", ""), "2");

    EXPECT_EQ(os::SetProfileString(file(), "Tail", "more", "3"), 1);
    EXPECT_EQ(text(), gbkComment + "[CHECK]\r\n" + gbkValue +
                          "CN=T\r\nodd\rline\r\n[Tail]\r\nlast=2\r\r\nmore=3\r\n");
    EXPECT_EQ(os::ProfileString(file(), "Tail", "last", ""), "2");
    EXPECT_EQ(os::ProfileString(file(), "Tail", "more", ""), "3");
}

// The byte order mark neither hides [A] from the reader nor moves when a section is appended.
TEST_F(Profile, ByteOrderMarkStaysInFront) {
    put("\xEF\xBB\xBF[A]\nk=1\n");
    EXPECT_EQ(os::ProfileString(file(), "A", "k", ""), "1");
    EXPECT_EQ(os::SetProfileString(file(), "B", "j", "2"), 1);
    EXPECT_EQ(text(), "\xEF\xBB\xBF[A]\nk=1\n\n[B]\nj=2\n");
}

// Numbers parse with case-insensitive names; a non-number and a missing key both give the default.
TEST_F(Profile, IntegersReadWithDefault) {
    put("[A]\nn=42\nbad=x\n");
    EXPECT_EQ(os::ProfileInt(file(), "a", "N", 0), 42);
    EXPECT_EQ(os::ProfileInt(file(), "a", "bad", 7), 7);
    EXPECT_EQ(os::ProfileInt(file(), "a", "none", 7), 7);
}

} // namespace
