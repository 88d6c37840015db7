/*
 * Answers the operating-system service interface with Qt and POSIX equivalents, and with fixed
 * neutral values where no equivalent is used. A single-instance guard made by uf_getmodulehandle
 * is kept in m_mutex until ue_close or destruction, and uf_activaterunning works through it.
 * Window functions turn integer handles into this program's widgets with gdi::windowWidget and
 * answer widgets as 16-bit handles. uf_peekmessage installs a MessageWatch filter on the
 * application and runs one event pass, which records the first event that translates to a window
 * message. File times are converted between Qt milliseconds and 100-nanosecond ticks counted from
 * 1601.
 */
#include "app/u_external_function_win32.h"

#include "app/globals.h"
#include "platform/gdi/window.h"
#include "platform/os/fileio.h"
#include "platform/os/launcher.h"
#include "platform/os/single_instance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QStorageInfo>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

namespace {

/// Milliseconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr qint64 kFileTimeEpochOffsetMs = 11644473600000LL;

// Packs red into the low byte, green into the next and blue into the third, so (255, 128, 0) gives
// 0x0080FF.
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
// uf_getsyscolor searches this table linearly by index, and an index that is not listed answers 0.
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

// Answers 0 when there is no primary screen; a size above 32767 does not fit the 16-bit answer.
std::int16_t screenSize(bool width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    return static_cast<std::int16_t>(width ? screen->geometry().width() : screen->geometry().height());
}

/// The widget of a window handle given in the interface's width.
QWidget* windowOf(std::int64_t handle) {
    // A handle that names no widget is passed on to gdi::windowWidget unchanged; its callers treat
    // a null result as "no window".
    return gdi::windowWidget(static_cast<gdi::Handle>(handle));
}

/// A window's handle in the 16 bits the interface gives it.
std::uint16_t shortHandle(QWidget* w) {
    // A null widget answers 0; otherwise only the low 16 bits of the drawing layer's handle are
    // kept.
    return static_cast<std::uint16_t>(w ? gdi::windowHandle(w) : 0);
}

/// The child windows of `parent` in stacking order, topmost first (Qt keeps
/// them lowest first). Windows it owns (dialogs) are not among them.
QList<QWidget*> childWindows(const QWidget* parent) {
    // Top-level children are skipped, and prepending reverses Qt's child order.
    QList<QWidget*> out;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow())
            out.prepend(w);
    }
    return out;
}

/// The text Windows keeps for a window: a window's title, a control's caption
/// or entry.
QString windowText(const QWidget* w) {
    // Each control type is tried in turn, and any other widget falls back to its window title.
    if (w->isWindow())
        return w->windowTitle();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    return w->windowTitle();
}

/// The screen's answer for each device-capability index of a display.
struct DeviceCap {
    int index;
    int (*of)(const QScreen&);
};
// Each entry computes its value from the screen on demand. Index 24 answers -1 above 8 bits of
// depth, else 2^depth, so depth 8 gives 256. Indexes 117 and 118 scale the logical size by the
// device pixel ratio, so a width of 1920 at ratio 1.5 gives 2880.
constexpr DeviceCap kDeviceCaps[] = {
    {2, [](const QScreen&) { return 1; }},                                      // technology: raster display
    {4, [](const QScreen& s) { return qRound(s.physicalSize().width()); }},     // width in mm
    {6, [](const QScreen& s) { return qRound(s.physicalSize().height()); }},    // height in mm
    {8, [](const QScreen& s) { return s.geometry().width(); }},                 // width in pixels
    {10, [](const QScreen& s) { return s.geometry().height(); }},               // height in pixels
    {12, [](const QScreen& s) { return s.depth(); }},                           // bits per pixel
    {14, [](const QScreen&) { return 1; }},                                     // colour planes
    {24, [](const QScreen& s) { return s.depth() > 8 ? -1 : 1 << s.depth(); }}, // colours
    {88, [](const QScreen& s) { return qRound(s.logicalDotsPerInchX()); }},     // logical pixels per inch
    {90, [](const QScreen& s) { return qRound(s.logicalDotsPerInchY()); }},
    {116, [](const QScreen& s) { return qRound(s.refreshRate()); }}, // refresh rate
    {117, [](const QScreen& s) { return qRound(s.geometry().height() * s.devicePixelRatio()); }},
    {118, [](const QScreen& s) { return qRound(s.geometry().width() * s.devicePixelRatio()); }},
};

