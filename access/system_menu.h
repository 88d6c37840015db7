#pragma once

/// The four maintenance items of the main menu's system group whose availability
/// depends on the logged-in operator. The main menu implements it; the items start
/// enabled and only `hide_menu` changes them.
class SystemMenu {
public:
    virtual ~SystemMenu() = default;
    /// "操作员(&U)": the operator and permission window.
    virtual void setOperatorEnabled(bool enabled) = 0;
    /// "通用字典(&D)": the code-table dictionary (function 6).
    virtual void setDictEnabled(bool enabled) = 0;
    /// "备份数据(&B)": the backup command (function 7).
    virtual void setBackupEnabled(bool enabled) = 0;
    /// "恢复备份(R)": the restore command (function 8).
    virtual void setRestoreEnabled(bool enabled) = 0;
};
