#pragma once

#include "platform/gdi/gdi.h"

class QImage;

/// Image lists: fixed-size lists of ARGB images, drawn transparent (alpha blended)
/// or blended 50 % with a colour. A list lives until ImageList_Destroy; handle 0 or
/// a destroyed list makes every call do nothing.
namespace gdi {

constexpr std::uint32_t ILC_COLOR32 = 0x20;
constexpr std::uint32_t ILD_NORMAL = 0x0;
constexpr std::uint32_t ILD_TRANSPARENT = 0x1;
constexpr std::uint32_t ILD_BLEND25 = 0x2;
constexpr std::uint32_t ILD_BLEND50 = 0x4;

constexpr int IMAGE_BITMAP = 0;
constexpr int IMAGE_ICON = 1;
constexpr int IMAGE_CURSOR = 2;
constexpr std::uint32_t LR_LOADFROMFILE = 0x10;

Handle ImageList_Create(int cx, int cy, std::uint32_t flags, int initial, int grow);
bool ImageList_Destroy(Handle himl);
/// Appends a bitmap, scaled to the list's size; the index of the new image, -1 when
/// nothing was added (bad list or bitmap). The list keeps its own copy.
int ImageList_Add(Handle himl, Handle bitmap, Handle mask);
/// Removes the image at `index`, or every image for -1; the list itself stays.
bool ImageList_Remove(Handle himl, int index);
int ImageList_GetImageCount(Handle himl);
bool ImageList_GetIconSize(Handle himl, int& cx, int& cy);
/// The image at `index` (a copy); null for a bad list or index.
QImage ImageList_GetImage(Handle himl, int index);
bool ImageList_Draw(Handle himl, int index, Handle hdc, int x, int y, std::uint32_t style);
/// dx, dy of 0 draw the whole image. With ILD_BLEND50 (or ILD_BLEND25) every
/// pixel is mixed half (a quarter) with `foreground`; the background CLR_NONE
/// paints nothing behind the image.
bool ImageList_DrawEx(Handle himl, int index, Handle hdc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF foreground, std::uint32_t style);
/// Live image lists, for leak checks.
int liveImageListCount();

/// Loads an image file as a bitmap, icon or cursor handle scaled to cx x cy (0
/// keeps the file's size). 0 when the file cannot be read as an image. The
/// handle is a bitmap object; release it with DeleteObject (or DestroyIcon /
/// DestroyCursor, which do the same).
Handle LoadImage(const QString& path, int type, int cx, int cy, std::uint32_t flags);
bool DestroyIcon(Handle icon);
bool DestroyCursor(Handle cursor);

} // namespace gdi
