// INI profile: any file content with any section, key and value reads and
// writes without crashing. A write that succeeds reads back as written, and
// leaves another key's value as it was.
//
// Input: three bytes give the lengths of the section, the key and a second key,
// then one byte the length of the value; those texts (UTF-8) follow, and the
// rest is the file's content.
#include "platform/os/fileio.h"
#include "platform/os/profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

/// Reads `n` bytes of the input as UTF-8 text.
QString take(const std::uint8_t*& data, std::size_t& size, std::size_t n) {
    n = n < size ? n : size;
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(n));
    data += n;
    size -= n;
    return s;
}

/// A folder in memory when there is one: every write is flushed to disk.
const QString& profileFile() {
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        return std::make_unique<QTemporaryDir>((QDir(shm).exists() ? shm : QDir::tempPath()) +
                                               QStringLiteral("/korvane-profile-fuzz-XXXXXX"));
    }();
    static const QString file = dir->filePath(QStringLiteral("fuzz.ini"));
    return file;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::size_t sectionLength = data[0] % 16;
    const std::size_t keyLength = data[1] % 16;
    const std::size_t otherLength = data[2] % 16;
    const std::size_t valueLength = data[3] % 32;
    data += 4;
    size -= 4;
    const QString section = take(data, size, sectionLength);
    const QString key = take(data, size, keyLength);
    const QString other = take(data, size, otherLength);
    const QString value = take(data, size, valueLength);
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString& file = profileFile();
    if (!os::writeWholeFile(file, content))
        std::abort();
    const QString missing = QStringLiteral("\x01missing");
    (void)os::ProfileInt(file, section, key, 0);
    const QString otherBefore = os::ProfileString(file, section, other, missing);

    if (os::SetProfileString(file, section, key, value) != 1)
        return 0;
    if (os::ProfileString(file, section, key, missing) != value)
        std::abort();
    if (!sameName(key, other) && os::ProfileString(file, section, other, missing) != otherBefore)
        std::abort();
    // Writing the value that is already there changes no byte.
    const os::ReadResult once = os::readWholeFile(file);
    if (os::SetProfileString(file, section, key, value) != 1)
        std::abort();
    const os::ReadResult twice = os::readWholeFile(file);
    if (!once || !twice || once.data != twice.data)
        std::abort();
    return 0;
}
