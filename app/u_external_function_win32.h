#pragma once

#include "app/u_external_function.h"

#include <QPointer>

#include <memory>

class QWidget;
namespace os {
class SingleInstance;
}

/// The operating-system service object of this system, created once at start-up.
///
/// The start-up's services work: the current directory, the single-instance test
/// (a lock file and a local socket in the start-up directory stand in for the
/// named mutex) and raising the running instance's window (asked through that
/// socket; no other program's windows are searched). The other functions keep the
/// interface: those backed by the operating system answer a portable equivalent,
/// those that belonged to outside libraries, or need device handles that do not
/// exist here, answer a neutral failure. No library is loaded.
///
/// A window handle is the drawing layer's handle of one of this program's
/// widgets (gdi::windowHandle); no other program's windows are reached. Where
/// the interface carries a handle in 16 bits, a handle is cut to them.
class u_external_function_win32 : public u_external_function {
public:
    u_external_function_win32();
    ~u_external_function_win32() override;

    // Start-up services.
    /// Writes the current directory into `as_dir` and answers its length in bytes;
    /// when it needs `aul_size` bytes or more (the terminating zero included), or
    /// cannot be read, `as_dir` keeps its value and the answer is the size needed, or 0.
    std::uint32_t uf_getcurrentdirectory(std::uint32_t aul_size, QString& as_dir) override;
    /// Takes the single-instance lock named `as_modname` in the start-up directory
    /// (`gscurdir`, else the current directory). 2 when another instance holds it,
    /// otherwise 0 (a lock that cannot be made lets the start go on).
    std::int32_t uf_getmodulehandle(const QString& as_modname) override;
    /// `pihandle` read as a 16-bit signed value.
    std::int16_t uf_getmoduleusage(std::uint16_t pihandle) override;
    /// Asks the running instance to bring its own window (main window first, else
    /// login window) to the front. 1 when it raised one, -1 when it had none shown
    /// or could not be reached.
    std::int16_t uf_activaterunning();
    /// The single-instance guard held since uf_getmodulehandle (null before).
    os::SingleInstance* mutexhandle() const { return m_mutex.get(); }
    /// Releases the single-instance guard.
    long ue_close();

    // Portable equivalents of the operating system's services.
    std::int16_t uf_playsound(const QString& as_filename, std::int16_t ai_options) override;
    std::uint32_t uf_getsyscolor(std::int16_t ai_index) override;
    std::int16_t uf_getscreenwidth() override;
    std::int16_t uf_getscreenheight() override;
    std::uint32_t uf_getfreememory() override;
    std::uint16_t uf_getdrivetype(std::int16_t ai_drive) override;
    std::uint16_t uf_getwindowsdirectory(QString& as_dir, std::uint16_t aui_size) override;
    std::uint16_t uf_getsystemdirectory(QString& as_dir, std::uint16_t aui_size) override;
    std::int16_t uf_get_logon_name(QString& as_name) override;
    std::uint32_t uf_get_logon_time() override;

