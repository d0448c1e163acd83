#include "platform/modfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The injected fault: the path it applies to, and the handles opened there.
constexpr int FAULTY_HANDLES = 8;
char faultPath[4096];
int faultKind = MODFILE_FAULT_NONE;
int faultyHandles[FAULTY_HANDLES] = {-1, -1, -1, -1, -1, -1, -1, -1};

int faultOf(int handle)
{
    for (int h : faultyHandles)
        if (h == handle && handle >= 0)
            return faultKind;
    return MODFILE_FAULT_NONE;
}

void forgetHandle(int handle)
{
    for (int &h : faultyHandles)
        if (h == handle)
            h = -1;
}

int opened(const char *path, int flags)
{
    int fd;
    do
        fd = open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return MODFILE_NONE;
    forgetHandle(fd); // a number reused after a close outside this layer
    if (faultKind != MODFILE_FAULT_NONE && std::strcmp(path, faultPath) == 0)
        for (int &h : faultyHandles)
            if (h < 0) {
                h = fd;
                break;
            }
    return fd;
}

} // namespace

void modFileInjectFault(const char *path, int fault)
{
    std::strncpy(faultPath, path, sizeof faultPath - 1);
    faultPath[sizeof faultPath - 1] = 0;
    faultKind = path[0] == 0 ? MODFILE_FAULT_NONE : fault;
    for (int &h : faultyHandles)
        h = -1;
}

int modFileOpenRead(const char *path)
{
    int fd = opened(path, O_RDONLY);
    struct stat st;
    if (fd != MODFILE_NONE && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
        modFileClose(fd);
        return MODFILE_NONE;
    }
    return fd;
}

int modFileCreate(const char *path)
{
    return opened(path, O_RDWR | O_CREAT | O_TRUNC);
}

int modFileOpenAppend(const char *path)
{
    return opened(path, O_WRONLY | O_CREAT | O_APPEND);
}

long modFileRead(int handle, void *buffer, long count)
{
    if (faultOf(handle) == MODFILE_FAULT_READ)
        return -1;
    ssize_t n;
    do
        n = read(handle, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

long modFileWrite(int handle, const void *buffer, long count)
{
    if (faultOf(handle) == MODFILE_FAULT_WRITE)
        return -1;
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
    forgetHandle(handle);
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

int modFileSame(const char *a, const char *b)
{
    struct stat sa;
    struct stat sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int modFileDelete(const char *path)
{
    return unlink(path) == 0;
}
