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
/// those that belonged to outside libraries, or need window and device handles
/// that do not exist here, answer a neutral failure. No library is loaded.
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
