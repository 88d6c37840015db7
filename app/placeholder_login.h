#pragma once

class QWidget;

/// Stands in for the login window until it is built: a window titled "系统登录"
/// that says so. Closing it (its button or the close box) ends the run.
QWidget* makePlaceholderLoginWindow();