/// Two 16-bit values in one long, the second in the high half.
std::int32_t makeLong(int low, int high) {
    // Each half keeps only its low 16 bits, so (10, 20) gives 0x0014000A, and -1 as the low value
    // gives 0xFFFF.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) & 0xFFFF) << 16 |
                                     (static_cast<std::uint32_t>(low) & 0xFFFF));
}

constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;

/// The window message an event stands for, 0 for an event that is none.
std::uint32_t windowMessage(const QEvent& e) {
    // Mouse buttons: down, up and double click of the left, right and middle
    // buttons are three messages apart.
    auto button = [](const QEvent& ev, std::uint32_t offset) -> std::uint32_t {
        // The cast holds only because this lambda is reached just for the three mouse-button event
        // types. Other buttons, such as extra side buttons, answer 0 and so are not messages.
        switch (static_cast<const QMouseEvent&>(ev).button()) {
        case Qt::LeftButton:
            return WM_LBUTTONDOWN + offset;
        case Qt::RightButton:
            // With offset 0, 1 and 2, the left button gives 0x201 to 0x203, the right 0x204 to
            // 0x206 and the middle 0x207 to 0x209.
            return WM_LBUTTONDOWN + 3 + offset;
        case Qt::MiddleButton:
            return WM_LBUTTONDOWN + 6 + offset;
        default:
            return 0;
        }
    };
    switch (e.type()) {
    case QEvent::Paint:
        return WM_PAINT;
    case QEvent::Close:
        return WM_CLOSE;
    case QEvent::KeyPress:
        return WM_KEYDOWN;
    case QEvent::KeyRelease:
        return WM_KEYUP;
    case QEvent::MouseMove:
        return gdi::WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return button(e, 0);
    case QEvent::MouseButtonRelease:
        return button(e, 1);
    case QEvent::MouseButtonDblClick:
        return button(e, 2);
    case QEvent::Wheel:
        return WM_MOUSEWHEEL;
    default:
        // Timer messages are a custom event type that has no fixed enum value, so they are matched
        // here rather than as a case label.
        return e.type() == gdi::TimerMessage::eventType() ? gdi::WM_TIMER : 0;
    }
}

/// The message record of an event delivered to `receiver`.
gst_msg messageRecord(QWidget* receiver, const QEvent& e, std::uint32_t message, std::uint32_t now) {
    gst_msg msg;
    // The handle goes through its 16-bit form into a signed field, so handle 0xFFFF is stored as
    // -1.
    msg.hwind = static_cast<std::int16_t>(shortHandle(receiver));
    msg.message = static_cast<std::int16_t>(message);
    // This is a fallback time; input events replace it with their own timestamp below.
    msg.dtime = static_cast<std::int32_t>(now);
    const QPoint cursor = QCursor::pos();
    msg.pt = makeLong(cursor.x(), cursor.y());
    // The timer test comes first because a TimerMessage is neither a key nor a pointer event.
    if (e.type() == gdi::TimerMessage::eventType()) {
        msg.wparam = static_cast<std::int16_t>(static_cast<const gdi::TimerMessage&>(e).id());
    } else if (const auto* key = dynamic_cast<const QKeyEvent*>(&e)) {
        // Digits, letters and the blank have the same key code in both.
        const int k = key->key();
        // Other keys leave wparam as gst_msg sets it, since their Qt codes do not match.
        if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space)
            msg.wparam = static_cast<std::int16_t>(k);
        msg.lparam = 1; // one repeat
    } else if (const auto* mouse = dynamic_cast<const QSinglePointEvent*>(&e)) {
        const QPoint at = mouse->position().toPoint();
        msg.lparam = makeLong(at.x(), at.y());
    }
    if (const auto* input = dynamic_cast<const QInputEvent*>(&e))
        msg.dtime = static_cast<std::int32_t>(input->timestamp());
    return msg;
}

