#pragma once

#include "kit/base/n_cst_theme.h"
#include "kit/painters/paintercore.h"
#include "kit/painters/toolbaritem.h"

#include <QList>

/// The painter of the toolbar strip: the shared drawing core with the strip's
/// text rules, the strip's five backgrounds (xp, vistaembossed, vistaoriginal,
/// vistaglass, custom) and the painting of its items. A member of its control;
/// it keeps no GDI object between calls.
class n_cst_toolbarstrip_gradient : public PainterCore {
public:
    n_cst_toolbarstrip_gradient();

    using PainterCore::of_verticalgradient;
    /// Draws nothing and changes nothing.
    void of_verticalgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                             bool ab_displayborder, std::int32_t al_bordercolor, std::int16_t ai_style);

    /// Style `vistaembossed`: two bands from the lightened first colour to the second.
    void of_vista1gradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                           bool ab_displayborder, std::int32_t al_bordercolor, bool al_horizontal);
    /// Style `vistaoriginal`: both colours lightened, the lower part flat and darker.
    void of_vista2gradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                           bool ab_displayborder, std::int32_t al_bordercolor, bool al_horizontal);
    /// Style `vistaglass`: white to the second colour, a rounded plate, back to white.
    void of_vista3gradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                           bool ab_displayborder, std::int32_t al_bordercolor, bool ab_horizontal);
    /// Style `custom`: as vistaglass with the first colour kept, always top to bottom.
    void of_customgradient(std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                           bool ab_displayborder, std::int32_t al_bordercolor, bool ab_horizontal);

    /// Where an item's label goes: the arguments of its text routine.
    struct LabelBox {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool vertical = false;
        friend bool operator==(const LabelBox&, const LabelBox&) = default;
    };
    /// The label of a button (by orientation) or of an embedded control.
    static LabelBox labelbox(const toolbaritem& item, std::int32_t al_currentorientation);

    /// Paints every item: separators as etched lines, buttons as box, label and
    /// image, embedded controls as their label. Items with fewer outline points
    /// than their kind needs are skipped. Answers 1.
    std::int16_t of_drawbuttons(QWidget* ado_palette, QList<toolbaritem> ast_buttons, const QString& fontname,
                                std::int16_t fontsize, std::int32_t fontcolor, std::int32_t al_imagelist,
                                std::int32_t al_currentorientation);

    n_cst_theme n_theme;

private:
    enum class Style { Embossed, Original, Glass, Custom };
    void vistaBackground(Style style, std::int32_t al_color1, std::int32_t al_color2, QWidget* ado_palette,
                         bool ab_displayborder, std::int32_t al_bordercolor, bool horizontal);
    /// Fills a rounded region with a solid colour; a region whose bottom lies
    /// above its top (or right left of its left) is not filled.
    void fillRoundRegion(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                         std::int32_t rounding, std::int32_t color);
    void drawBox(const toolbaritem& item);
};
