#pragma once

#include "kit/painters/buttons.h"
#include "kit/painters/listbarbackground.h"

#include <QList>

/// The painter of the button list bar and its scroll arrows: the drawing core
/// with pixel text rules, the list-bar background and the bar's items. A member
/// of its control (or a local of a layout pass); it keeps no GDI object between
/// calls.
class n_cst_buttonlistbar_gradient : public ListBarBackground {
public:
    static constexpr std::int32_t itemFontSize = 11;
    static constexpr std::int32_t disabledText = 0x00646464;
    static constexpr std::int32_t disabledBlend = 0x00808080;

    n_cst_buttonlistbar_gradient();

    /// Where one item's label and picture go.
    struct ItemPlaces {
        std::int32_t align = 0;
        std::int32_t textLeft = 0;
        std::int32_t textTop = 0;
        std::int32_t textRight = 0;
        std::int32_t textBottom = 0;
        std::int32_t pictureX = 0;
        std::int32_t pictureY = 0;
        friend bool operator==(const ItemPlaces&, const ItemPlaces&) = default;
    };
    /// The places for an item of four points: button layout for style 1 (picture
    /// centred at the top, label centred below it between the item's left and
    /// right edges), list layout for any other style (picture at the left, label
    /// to its right, both centred vertically).
    static ItemPlaces itemplaces(const buttons& item, std::int32_t il_imagesize, std::int16_t al_style);

    /// Paints every item that is not wholly above or below the bar, in order: a
    /// rounded gradient plate with its outline behind a selected or hovered item,
    /// the label (black, grey when disabled, bold for the selected item when
    /// asked), and the picture (blended with grey when disabled). Items with
    /// fewer than four points are passed over. Answers 1.
    std::int16_t of_drawbuttons(QWidget* ado_palette, QList<buttons> ast_buttons, std::int32_t al_bordercolor,
                                std::int32_t al_imagelist, bool ab_boldselected, std::int32_t il_imagesize,
                                std::int32_t al_height, std::int16_t al_style);

private:
    void drawPlate(const buttons& item, std::int32_t al_bordercolor);
};
