#pragma once

namespace ui {

/// Shows the busy pointer while it lives (the runtime's SetPointer(HourGlass!)
/// ... SetPointer(Arrow!)); guards nest.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace ui
