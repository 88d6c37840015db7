/*
 * Tests how picture names resolve to files and how picture lists load them. findPicture searches
 * the configured folders in order and accepts backslashes or slashes and any letter case. The
 * Folders guard installs a folder list for one test and restores the old one when it is destroyed.
 * PictureList scales each file to its cell size, makes its mask colour see-through and numbers
 * entries from one, returning -1 for a name it cannot load. Most tests write PNGs into temporary
 * directories; one reads the real side-bar pictures from the source tree.
 */
#include "platform/gdi/imagelist.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/picturelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gdi;

namespace {

/// Picture folders for one test, put back afterwards.
class Folders {
public:
    // The previous list is captured before it is replaced, so the destructor restores it even when
    // an ASSERT ends the test early.
    explicit Folders(const QStringList& folders) : m_previous(pictureFolders()) {
        setPictureFolders(folders);
    }
    ~Folders() { setPictureFolders(m_previous); }

private:
    QStringList m_previous;
};

// Gives the source tree root through the environment; the side-bar test uses it as its only
// picture folder.
QString sourceDir() {
    return qEnvironmentVariable("KORVANE_SOURCE_DIR");
}

void write(const QString& path, QColor fill, QSize size = {8, 8}) {
    // Parent folders such as src/ are created first, since saving the image does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Every spelling, including a doubled backslash, must resolve to the same cleaned path. A missing
// file, an empty name and a bare folder all give an empty string.
TEST(GdiPictures, NamesWithBackslashesAndAnyCaseFindTheirFile) {
    QTemporaryDir dir;
    write(dir.filePath("src/Hand_32.png"), Qt::red);
    const Folders folders({dir.path()});
    const QString expected = QDir::cleanPath(dir.filePath("src/Hand_32.png"));
    for (const char* name : {"src\\Hand_32.png", "SRC\\hand_32.PNG", "src/Hand_32.png", "Src\\\\HAND_32.png"})
        EXPECT_EQ(findPicture(QString::fromLatin1(name)), expected) << name;
    EXPECT_EQ(findPicture("src\\missing.png"), QString());
    EXPECT_EQ(findPicture(""), QString());
    EXPECT_EQ(findPicture("src"), QString());                          // a folder is no picture
    EXPECT_EQ(findPicture(dir.filePath("SRC/HAND_32.png")), expected); // absolute names fold case too
}

// b.png exists in both folders, and the first folder's B.png wins despite the case difference.
// a.png exists only in the second folder, so the search falls through to it.
TEST(GdiPictures, FoldersAreSearchedInOrder) {
    QTemporaryDir first;
    QTemporaryDir second;
    write(second.filePath("src/a.png"), Qt::red);
    write(second.filePath("src/b.png"), Qt::red);
    write(first.filePath("src/B.png"), Qt::red);
    const Folders folders({first.path(), second.path()});
    EXPECT_EQ(findPicture("src\\a.png"), QDir::cleanPath(second.filePath("src/a.png")));
    EXPECT_EQ(findPicture("src\\b.png"), QDir::cleanPath(first.filePath("src/B.png")));
}

// An empty folder list is not left empty: the program folder comes first.
TEST(GdiPictures, ProgramFolderIsSearchedByDefault) {
    const Folders folders({});
    ASSERT_FALSE(pictureFolders().isEmpty());
    EXPECT_EQ(pictureFolders().first(), QCoreApplication::applicationDirPath());
}

// Each picture must be a 36-pixel PNG with an alpha channel and a transparent top-left pixel.
TEST(GdiPictures, TheSideBarPicturesAreDeliveredAt36Pixels) {
    const Folders folders({sourceDir()});
    for (const char* name : {"src\\Hand_32.png", "src\\buy32.png", "src\\stock.png", "src\\money.png",
                             "src\\analyse.png", "src\\Company_32.png"}) {
        const QString path = findPicture(QString::fromLatin1(name));
        ASSERT_FALSE(path.isEmpty()) << name;
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png") << name;
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(36, 36)) << name;
        EXPECT_TRUE(image.hasAlphaChannel()) << name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name; // drawn on a transparent ground
    }
}

// The grey ground of the 20-pixel picture is the list's mask colour. After scaling to 40 pixels
// the border at 1,1 is transparent, and the blue centre still covers 20,20. Picture numbers start
// at 1 while ImageList_GetImage indexes from 0, and adding a name twice gives two entries.
TEST(GdiPictureList, PicturesAreScaledMaskedAndNumberedFromOne) {
    QTemporaryDir dir;
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(QColor(192, 192, 192));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(dir.filePath("p.png")));
    const Folders folders({dir.path()});

    PictureList list(40, 40);
    EXPECT_EQ(list.maskColor(), RGB(192, 192, 192));
    EXPECT_EQ(list.AddLargePicture("P.PNG"), 1);
    EXPECT_EQ(list.AddLargePicture("p.png"), 2); // the same name again is a new picture
    EXPECT_EQ(list.count(), 2);
    const QImage stored = ImageList_GetImage(list.imageList(), 0);
    EXPECT_EQ(stored.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(stored.pixel(1, 1)), 0); // the mask colour is see-through
    EXPECT_EQ(stored.pixelColor(20, 20), QColor(0, 0, 255));
}

// Missing and unreadable files return -1 and take no number. The blank picture takes number 1 and
// is transparent over its whole 16-pixel cell, and the next real picture continues at 2.
TEST(GdiPictureList, AMissingPictureAddsNothingAndABlankOneKeepsItsPlace) {
    QTemporaryDir dir;
    write(dir.filePath("a.png"), Qt::green);
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const Folders folders({dir.path()});

    PictureList list(16, 16);
    EXPECT_EQ(list.AddLargePicture("missing.png"), -1);
    EXPECT_EQ(list.AddLargePicture("broken.png"), -1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.AddBlankPicture(), 1);
    EXPECT_EQ(list.AddLargePicture("a.png"), 2);
    const QImage blank = ImageList_GetImage(list.imageList(), 0);
    EXPECT_EQ(blank.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
}

// DeleteSmallPictures reports 1 but leaves both pictures, while DeleteLargePictures empties the
// list. The image list handle stays the same, numbering restarts at 1, and the list's single image
// list is freed with it.
TEST(GdiPictureList, DeletingEmptiesTheListAndKeepsItsHandle) {
    QTemporaryDir dir;
    write(dir.filePath("a.png"), Qt::green);
    const Folders folders({dir.path()});
    const int listsBefore = liveImageListCount();
    {
        PictureList list(24, 24);
        const Handle handle = list.imageList();
        list.AddLargePicture("a.png");
        list.AddLargePicture("a.png");
        EXPECT_EQ(list.DeleteSmallPictures(), 1);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.DeleteLargePictures(), 1);
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.imageList(), handle);
        EXPECT_EQ(list.AddLargePicture("a.png"), 1);
        EXPECT_EQ(liveImageListCount(), listsBefore + 1);
    }
    EXPECT_EQ(liveImageListCount(), listsBefore);
}

} // namespace
