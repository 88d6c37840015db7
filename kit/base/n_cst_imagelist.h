#pragma once

#include <QString>

#include <cstdint>

/// Four image lists of the kit's icon sizes (16, 24, 32, 48), filled from image
/// files: each added file becomes one image in every list, loaded again at that
/// list's size, so an image has the same index in all four. A file that fails to
/// load in any size adds nothing anywhere. The lists live as long as the object.
class n_cst_imagelist {
public:
    static constexpr std::int32_t small = 16;
    static constexpr std::int32_t medium = 24;
    static constexpr std::int32_t large = 32;
    static constexpr std::int32_t xlarge = 48;

    n_cst_imagelist();
    ~n_cst_imagelist();
    n_cst_imagelist(const n_cst_imagelist&) = delete;
    n_cst_imagelist& operator=(const n_cst_imagelist&) = delete;

    /// 1 when the file was added to all four lists, -1 when nothing was added. A
    /// name ending in "ico" or "cur", in lower case, is loaded as an icon or a
    /// cursor; any other name as a bitmap, which may be any picture file.
    std::int16_t of_addimage(const QString& as_image);
    /// The list of that size; 1, which names no list, for any other size.
    std::uint32_t of_getimagelist(std::int32_t al_size) const;

private:
    std::uint32_t il_imagelistsmall = 0;
    std::uint32_t il_imagelistmedium = 0;
    std::uint32_t il_imagelistlarge = 0;
    std::uint32_t il_imagelistxlarge = 0;
};
