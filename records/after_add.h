#pragma once

/// The window that re-reads its record views after an entry window has saved.
/// The entry windows call `ue_AfterAdd` once after every committed save, before
/// they clear for the next record or close; the main window implements it.
struct AfterAddListener {
    virtual ~AfterAddListener() = default;
    virtual void ue_AfterAdd() = 0;
};
