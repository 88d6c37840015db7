/*
 * Keeps four image lists, one for each icon size, created empty with a growth step of 1024 and
 * destroyed with the object. Adding a file loads it once for each size, adds the four copies only
 * when every load succeeded and every list exists, and then frees the loaded copies. A caller
 * fetches a list by its size in pixels.
 */
#include "kit/base/n_cst_imagelist.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"

#include <array>

n_cst_imagelist::n_cst_imagelist() {
    il_imagelistsmall = gdi::ImageList_Create(small, small, gdi::ILC_COLOR32, 0, 1024);
    il_imagelistmedium = gdi::ImageList_Create(medium, medium, gdi::ILC_COLOR32, 0, 1024);
    il_imagelistlarge = gdi::ImageList_Create(large, large, gdi::ILC_COLOR32, 0, 1024);
    il_imagelistxlarge = gdi::ImageList_Create(xlarge, xlarge, gdi::ILC_COLOR32, 0, 1024);
}

n_cst_imagelist::~n_cst_imagelist() {
    gdi::ImageList_Destroy(il_imagelistsmall);
    gdi::ImageList_Destroy(il_imagelistmedium);
    gdi::ImageList_Destroy(il_imagelistlarge);
    gdi::ImageList_Destroy(il_imagelistxlarge);
}

std::int16_t n_cst_imagelist::of_addimage(const QString& as_image) {
    // The kind follows the name's last three characters exactly, case included.
    const QString suffix = as_image.right(3);
    // "ICO" or "x.Ico" does not match, so those names are loaded as bitmaps.
    const int kind = suffix == QLatin1String("ico")   ? gdi::IMAGE_ICON
                     : suffix == QLatin1String("cur") ? gdi::IMAGE_CURSOR
                                                      : gdi::IMAGE_BITMAP;
    const std::array<std::int32_t, 4> sizes{small, medium, large, xlarge};
    const std::array<std::uint32_t, 4> lists{il_imagelistsmall, il_imagelistmedium, il_imagelistlarge,
                                             il_imagelistxlarge};
    std::array<gdi::Handle, 4> loaded{};
    bool complete = true;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Each size is loaded from the file on its own, so every list gets an image made at that
        // list's size.
        loaded[i] = gdi::LoadImage(as_image, kind, sizes[i], sizes[i], gdi::LR_LOADFROMFILE);
        complete = complete && loaded[i] != 0;
    }
    // All or nothing keeps the index of an image the same in every list.
    for (std::uint32_t list : lists)
        complete = complete && list != 0;
    // Stays -1 when any load failed or any list handle is 0.
    std::int16_t result = -1;
    if (complete) {
        for (std::size_t i = 0; i < lists.size(); ++i)
            gdi::ImageList_Add(lists[i], loaded[i], 0);
        result = 1;
    }
    // Every loaded handle is deleted whether or not the add step ran.
    for (gdi::Handle h : loaded)
        if (h != 0)
            gdi::DeleteObject(h);
    return result;
}

std::uint32_t n_cst_imagelist::of_getimagelist(std::int32_t al_size) const {
    switch (al_size) {
    case small:
        return il_imagelistsmall;
    case medium:
        return il_imagelistmedium;
    case large:
        return il_imagelistlarge;
    case xlarge:
        return il_imagelistxlarge;
    default:
        // Any size but 16, 24, 32 or 48, for example 20, lands here.
        return 1;
    }
}