/// Notes the first window message that the program delivers while it lives,
/// for one window (and what lies in it) or any, within a range of numbers.
class MessageWatch : public QObject {
public:
    // Installing the filter on the application object lets it see every event sent to every object
    // while the watch lives.
    MessageWatch(QWidget* window, std::uint32_t min, std::uint32_t max, std::uint32_t now)
        : m_window(window), m_min(min), m_max(max), m_now(now) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Removing the filter here ties it to the watch's lifetime, so a watch kept on the stack never
    // leaves a filter behind.
    ~MessageWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    const std::optional<gst_msg>& first() const { return m_first; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once a message has been recorded, later events are ignored so that only the first one is
        // kept.
        if (m_first || !watched->isWidgetType())
            return false;
        const std::uint32_t message = windowMessage(*event);
        // The range applies only when at least one bound is nonzero; (0, 0) accepts every message.
        if (message == 0 || ((m_min != 0 || m_max != 0) && (message < m_min || message > m_max)))
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        // Events for descendants of the watched window count as its own.
        if (m_window && receiver != m_window && !m_window->isAncestorOf(receiver))
            return false;
        m_first = messageRecord(receiver, *event, message, m_now);
        // The filter always returns false, so watching never stops or alters the delivery of any
        // event.
        return false;
    }

private:
    QWidget* m_window;
    std::uint32_t m_min;
    std::uint32_t m_max;
    std::uint32_t m_now;
    std::optional<gst_msg> m_first;
};

} // namespace

u_external_function_win32::u_external_function_win32() = default;

u_external_function_win32::~u_external_function_win32() {
    // This releases the single-instance guard if ue_close has not already done so; a second reset
    // of an empty pointer does nothing.
    ue_close();
}

std::uint32_t u_external_function_win32::uf_getcurrentdirectory(std::uint32_t aul_size, QString& as_dir) {
    // A buffer of PATH_MAX + 1 bytes leaves room for the terminating zero. When getcwd fails, 0 is
    // answered and as_dir is left as it was.
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size()))
        return 0;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(buffer.data()));
    // With a directory "/home/a" (7 bytes), aul_size 7 answers 8 and leaves as_dir unchanged,
    // while aul_size 8 stores the path and answers 7.
    if (length + 1 > aul_size)
        return length + 1;
    as_dir = QFile::decodeName(buffer.data());
    return length;
}

std::int32_t u_external_function_win32::uf_getmodulehandle(const QString& as_modname) {
    const QString dir = gscurdir.isEmpty() ? QDir::currentPath() : gscurdir;
    // The guard is stored even when another instance holds the lock, because uf_activaterunning
    // needs it to reach that instance. Any earlier guard is released when m_mutex is replaced.
    auto guard = std::make_unique<os::SingleInstance>(dir, as_modname);
    const os::SingleInstance::Result result = guard->acquire();
    m_mutex = std::move(guard);
    return result == os::SingleInstance::Result::AlreadyRunning ? 2 : 0;
}

std::int16_t u_external_function_win32::uf_getmoduleusage(std::uint16_t pihandle) {
    // Reinterprets the bits, so 65535 answers -1.
    return static_cast<std::int16_t>(pihandle);
}

std::int16_t u_external_function_win32::uf_activaterunning() {
    // This answers -1 both before uf_getmodulehandle has been called and when this process is
    // itself the first instance, since there is then no other instance to raise.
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
    // A failed sysinfo call answers 0.
    if (::sysinfo(&info) != 0)
        return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(info.freeswap) * info.mem_unit;
    // Byte counts of 4 GiB or more are clamped to UINT32_MAX.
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
    // A name of up to 254 bytes is accepted; one of 255 bytes fails because, with its terminating
    // zero, it needs 256.
    if (name.size() + 1 > 255)
        return -1;
    as_name = QString::fromLocal8Bit(name);
    return 1;
}

std::uint32_t u_external_function_win32::uf_get_logon_time() {
    timespec ts{};
    // The value is milliseconds since boot, not since logon.
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    const unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + ts.tv_nsec / 1000000;
    // Truncating to 32 bits wraps the count to 0 about every 49.7 days (2^32 ms).
    return static_cast<std::uint32_t>(ms);
}

