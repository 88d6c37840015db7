/*
 * Tests n_cst_imagelist, which keeps four gdi image lists, one for each of the sizes 16, 24, 32
 * and 48, and adds every picture file it is given to all four. The fixture writes 16-by-16 red
 * pictures into a temporary directory in a chosen format. This lets a test pick a file's suffix
 * apart from its real content. count reads one list's image count through the handle that
 * of_getimagelist answers. The tests check the shared index, which suffixes load as icons, that a
 * failure adds nothing, the answer for an unknown size, and that destruction frees the lists.
 */
#include "kit/base/n_cst_imagelist.h"

#include "platform/gdi/imagelist.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImageListTest : public ::testing::Test {
protected:
    // Saves the picture under name in format; because name and format are chosen separately, a
    // file can claim an icon suffix while holding PNG data.
    QString picture(const QString& name, const char* format) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(name);
        image.save(path, format);
        return path;
    }
    int count(const n_cst_imagelist& lists, int size) {
        return gdi::ImageList_GetImageCount(lists.of_getimagelist(size));
    }
    // Removes itself and its files when the fixture ends, so each test starts with an empty
    // directory.
    QTemporaryDir dir;
};

TEST_F(ImageListTest, EachFileJoinsAllFourListsAtTheSameIndex) {
    n_cst_imagelist lists;
    // Both adds answer 1 rather than an index, yet the second picture still lands at index 1 of
    // every list, scaled up to that list's size.
    EXPECT_EQ(lists.of_addimage(picture("add24.png", "PNG")), 1);
    EXPECT_EQ(lists.of_addimage(picture("b.png", "PNG")), 1);
    for (int size : {16, 24, 32, 48}) {
        EXPECT_EQ(count(lists, size), 2) << size;
        EXPECT_EQ(gdi::ImageList_GetImage(lists.of_getimagelist(size), 1).size(), QSize(size, size));
    }
}

TEST_F(ImageListTest, OnlyALowerCaseSuffixLoadsAnIcon) {
    n_cst_imagelist lists;
    EXPECT_EQ(lists.of_addimage(picture("lower.ico", "ICO")), 1);
    // An upper-case suffix is a bitmap name, and a bitmap may be any picture.
    EXPECT_EQ(lists.of_addimage(picture("UPPER.ICO", "ICO")), 1);
    EXPECT_EQ(lists.of_addimage(picture("png.ICO", "PNG")), 1);
    EXPECT_EQ(lists.of_addimage(picture("png.ico", "PNG")), -1); // an icon name must be an icon
    EXPECT_EQ(lists.of_addimage(picture("png.Cur", "PNG")), 1);
    EXPECT_EQ(count(lists, 48), 4);
}

TEST_F(ImageListTest, AFailedLoadAddsNothingAndAnswersMinusOne) {
    n_cst_imagelist lists;
    EXPECT_EQ(lists.of_addimage(dir.filePath("missing.png")), -1);
    EXPECT_EQ(lists.of_addimage(picture("fake.ico", "PNG")), -1); // not an icon
    // An empty path fails too, rather than adding a blank entry.
    EXPECT_EQ(lists.of_addimage(""), -1);
    for (int size : {16, 24, 32, 48})
        EXPECT_EQ(count(lists, size), 0);
}

TEST_F(ImageListTest, UnknownSizeAnswersOneWhichNamesNoList) {
    n_cst_imagelist lists;
    // Any size other than the four answers handle 1, and that handle reports no images at all.
    for (int size : {36, 0, -16, 20})
        EXPECT_EQ(lists.of_getimagelist(size), 1u) << size;
    EXPECT_EQ(gdi::ImageList_GetImageCount(1), 0);
    EXPECT_NE(lists.of_getimagelist(32), 0u);
    EXPECT_NE(lists.of_getimagelist(32), 1u);
}

TEST_F(ImageListTest, DestructionFreesListsAndLoadedImages) {
    const int lists = gdi::liveImageListCount();
    const int objects = gdi::liveObjectCount();
    std::uint32_t handle = 0;
    {
        n_cst_imagelist service;
        service.of_addimage(picture("a.png", "PNG"));
        handle = service.of_getimagelist(16);
        // Four lists come into being, but no drawing object stays live after the add.
        EXPECT_EQ(gdi::liveImageListCount(), lists + 4);
        EXPECT_EQ(gdi::liveObjectCount(), objects);
    }
    EXPECT_EQ(gdi::liveImageListCount(), lists);
    // The handle taken before destruction now reports zero images.
    EXPECT_EQ(gdi::ImageList_GetImageCount(handle), 0);
}

} // namespace
