#pragma once

#include <QString>

namespace os {

/// Stand-in for deleting a registry key or value. Nothing on this system
/// corresponds to the registry, so there is nothing to delete: reports 1.
int RegistryDelete(const QString& key, const QString& valueName);

} // namespace os
