// The installation's folders, found from /proc/self/exe, and the per-user
// settings file under the XDG configuration folder.
#include "platform/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dosfs.h"

namespace {

// Locates the program's shared folders and keeps one small per-user settings record. The
// installation side derives a prefix from the running executable and tests what exists below it,
// while the settings side picks a folder from the environment on each call. No state is kept
// between calls, so read, write and remove agree on the file as long as the environment stays the
// same.
constexpr const char* SETTINGS_FILE = "settings";
constexpr const char* CONFIG_LIST = "CONFIG.ZTM";

// The folder above the program's own folder ("/usr" for /usr/bin/ztmac);
// "" when the program's path cannot be read.
std::string installPrefix() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  // readlink adds no terminating NUL, so the string is built from the returned count.
  std::string path(self, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // Two cuts at the last slash: "/usr/bin/ztmac" gives "/usr/bin", then "/usr".
  std::string bin = path.substr(0, slash);
  slash = bin.rfind('/');
  if (slash == std::string::npos) return "";
  return bin.substr(0, slash);
}

int isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int isRegular(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the per-user files; "" when neither XDG_CONFIG_HOME (an
// absolute path) nor HOME is set.
std::string userFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value is passed over and HOME is tried instead.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/ztmac";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/ztmac";
  return "";
}

// Makes the folder and its parents that are missing, mode 0700.
int makeFolders(const std::string& folder) {
  // Starts at 1 to skip the leading slash and runs to size() so that the last part is made too:
  // "/a/b" makes "/a", then "/a/b".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return 0;
  }
  // EEXIST is also reported for a plain file of that name, so the result is checked here.
  return isDirectory(folder);
}

int writeWhole(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace

int installIsInstalled() {
  std::string prefix = installPrefix();
  return !prefix.empty() && isRegular(prefix + "/share/ztmac/" + CONFIG_LIST);
}

int installGetFolders(char* buf, int size) {
  if (size <= 0) return 0;
  buf[0] = '\0';
  std::string prefix = installPrefix();
  if (prefix.empty()) return 1;
  const char* folders[] = {"/lib/ztmac", "/share/ztmac"};
  std::string joined;
  for (const char* folder : folders) {
    std::string host = prefix + folder;
    char dos[PATH_MAX];
    if (!isDirectory(host) || !dosDosPath(host.c_str(), dos, sizeof dos)) continue;
    std::string next = joined.empty() ? std::string(dos) : joined + ";" + dos;
    // A folder that would not fit with its NUL is left out whole, never cut; with size 10, at most
    // 9 characters are kept.
    if (next.size() >= static_cast<size_t>(size)) continue;
    joined = next;
  }
  std::memcpy(buf, joined.c_str(), joined.size() + 1);
  return 1;
}

int installFileIsUsersOwn(const char* name) {
  char host[PATH_MAX];
  struct stat st;
  if (!dosHostPath(name, host, sizeof host) || stat(host, &st) != 0 || !S_ISREG(st.st_mode))
    return 0;
  // access also catches what the mode bits cannot show, such as a read-only file system.
  if (st.st_uid != geteuid() || (st.st_mode & S_IWUSR) == 0 || access(host, W_OK) != 0) return 0;
  // A program of an installation is shared, whoever owns it.
  std::string path(host);
  size_t slash = path.rfind('/');
  std::string bin = slash == std::string::npos ? "" : path.substr(0, slash);
  slash = bin.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : bin.substr(0, slash);
  return !isRegular(prefix + "/share/ztmac/" + CONFIG_LIST);
}

int userSettingsRead(void* data, int length) {
  std::string folder = userFolder();
  if (folder.empty() || length <= 0) return 0;
  // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then rejects.
  int fd = open((folder + "/" + SETTINGS_FILE).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st;
  char record[256];
  // The bytes go to a local record first, so a short read leaves data untouched; a length above
  // 256 is refused before reading.
  int ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == length &&
           length <= static_cast<int>(sizeof record) &&
           read(fd, record, static_cast<size_t>(length)) == length;
  close(fd);
  if (ok) std::memcpy(data, record, static_cast<size_t>(length));
  return ok;
}

int userSettingsWrite(const void* data, int length) {
  std::string folder = userFolder();
  if (folder.empty() || length < 0 || !makeFolders(folder)) return 0;
  std::string target = folder + "/" + SETTINGS_FILE;
  // The copy lies in the target's own folder because rename cannot cross file systems.
  std::string temp = folder + "/.settings-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return 0;
  // fsync comes before the rename, so that the settings name is not given to contents still
  // unwritten on disk.
  int ok =
      fchmod(fd, 0600) == 0 && writeWhole(fd, data, static_cast<size_t>(length)) && fsync(fd) == 0;
  if (close(fd) != 0) ok = 0;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

int userSettingsRemove() {
  std::string folder = userFolder();
  if (folder.empty()) return 1;
  // ENOENT counts as success, which also covers a missing folder.
  return unlink((folder + "/" + SETTINGS_FILE).c_str()) == 0 || errno == ENOENT;
}