    // The program's own windows, by handle.
    /// Draws the user's attention to the window of `aui_handle` (the desktop's
    /// alert) when `ab_flash`; answers whether that window was the active one.
    bool uf_flash_window(std::int32_t aui_handle, bool ab_flash) override;
    /// Stops timer `aui_id` of the window; false when it has none of that id.
    bool uf_killtimer(std::int32_t aui_handle, std::uint16_t aui_id) override;
    /// Starts (or restarts) timer `aui_id` of the window: every `aui_time`
    /// milliseconds the window receives a gdi::TimerMessage. Nonzero on
    /// success (the id, 1 for id 0), 0 for a handle that names no window.
    std::uint16_t uf_settimer(std::int32_t aui_handle, std::uint16_t aui_id, std::uint16_t aui_time) override;
    /// The window in relationship `aui_relationship` to the window (0 topmost
    /// sibling, 1 lowest sibling, 2 next below, 3 next above, 4 owner, 5 topmost
    /// child, 6 a shown and enabled window it owns, else itself); 0 when there
    /// is none. The siblings of a top-level window are the window manager's
    /// affair: none is answered.
    std::uint16_t uf_getwindow(std::int32_t aui_handle, std::uint16_t aui_relationship) override;
    /// The window's text (a window's title, a control's caption or entry), at
    /// most `ai_max` - 1 characters, into `as_text`; answers its length. A
    /// handle that names no window, or `ai_max` below 1, answers 0 (the text
    /// is then empty, or left alone for `ai_max` below 1).
    std::int16_t uf_getwindowtext(std::int32_t aui_handle, QString& as_text, std::int16_t ai_max) override;
    /// Whether the window and every window it lies in are shown.
    bool uf_iswindowvisible(std::int32_t aui_handle) override;
    /// A capability of the screen that the window `pidc` lies on (0: the main
    /// screen), for the device-capability indexes of a display: sizes in
    /// millimetres and pixels, colour depth, logical pixels per inch, refresh
    /// rate. 0 for an index without a meaning here or a handle that names no
    /// window.
    std::int16_t uf_getdevicecaps(std::int16_t pidc, std::int16_t piindex) override;
    /// Delivers the events that wait for the program (one pass, no waiting:
    /// an event cannot be left waiting once it is seen, so the remove flag
    /// `pimsgmove` changes nothing) and answers 1 when one of them was a
    /// window message for window `piwind` (0: any) numbered from `pimsgmin`
    /// to `pimsgmax` (both 0: any), with the first such in `pstmsg`;
    /// otherwise 0, and `pstmsg` is left alone. Window messages here are
    /// paint, close, keys, mouse buttons, moves and wheel, and the timers of
    /// uf_settimer.
    std::int16_t uf_peekmessage(gst_msg& pstmsg, std::int16_t piwind, std::int16_t pimsgmin,
                                std::int16_t pimsgmax, std::int16_t pimsgmove) override;

    std::int16_t uf_makedir(QString& pspath) override;
    std::int16_t uf_executecommand(QString& psuser, QString& pspass, QString& psserver,
                                   QString& pscommand) override;
    std::int16_t uf_renamefile(QString& pson, QString& psnn) override;
    std::int16_t uf_getsystemmetrics(std::int16_t piindex) override;
    std::int16_t uf_getdc(std::int16_t piwind) override;
    std::int16_t uf_getfiledate(const QString& psfile, QString& psdate) override;
    std::int16_t uf_zip(const QString& pszipfile, const QString& psarchive, QString& rpserrormess) override;
    std::int16_t uf_unzip(const QString& pszipfile, const QString& pspath, QString& rpserrormess) override;

    // Functions of this object only.
    os_filedatetime uf_getlastwritetime(const QString& psfile);
    using u_external_function::uf_releasedc;
    std::int16_t uf_releasedc(std::int32_t piwind, std::int32_t pidc);
    std::int16_t uf_getsysfontnun();
    QString uf_getsysfont(std::int16_t pnumber);
    QString uf_getadapteraddress();
    QString uf_getexclusivefilename();
    bool uf_removefile(const QString& psfilename);
    std::int16_t uf_getprinternum();
    QString uf_getprintername(std::int16_t pinumber);
    bool uf_setdefaultprinter(const QString& psprinter);
    bool uf_runprogram(const QString& psprg);
    QString uf_getendpos(std::int16_t piscale, bool pbflag);
    bool uf_dispprintdlg();
    std::int16_t uf_getctrldc(std::int16_t pihwnd);
    QString uf_getdir();
    bool uf_isdirexist(const QString& pspath);
    bool uf_createdir(QString& pspath);
    std::int16_t uf_gethtmlhelp(QWidget* pwin, const QString& pshelpfile);
    bool uf_copyfile(const QString& pssfile, const QString& psdfile);
    std::uint32_t uf_getfreeespace(const QString& pspath);
    bool uf_clearpath(const QString& pspath);
    QString uf_getfileinfo(const QString& psfile);
    std::int32_t uf_loadlibrary(const QString& psmodname);
    bool uf_printerinstalled();
    bool uf_runprogramex(const QString& operation, const QString& prog, const QString& parm,
                         const QString& dir, std::int16_t showcmd);

    /// The text that an archive code gives (0 success; 10, 20, 30 known failures).
    static std::int16_t archiveAnswer(int code, QString& rpserrormess, const QString& otherFailure);

private:
    std::unique_ptr<os::SingleInstance> m_mutex;
};
