#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace accessctl {
class LoginBanner;
}

/// Opens the main window after a successful login: makes it, shows it and runs
/// its open step (which closes the login window). The program plugs its main
/// window in here; without one the login changes no window.
using MainWindowFactory = std::function<QWidget*()>;
void setMainWindowFactory(MainWindowFactory factory);

/// The login window, the first window of every run (title "系统登录", no close
/// box). Its open step finds the data file, brings it into its plain form (read
/// from its content; see prepareDataFile), connects `sqlca` and lists the
/// operators offered at login; its OK step checks the chosen operator's
/// password, records `glopid` and `gsopname` and opens the main window; three
/// wrong passwords, 取消 or Esc close it.
///
/// Messages go through platform/ui's message service. The window closes itself
/// (Close) where the run must end; the application's close step then wraps the
/// data file if the run connected.
class w_login : public QWidget {
    Q_OBJECT
public:
    explicit w_login(QWidget* parent = nullptr);
    ~w_login() override;

    /// The open step. False when the window closed itself (no data file).
    bool openStep();

    /// The login window while one is open (the main window's open step closes it).
    static w_login* current();

    /// The application's default status text after a login: welcome words, the
    /// operator and the date "yyyy年mm月dd日 ", padded with 40 blanks each.
    static QString welcomeText(const QString& opname, const QDate& day);

    /// The characters whose codes are the bytes of `al_1`, lowest byte first:
    /// each step takes the value's low byte as one character (code 0 to 255,
    /// a zero byte included) and goes on with the value shifted down by a
    /// byte, until what remains is below 1. 0 and negative values give the
    /// empty text; 0x4100 gives the character 0 followed by "A".
    static QString f_toc(std::int32_t al_1);

    /// Wrong passwords entered since the window opened.
    int attempts() const { return iitimes; }

    // Controls, named as the window names them (tests drive them).
    QLabel* st_4 = nullptr;
    QLineEdit* sle_pass = nullptr;
    QComboBox* ddlb_login = nullptr;
    QLabel* st_3 = nullptr;
    QLabel* st_2 = nullptr;
    QLabel* st_1 = nullptr;
    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;
    accessctl::LoginBanner* dw_1 = nullptr;

    /// The OK step (cb_ok clicked).
    void okStep();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillOperators();

    int iitimes = 0;
};

/// Makes the login window and runs its open step; nullptr when the window
/// closed itself during that step. This is what the start-up opens.
QWidget* makeLoginWindow();
