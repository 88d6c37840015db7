#include "platform/os/registry.h"

namespace os {

int RegistryDelete(const QString& /*key*/, const QString& /*valueName*/) {
    return 1;
}

} // namespace os