bool u_external_function_win32::uf_flash_window(std::int32_t aui_handle, bool ab_flash) {
    QWidget* w = windowOf(aui_handle);
    if (!w)
        return false;
    QWidget* window = w->window();
    // The active state is read before alerting, so the answer reflects the window as it was when
    // called.
    const bool wasActive = window->isActiveWindow();
    if (ab_flash)
        QApplication::alert(window);
    return wasActive;
}

bool u_external_function_win32::uf_killtimer(std::int32_t aui_handle, std::uint16_t aui_id) {
    return gdi::KillTimer(static_cast<gdi::Handle>(aui_handle), aui_id);
}

std::uint16_t u_external_function_win32::uf_settimer(std::int32_t aui_handle, std::uint16_t aui_id,
                                                     std::uint16_t aui_time) {
    return static_cast<std::uint16_t>(gdi::SetTimer(static_cast<gdi::Handle>(aui_handle), aui_id, aui_time));
}

std::uint16_t u_external_function_win32::uf_getwindow(std::int32_t aui_handle,
                                                      std::uint16_t aui_relationship) {
    // Only the values 0 through 6 have a meaning; any other relationship answers 0.
    enum : std::uint16_t { First, Last, Next, Previous, Owner, Child, EnabledPopup };
    QWidget* w = windowOf(aui_handle);
    if (!w)
        return 0;
    switch (aui_relationship) {
    case Owner:
        return w->isWindow() ? shortHandle(w->parentWidget()) : 0;
    case Child: {
        const QList<QWidget*> children = childWindows(w);
        // The list is topmost first, so this is the topmost child.
        return children.isEmpty() ? 0 : shortHandle(children.first());
    }
    case EnabledPopup:
        for (QObject* o : w->children()) {
            auto* owned = qobject_cast<QWidget*>(o);
            if (owned && owned->isWindow() && owned->isVisible() && owned->isEnabled())
                return shortHandle(owned);
        }
        // When no shown and enabled owned window exists, the window itself is answered.
        return shortHandle(w);
    case First:
    case Last:
    case Next:
    case Previous: {
        if (w->isWindow() || !w->parentWidget())
            return 0;
        // w is a non-window child of this parent, so it is in the list and the list is never empty
        // here.
        const QList<QWidget*> siblings = childWindows(w->parentWidget());
        const qsizetype at = siblings.indexOf(w);
        switch (aui_relationship) {
        case First:
            return shortHandle(siblings.first());
        case Last:
            return shortHandle(siblings.last());
        case Next:
            // Because the list runs topmost first, Next is the sibling just below and Previous the
            // one just above; at either end the answer is 0.
            return at + 1 < siblings.size() ? shortHandle(siblings[at + 1]) : 0;
        default:
            return at > 0 ? shortHandle(siblings[at - 1]) : 0;
        }
    }
    default:
        return 0;
    }
}

std::int16_t u_external_function_win32::uf_getwindowtext(std::int32_t aui_handle, QString& as_text,
                                                         std::int16_t ai_max) {
    if (ai_max < 1)
        return 0;
    const QWidget* w = windowOf(aui_handle);
    // ai_max counts room for a terminating zero, so ai_max 6 with the text "Hello world" gives
    // "Hello" and answers 5, and ai_max 1 gives an empty text.
    as_text = w ? windowText(w).left(ai_max - 1) : QString();
    return static_cast<std::int16_t>(as_text.size());
}

bool u_external_function_win32::uf_iswindowvisible(std::int32_t aui_handle) {
    const QWidget* w = windowOf(aui_handle);
    return w && w->isVisible();
}

std::int16_t u_external_function_win32::uf_getdevicecaps(std::int16_t pidc, std::int16_t piindex) {
    const QScreen* screen = nullptr;
    if (pidc == 0) {
        screen = QGuiApplication::primaryScreen();
    } else if (const QWidget* w = windowOf(static_cast<std::uint16_t>(pidc))) {
        screen = w->screen();
    }
    if (!screen)
        return 0;
    for (const DeviceCap& cap : kDeviceCaps) {
        if (cap.index == piindex)
            return static_cast<std::int16_t>(cap.of(*screen));
    }
    return 0;
}

