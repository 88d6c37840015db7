#pragma once

#include "platform/gdi/gdi.h"

#include <QString>

/// A list of the program's pictures at one size, as a hidden list view keeps its
/// large pictures: each added picture is looked up by name (findPicture),
/// scaled to the list's size, and its pixels of the mask colour become
/// transparent. The pictures live in one image list whose handle stays the same
/// for the list's lifetime, through additions and deletions.
namespace gdi {

class PictureList {
public:
    /// The mask colour of the kit's picture lists, light grey.
    static constexpr COLORREF defaultMask = RGB(192, 192, 192);

    PictureList(int width, int height, COLORREF mask = defaultMask);
    ~PictureList();
    PictureList(const PictureList&) = delete;
    PictureList& operator=(const PictureList&) = delete;

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }
    COLORREF maskColor() const { return m_mask; }

    /// Adds the named picture; answers its number from 1, or -1 when the name
    /// finds no readable picture, in which case nothing is added.
    int AddLargePicture(const QString& name);
    /// Adds a wholly transparent picture (a stand-in that keeps later numbers in
    /// place); answers its number.
    int AddBlankPicture();
    /// Removes every picture; answers 1.
    int DeleteLargePictures();
    /// The list keeps no small pictures: answers 1 and changes nothing.
    int DeleteSmallPictures();
    int count() const;
    /// The image list holding the pictures (the answer to LVM_GETIMAGELIST).
    Handle imageList() const { return m_list; }

private:
    int add(const QImage& image);

    int m_width;
    int m_height;
    COLORREF m_mask;
    Handle m_list = 0;
};

} // namespace gdi
