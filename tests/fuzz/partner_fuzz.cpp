// fuzz-links: partner
// The partner's request parsing and the handshake, on a small tree that is
// laid anew for every input. The input is a list of chunks, each a kind
// byte, a length byte and that many bytes: kind 0 serves the bytes as one
// request (type, then data), kind 1 feeds them to the line engine, kind 2
// lets the given number of milliseconds pass. Nothing may crash, no answer
// may exceed its buffer, and nothing outside the root may change.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "partner/appledouble.h"
#include "partner/options.h"
#include "partner/requests.h"
#include "partner/wire.h"

namespace {

std::string base, root, outside;

void writeFile(const std::string& path, const void* bytes, size_t n) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  if (write(fd, bytes, n) != static_cast<ssize_t>(n)) abort();
  close(fd);
}

int removeOne(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }

void layTree() {
  nftw(root.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
  mkdir(root.c_str(), 0755);
  mkdir((root + "/Disk").c_str(), 0755);
  mkdir((root + "/Disk/Letters").c_str(), 0755);
  mkdir((root + "/Other").c_str(), 0755);
  writeFile(root + "/Disk/Letters/Dear John", "Dear John,\r", 11);
  static uint8_t block[600];
  memset(block, 'b', sizeof block);
  writeFile(root + "/Disk/Block", block, sizeof block);
  uint8_t sidecar[APPLEDOUBLE_HEADER + 40] = {};
  uint8_t finder[FINDER_INFO_SIZE] = {'A', 'P', 'P', 'L', 'W', 'I', 'L', 'D'};
  buildAppleDouble(finder, 40, sidecar);
  writeFile(root + "/Disk/._Block", sidecar, sizeof sidecar);
  symlink(outside.c_str(), (root + "/Disk/out").c_str());
}

int entriesIn(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) n++;
  closedir(d);
  return n;
}

void setUp() {
  char pattern[] = "/tmp/partner-fuzz-XXXXXX";
  base = mkdtemp(pattern);
  root = base + "/root";
  outside = base + "/outside";
  mkdir(outside.c_str(), 0755);
  writeFile(outside + "/secret", "secret", 6);
  partnerOptions.root = root.c_str();
  atexit([] { nftw(base.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (base.empty()) setUp();
  layTree();
  if (!startPartner(root.c_str())) abort();
  wireReset();
  int64_t now = 1000000;
  static Answer answer;
  size_t at = 0;
  while (at + 2 <= size) {
    const int kind = data[at] % 3;
    const size_t n = data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2;
    const uint8_t* chunk = data + at + 2;
    at += 2 + n;
    if (kind == 0 && n > 0) {
      serveRequest(chunk[0], chunk + 1, static_cast<int>(n - 1), &answer);
      if (answer.length < 0 || answer.length > ANSWER_CAPACITY) abort();
    } else if (kind == 1) {
      wireInput(chunk, static_cast<int>(n), now);
    } else {
      now += 1000 * static_cast<int64_t>(n ? chunk[0] : 1) * 10;
      wireTick(now);
    }
    if (wireOutput.size() > 1u << 20) abort();  // the engine runs away
    wireOutput.clear();
  }
  stopPartner();
  // Outside the root: the folder, its one file, and the root's parent.
  if (entriesIn(outside) != 3 || entriesIn(base) != 4) abort();
  return 0;
}