std::int16_t u_external_function_win32::uf_peekmessage(gst_msg& pstmsg, std::int16_t piwind,
                                                       std::int16_t pimsgmin, std::int16_t pimsgmax,
                                                       std::int16_t) {
    QWidget* window = nullptr;
    if (piwind != 0) {
        // A nonzero handle that names no widget answers 0 at once, with no event pass.
        window = windowOf(static_cast<std::uint16_t>(piwind));
        if (!window)
            return 0;
    }
    // The signed bounds are widened through their 16-bit unsigned form, so -1 becomes 65535. The
    // fallback time is taken once, before the pass.
    MessageWatch watch(window, static_cast<std::uint16_t>(pimsgmin), static_cast<std::uint16_t>(pimsgmax),
                       uf_get_logon_time());
    // Events posted during this pass may be left for a later pass; the pass does not wait for new
    // events.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!watch.first())
        return 0;
    pstmsg = *watch.first();
    return 1;
}

std::int16_t u_external_function_win32::uf_makedir(QString& pspath) {
    // Maps the boolean result to 1 or -1.
    return uf_createdir(pspath) ? 1 : -1;
}

std::int16_t u_external_function_win32::uf_executecommand(QString&, QString&, QString&, QString&) {
    // Remote commands are not offered here.
    return -1;
}

std::int16_t u_external_function_win32::uf_renamefile(QString& pson, QString& psnn) {
    // QFile::rename fails when the destination already exists.
    return QFile::rename(pson, psnn) ? 1 : -1;
}

std::int16_t u_external_function_win32::uf_getsystemmetrics(std::int16_t piindex) {
    // Index 0 is the screen width and index 1 the height; every other index answers 0.
    if (piindex == 0)
        return screenSize(true);
    if (piindex == 1)
        return screenSize(false);
    return 0;
}

std::int16_t u_external_function_win32::uf_getdc(std::int16_t piwind) {
    // The window handle itself stands in for a device context; uf_releasedc answers the same value
    // back.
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
    // Fields are unpadded, so month 3 appears as "3", not "03".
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
    // Codes 10, 20 and 30 each have a fixed message, and any other nonzero code uses otherFailure;
    // only 0 answers 1.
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
    // Code -1 always takes the default branch, so this always answers -1 with the text given here.
    return archiveAnswer(-1, rpserrormess, QStringLiteral("调用unzip32.dll错误"));
}

os_filedatetime u_external_function_win32::uf_getlastwritetime(const QString& psfile) {
    os_filedatetime ft;
    const QFileInfo info(psfile);
    // For a missing file, ft is returned exactly as os_filedatetime constructs it.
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
    // This count matches the numbering used by uf_getsysfont.
    return static_cast<std::int16_t>(QFontDatabase::families().size());
}

QString u_external_function_win32::uf_getsysfont(std::int16_t pnumber) {
    const QStringList families = QFontDatabase::families();
    // Numbering starts at 1, so 1 is the first family; 0, negative numbers and numbers past the
    // count answer an empty string.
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
    // An empty path answers false without touching the file system; mkpath also creates any
    // missing parent directories.
    return !pspath.isEmpty() && QDir().mkpath(pspath);
}

std::int16_t u_external_function_win32::uf_gethtmlhelp(QWidget*, const QString& pshelpfile) {
    (void)os::Run(QStringLiteral("hh ") + gscurdir + QStringLiteral("help_") + gsxtbh +
                  QStringLiteral(".chm::") + pshelpfile);
    return 1;
}

bool u_external_function_win32::uf_copyfile(const QString& pssfile, const QString& psdfile) {
    const os::ReadResult source = os::readWholeFile(pssfile);
    // The whole source is read into memory first, and nothing is written when the read fails.
    return source && static_cast<bool>(os::writeWholeFile(psdfile, source.data));
}

std::uint32_t u_external_function_win32::uf_getfreeespace(const QString& pspath) {
    const QStorageInfo storage(pspath);
    // UINT32_MAX is the failure answer for an empty path or for storage that is invalid or not
    // ready.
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
    // A non-empty parameter string is joined to the program with a single space into one command
    // line.
    return os::Run(parm.isEmpty() ? prog : prog + QLatin1Char(' ') + parm);
}
