#include "app/u_external_function_win32.h"

#include "app/globals.h"
#include "platform/os/fileio.h"
#include "platform/os/launcher.h"
#include "platform/os/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStorageInfo>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

namespace {

/// Milliseconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr qint64 kFileTimeEpochOffsetMs = 11644473600000LL;

std::uint32_t toColorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

/// The desktop palette's stand-in for each system colour index that has one.
struct SysColor {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr SysColor kSysColors[] = {
    {1, QPalette::Active, QPalette::Window},           // desktop
    {4, QPalette::Active, QPalette::Window},           // menu
    {5, QPalette::Active, QPalette::Base},             // window
    {6, QPalette::Active, QPalette::Dark},             // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlighted text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // grey text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},     // tooltip text
    {24, QPalette::Active, QPalette::ToolTipBase},     // tooltip background
};

std::int16_t screenSize(bool width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    return static_cast<std::int16_t>(width ? screen->geometry().width() : screen->geometry().height());
}

} // namespace

u_external_function_win32::u_external_function_win32() = default;

u_external_function_win32::~u_external_function_win32() {
    ue_close();
}

std::uint32_t u_external_function_win32::uf_getcurrentdirectory(std::uint32_t aul_size, QString& as_dir) {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size()))
        return 0;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(buffer.data()));
    if (length + 1 > aul_size)
        return length + 1;
    as_dir = QFile::decodeName(buffer.data());
    return length;
}

std::int32_t u_external_function_win32::uf_getmodulehandle(const QString& as_modname) {
    const QString dir = gscurdir.isEmpty() ? QDir::currentPath() : gscurdir;
    auto guard = std::make_unique<os::SingleInstance>(dir, as_modname);
    const os::SingleInstance::Result result = guard->acquire();
    m_mutex = std::move(guard);
    return result == os::SingleInstance::Result::AlreadyRunning ? 2 : 0;
}

std::int16_t u_external_function_win32::uf_getmoduleusage(std::uint16_t pihandle) {
    return static_cast<std::int16_t>(pihandle);
}

std::int16_t u_external_function_win32::uf_activaterunning() {
    if (!m_mutex || m_mutex->isFirst())
        return -1;
    return m_mutex->askRunningToRaise() ? 1 : -1;
}

long u_external_function_win32::ue_close() {
    m_mutex.reset();
    return 0;
}

std::int16_t u_external_function_win32::uf_playsound(const QString&, std::int16_t) {
    // No wave-out device is available to the program.
    return -1;
}

std::uint32_t u_external_function_win32::uf_getsyscolor(std::int16_t ai_index) {
    const QPalette palette = QGuiApplication::palette();
    for (const SysColor& c : kSysColors) {
        if (c.index == ai_index)
            return toColorRef(palette.color(c.group, c.role));
    }
    return 0;
}

std::int16_t u_external_function_win32::uf_getscreenwidth() {
    return screenSize(true);
}

std::int16_t u_external_function_win32::uf_getscreenheight() {
    return screenSize(false);
}

std::uint32_t u_external_function_win32::uf_getfreememory() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(info.freeswap) * info.mem_unit;
    return static_cast<std::uint32_t>(std::min<unsigned long long>(bytes, UINT32_MAX));
}

std::uint16_t u_external_function_win32::uf_getdrivetype(std::int16_t) {
    // No drive letters here: every root path is "not a root directory".
    return 1;
}

std::uint16_t u_external_function_win32::uf_getwindowsdirectory(QString&, std::uint16_t) {
    return 0;
}

std::uint16_t u_external_function_win32::uf_getsystemdirectory(QString&, std::uint16_t) {
    return 0;
}

std::int16_t u_external_function_win32::uf_get_logon_name(QString& as_name) {
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_name)
        return -1;
    const QByteArray name(pw->pw_name);
    if (name.size() + 1 > 255)
        return -1;
    as_name = QString::fromLocal8Bit(name);
    return 1;
}

std::uint32_t u_external_function_win32::uf_get_logon_time() {
    timespec ts{};
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    const unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + ts.tv_nsec / 1000000;
    return static_cast<std::uint32_t>(ms);
}

std::int16_t u_external_function_win32::uf_makedir(QString& pspath) {
    return uf_createdir(pspath) ? 1 : -1;
}

std::int16_t u_external_function_win32::uf_executecommand(QString&, QString&, QString&, QString&) {
    // Remote commands are not offered here.
    return -1;
}

std::int16_t u_external_function_win32::uf_renamefile(QString& pson, QString& psnn) {
    return QFile::rename(pson, psnn) ? 1 : -1;
}

std::int16_t u_external_function_win32::uf_getsystemmetrics(std::int16_t piindex) {
    if (piindex == 0)
        return screenSize(true);
    if (piindex == 1)
        return screenSize(false);
    return 0;
}

std::int16_t u_external_function_win32::uf_getdc(std::int16_t piwind) {
    return piwind;
}

std::int16_t u_external_function_win32::uf_getfiledate(const QString& psfile, QString& psdate) {
    const os_filedatetime ft = uf_getlastwritetime(psfile);
    const qint64 ticks =
        static_cast<qint64>(static_cast<quint64>(ft.ul_highdatetime) << 32 | ft.ul_lowdatetime);
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(ticks / 10000 - kFileTimeEpochOffsetMs, Qt::UTC).toLocalTime();
    if (!local.isValid())
        return -1;
    const QDate d = local.date();
    const QTime t = local.time();
    psdate = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                 .arg(d.year())
                 .arg(d.month())
                 .arg(d.day())
                 .arg(t.hour())
                 .arg(t.minute())
                 .arg(t.second())
                 .arg(t.msec());
    return 1;
}

