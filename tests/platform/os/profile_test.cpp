#include "platform/os/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Profile : public ::testing::Test {
protected:
    QString file() const { return m_dir.filePath("korvane.chc"); }
    void put(const QByteArray& data) const {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray text() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(os::ProfileString(file(), "CHECK", "CN", "T"), "T");
    put("[OTHER]\nCN=F\n[CHECK]\nXX=1\n");
    EXPECT_EQ(os::ProfileString(file(), "CHECK", "CN", "T"), "T");
    EXPECT_EQ(os::ProfileString(file(), "NONE", "CN", "d"), "d");
}

TEST_F(Profile, ReadsIgnoringCaseBlanksQuotesAndComments) {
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
    EXPECT_EQ(text(), "[CHECK]\nCN=T\nXY=1\n\n[MORE]\nK=v\n");
    EXPECT_EQ(os::ProfileString(file(), "more", "k", ""), "v");
}

TEST_F(Profile, WriteChangesOnlyTheOneLine) {
    put("; keep me\r\n[Check]\r\nOther = 1\r\ncn=F\r\n\r\n[Z]\r\nCN=Q\r\n");
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "CN", "T"), 1);
    EXPECT_EQ(text(), "; keep me\r\n[Check]\r\nOther = 1\r\ncn=T\r\n\r\n[Z]\r\nCN=Q\r\n");
    EXPECT_EQ(os::SetProfileString(file(), "check", "New", "x"), 1);
    EXPECT_EQ(text(), "; keep me\r\n[Check]\r\nOther = 1\r\ncn=T\r\nNew=x\r\n\r\n[Z]\r\nCN=Q\r\n");
}

TEST_F(Profile, WriteAddsToAFileWithoutFinalNewline) {
    put("[A]\nk=1");
    EXPECT_EQ(os::SetProfileString(file(), "A", "j", "2"), 1);
    EXPECT_EQ(text(), "[A]\nk=1\nj=2\n");
}

TEST_F(Profile, WriteRefusesBadNamesAndUnwritablePlaces) {
    EXPECT_EQ(os::SetProfileString(file(), "", "CN", "T"), -1);
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "", "T"), -1);
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "a=b", "T"), -1);
    EXPECT_EQ(os::SetProfileString(file(), "CHECK", "CN", "two\nlines"), -1);
    EXPECT_EQ(os::SetProfileString(m_dir.filePath("no/folder/x.ini"), "A", "B", "C"), -1);
    EXPECT_EQ(os::SetProfileString("", "A", "B", "C"), -1);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Profile, IntegersReadWithDefault) {
    put("[A]\nn=42\nbad=x\n");
    EXPECT_EQ(os::ProfileInt(file(), "a", "N", 0), 42);
    EXPECT_EQ(os::ProfileInt(file(), "a", "bad", 7), 7);
    EXPECT_EQ(os::ProfileInt(file(), "a", "none", 7), 7);
}

} // namespace
