#pragma once

#include <QString>

#include <cstdint>

/// The visual-style service of the control kit: the class of the running system,
/// whether visual styles are in force, the current style file, theme colours and
/// colour arithmetic on 0x00BBGGRR colours. A value object: each holder has its
/// own instance, which classifies the system when it comes into being. Nothing
/// is reported; a missing theme answers 0.
class n_cst_theme {
public:
    static constexpr std::int16_t windowsxp = 0;
    static constexpr std::int16_t windows2000 = 1;
    static constexpr std::int16_t windowsnt = 2;
    static constexpr std::int16_t windows95 = 3;
    static constexpr std::int16_t windows98 = 4;
    static constexpr std::int16_t windowsme = 5;
    static constexpr std::int16_t windows31 = 6;
    static constexpr std::int16_t windowselse = 7;
    static constexpr std::int16_t windowsvista = 8;

    n_cst_theme();

    void of_setwindowsversion();
    std::int16_t of_getwindowsversion() const { return ii_windowsversion; }
    bool of_iswindowsxp() const { return ii_windowsversion == windowsxp; }
    bool of_iswindowsvista() const { return ii_windowsversion == windowsvista; }
    /// Only the XP class asks the theme library; both of its questions are asked.
    bool of_isappthemed() const;
    void of_setcurrenttheme();
    QString of_getcurrenttheme() const { return is_currentthemename; }
    void of_setwindowtheme(std::uint32_t aul_handle, const QString& as_subappname,
                           const QString& as_subidlist);
    /// A theme-data handle for the class list, 0 when there is none; the caller closes it.
    std::uint32_t of_opentheme(const QString& as_classlist) const;

    /// One colour of the active style; 0 when no theme data can be opened.
    std::int32_t of_getcolor(std::int16_t ai_partid, std::int16_t ai_stateid, std::int16_t ai_propid) const;
    /// Each channel moved toward 255 by al_scale / 255 (MulDiv rounding).
    std::int32_t of_lightencolor(std::int32_t al_scale, std::int32_t al_color) const;
    /// Each channel moved toward 255 by the fraction ad_factor (truncated).
    std::int32_t of_lightencolor(double ad_factor, std::int32_t al_color) const;
    std::int32_t of_darkencolor(std::int32_t al_scale, std::int32_t al_color) const;
    /// 7/10 of the first colour and 3/10 of the second, each term rounded on its own.
    std::int32_t of_midcolor(std::int32_t al_color1, std::int32_t al_color2) const;
    std::int32_t of_darkencolorxp(std::int32_t al_color) const;

private:
    std::int16_t ii_windowsversion = 0;
    QString is_currentthemename;
};
