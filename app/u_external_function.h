#pragma once

#include <QString>

#include <cstdint>

/// The message record of the message peek (window, message number, word and long
/// parameters, time, cursor position).
struct gst_msg {
    std::int16_t hwind = 0;
    std::int16_t message = 0;
    std::int16_t wparam = 0;
    std::int32_t lparam = 0;
    std::int32_t dtime = 0;
    std::int32_t pt = 0;
};

/// A file time: 100-nanosecond intervals since 1601-01-01 UTC, as two 32-bit halves.
struct os_filedatetime {
    std::uint32_t ul_lowdatetime = 0;
    std::uint32_t ul_highdatetime = 0;
};

/// The operating-system service interface. Every function answers a fixed neutral
/// result here; `u_external_function_win32` supplies the working services. Integer
/// widths follow the interface (16-bit `integer` and `uint`, 32-bit `long` and
/// `ulong`); arguments are ignored.
class u_external_function {
public:
    virtual ~u_external_function() = default;

    virtual std::int16_t uf_playsound(const QString&, std::int16_t) { return -1; }
    virtual std::uint32_t uf_getsyscolor(std::int16_t) { return 0; }
    virtual std::int16_t uf_getscreenwidth() { return -1; }
    virtual std::int16_t uf_getscreenheight() { return -1; }
    virtual QString uf_getos_mode() { return {}; }
    virtual std::uint32_t uf_getfreememory() { return 0; }
    virtual std::int16_t uf_getmoduleusage(std::uint16_t) { return 2; }
    virtual std::uint16_t uf_getdrivetype(std::int16_t) { return 0; }
    virtual std::uint16_t uf_getwindowsdirectory(QString&, std::uint16_t) { return 0; }
    virtual std::uint16_t uf_getsystemdirectory(QString&, std::uint16_t) { return 0; }
    virtual std::uint16_t uf_getfreesystemresources(std::int16_t) { return 0; }
    virtual std::int16_t uf_get_logon_name(QString&) { return -1; }
    virtual std::uint32_t uf_get_logon_time() { return 0; }
    virtual bool uf_flash_window(std::int32_t, bool) { return false; }
    virtual bool uf_killtimer(std::int32_t, std::uint16_t) { return false; }
    virtual std::uint16_t uf_settimer(std::int32_t, std::uint16_t, std::uint16_t) { return 0; }
    virtual std::int32_t uf_getmodulehandle(const QString&) { return 0; }
    virtual std::uint16_t uf_getwindow(std::int32_t, std::uint16_t) { return 0; }
    virtual std::int16_t uf_getwindowtext(std::int32_t, QString&, std::int16_t) { return 0; }
    virtual bool uf_iswindowvisible(std::int32_t) { return false; }
    virtual std::uint32_t uf_getcurrentdirectory(std::uint32_t, QString&) { return 0; }
    virtual std::int16_t uf_makedir(QString&) { return 1; }
    virtual std::int16_t uf_executecommand(QString&, QString&, QString&, QString&) { return 1; }
    virtual std::int16_t uf_renamefile(QString&, QString&) { return 1; }
    virtual std::int16_t gfdelfile(const QString&) { return 1; }
    virtual std::int16_t uf_getsystemmetrics(std::int16_t) { return 0; }
    virtual std::int16_t uf_getdc(std::int16_t) { return 0; }
    virtual std::int16_t uf_releasedc(std::int16_t, std::int16_t) { return 0; }
    virtual std::int16_t uf_getdevicecaps(std::int16_t, std::int16_t) { return 0; }
    virtual std::int16_t uf_peekmessage(gst_msg&, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {
        return 0;
    }
    virtual std::int16_t uf_getfiledate(const QString&, QString&) { return 0; }
    virtual std::int16_t uf_zip(const QString&, const QString&, QString&) { return 0; }
    virtual std::int16_t uf_unzip(const QString&, const QString&, QString&) { return 0; }
};
