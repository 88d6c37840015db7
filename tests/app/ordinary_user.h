#pragma once

#include <unistd.h>

/// Runs a scope with the effective user "nobody" when the tests run as root, so
/// that file permissions apply as they do to the program's users. Outside root
/// it changes nothing: the permissions apply already.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0)
            m_dropped = ::seteuid(kNobody) == 0;
    }
    ~AsOrdinaryUser() {
        if (m_dropped)
            (void)::seteuid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    /// False when the scope still runs as root.
    bool ok() const { return ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_dropped = false;
};
