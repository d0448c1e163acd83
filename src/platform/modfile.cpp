#include "platform/modfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int modFileOpenRead(const char *path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? MODFILE_NONE : fd;
}

int modFileCreate(const char *path)
{
    int fd;
    do
        fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? MODFILE_NONE : fd;
}

int modFileOpenAppend(const char *path)
{
    int fd;
    do
        fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? MODFILE_NONE : fd;
}

long modFileRead(int handle, void *buffer, long count)
{
    ssize_t n;
    do
        n = read(handle, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

long modFileWrite(int handle, const void *buffer, long count)
{
    ssize_t n;
    do
        n = write(handle, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == ENOSPC || errno == EDQUOT ? 0 : -1;
    return static_cast<long>(n);
}

int modFileSeek(int handle, int64_t offset)
{
    return lseek(handle, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

int modFileTruncate(int handle, int64_t length)
{
    int r;
    do
        r = ftruncate(handle, static_cast<off_t>(length));
    while (r < 0 && errno == EINTR);
    return r == 0;
}

int modFileClose(int handle)
{
    if (handle == MODFILE_NONE)
        return 1;
    // A close interrupted by a signal has still released the descriptor.
    return close(handle) == 0 || errno == EINTR;
}

int64_t modFileSize(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int modFileDelete(const char *path)
{
    return unlink(path) == 0;
}
