#include "access/permissions.h"

#include "app/globals.h"

#include <cstdint>

bool gfcheckgn(long plgnbh, long plzgbh) {
    std::int64_t vitemp = 0;
    // The statement's outcome is deliberately not tested: on failure the count
    // keeps 0 and the answer is a refusal.
    (void)sqlca.SelectInto(QStringLiteral("SELECT Count(1) FROM Purview WHERE OperId = ? AND FuncId = ?"),
                           {static_cast<std::int64_t>(plzgbh), static_cast<std::int64_t>(plgnbh)}, vitemp);
    return vitemp >= 1;
}

void hide_menu(SystemMenu& menu) {
    if (!gsopname.isNull() && gsopname != QStringLiteral("Admin"))
        menu.setOperatorEnabled(false);
    menu.setDictEnabled(gfcheckgn(kFuncDict, glopid));
    menu.setBackupEnabled(gfcheckgn(kFuncBackup, glopid));
    menu.setRestoreEnabled(gfcheckgn(kFuncRestore, glopid));
}
