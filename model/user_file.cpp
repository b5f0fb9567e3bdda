#include "user_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// Reads at most max_bytes + 1 bytes, so that a file growing while it is read is still refused.
User_file::Problem read_bounded(QFile &file, qint64 max_bytes, QByteArray &out)
{
    out = file.read(max_bytes + 1);
    if (file.error() != QFile::NoError)
        return User_file::Problem::unreadable;
    return out.size() > max_bytes ? User_file::Problem::too_large : User_file::Problem::none;
}

} // namespace

#ifdef Q_OS_UNIX
// Opened without blocking (a FIFO without a writer would otherwise hold the open) and checked
// on the open descriptor, so the file cannot be swapped between the check and the read.
User_file::Problem User_file::read(const QString &path, qint64 max_bytes, QByteArray &out)
{
    out.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Problem::not_found : Problem::unreadable;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Problem::not_regular;
    }
    if (st.st_size > max_bytes) {
        ::close(fd);
        return Problem::too_large;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Problem::unreadable;
    }
    return read_bounded(file, max_bytes, out);
}
#else
User_file::Problem User_file::read(const QString &path, qint64 max_bytes, QByteArray &out)
{
    out.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return Problem::not_found;
    if (!info.isFile())
        return Problem::not_regular;
    if (info.size() > max_bytes)
        return Problem::too_large;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem::unreadable;
    return read_bounded(file, max_bytes, out);
}
#endif

User_file::Problem User_file::check_writable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return Problem::not_regular;
    if (info.exists() && !info.isFile())
        return Problem::not_regular; // also a link to one
    if (!info.absoluteDir().exists())
        return Problem::no_folder;
    return Problem::none;
}

User_file::Problem User_file::write(const QString &path, const QByteArray &bytes)
{
    if (const Problem problem = check_writable(path); problem != Problem::none)
        return problem;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Problem::cannot_write;
    return Problem::none;
}