std::int16_t u_external_function_win32::archiveAnswer(int code, QString& rpserrormess,
                                                      const QString& otherFailure) {
    switch (code) {
    case 0:
        return 1;
    case 10:
        rpserrormess = QStringLiteral("文件没有找到");
        return -1;
    case 20:
        rpserrormess = QStringLiteral("内存分配错误");
        return -1;
    case 30:
        rpserrormess = QStringLiteral("打开文件错误");
        return -1;
    default:
        rpserrormess = otherFailure;
        return -1;
    }
}

std::int16_t u_external_function_win32::uf_zip(const QString&, const QString&, QString& rpserrormess) {
    // No archiver library is part of the system: the call fails as an unbound one would.
    return archiveAnswer(-1, rpserrormess, QStringLiteral("调用zip32.dll错误"));
}

std::int16_t u_external_function_win32::uf_unzip(const QString&, const QString&, QString& rpserrormess) {
    return archiveAnswer(-1, rpserrormess, QStringLiteral("调用unzip32.dll错误"));
}

os_filedatetime u_external_function_win32::uf_getlastwritetime(const QString& psfile) {
    os_filedatetime ft;
    const QFileInfo info(psfile);
    if (!info.exists())
        return ft;
    const quint64 ticks =
        static_cast<quint64>(info.lastModified().toMSecsSinceEpoch() + kFileTimeEpochOffsetMs) * 10000ULL;
    ft.ul_lowdatetime = static_cast<std::uint32_t>(ticks);
    ft.ul_highdatetime = static_cast<std::uint32_t>(ticks >> 32);
    return ft;
}

std::int16_t u_external_function_win32::uf_releasedc(std::int32_t piwind, std::int32_t) {
    // No device context is ever handed out here, so there is none to release;
    // a release that does nothing answers the window, as a failed one would.
    return static_cast<std::int16_t>(piwind);
}

std::int16_t u_external_function_win32::uf_getsysfontnun() {
    return static_cast<std::int16_t>(QFontDatabase::families().size());
}

QString u_external_function_win32::uf_getsysfont(std::int16_t pnumber) {
    const QStringList families = QFontDatabase::families();
    return pnumber >= 1 && pnumber <= families.size() ? families.at(pnumber - 1) : QString();
}

QString u_external_function_win32::uf_getadapteraddress() {
    return {};
}

QString u_external_function_win32::uf_getexclusivefilename() {
    return {};
}

bool u_external_function_win32::uf_removefile(const QString& psfilename) {
    return os::FileDelete(psfilename);
}

std::int16_t u_external_function_win32::uf_getprinternum() {
    return 0;
}

QString u_external_function_win32::uf_getprintername(std::int16_t) {
    return {};
}

bool u_external_function_win32::uf_setdefaultprinter(const QString&) {
    return false;
}

bool u_external_function_win32::uf_runprogram(const QString& psprg) {
    return os::Run(psprg);
}

QString u_external_function_win32::uf_getendpos(std::int16_t, bool) {
    return {};
}

bool u_external_function_win32::uf_dispprintdlg() {
    return false;
}

std::int16_t u_external_function_win32::uf_getctrldc(std::int16_t) {
    return 0;
}

QString u_external_function_win32::uf_getdir() {
    return {};
}

bool u_external_function_win32::uf_isdirexist(const QString& pspath) {
    return QFileInfo(pspath).isDir();
}

bool u_external_function_win32::uf_createdir(QString& pspath) {
    return !pspath.isEmpty() && QDir().mkpath(pspath);
}

std::int16_t u_external_function_win32::uf_gethtmlhelp(QWidget*, const QString& pshelpfile) {
    (void)os::Run(QStringLiteral("hh ") + gscurdir + QStringLiteral("help_") + gsxtbh +
                  QStringLiteral(".chm::") + pshelpfile);
    return 1;
}

bool u_external_function_win32::uf_copyfile(const QString& pssfile, const QString& psdfile) {
    const os::ReadResult source = os::readWholeFile(pssfile);
    return source && static_cast<bool>(os::writeWholeFile(psdfile, source.data));
}

std::uint32_t u_external_function_win32::uf_getfreeespace(const QString& pspath) {
    const QStorageInfo storage(pspath);
    if (pspath.isEmpty() || !storage.isValid() || !storage.isReady())
        return UINT32_MAX;
    // 4 GiB and more do not fit the answer; the largest value short of the
    // failure answer stands for them.
    return static_cast<std::uint32_t>(std::min<qint64>(storage.bytesAvailable(), UINT32_MAX - 1));
}

bool u_external_function_win32::uf_clearpath(const QString&) {
    return false;
}

QString u_external_function_win32::uf_getfileinfo(const QString&) {
    return {};
}

std::int32_t u_external_function_win32::uf_loadlibrary(const QString&) {
    return 0;
}

bool u_external_function_win32::uf_printerinstalled() {
    return false;
}

bool u_external_function_win32::uf_runprogramex(const QString&, const QString& prog, const QString& parm,
                                                const QString&, std::int16_t) {
    return os::Run(parm.isEmpty() ? prog : prog + QLatin1Char(' ') + parm);
}
