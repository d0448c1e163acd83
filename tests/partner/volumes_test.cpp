/*
 * Runs the partner's path resolver, folder listings and free-space figure against a real temporary
 * tree. The fixture builds the tree and opens it as the root before each test. Its helpers then
 * put the global currentFolder where a case wants it and hand a Macintosh path to resolveMacPath,
 * which reports failure through the global partnerStatus. Two case tables check what a path names
 * and that links, hidden names and ".." lead nowhere. As both globals outlive a call, a test sets
 * the folder it needs first.
 */
#include "partner/volumes.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "partner/status.h"
#include "partner_helpers.h"

namespace {

// root/Disk holds files, folders and links; root/Other is a second volume;
// root/.Hidden and a plain file in the root are not volumes.
struct Volumes : ::testing::Test {
  TempTree outside;
  TempTree t;
  void SetUp() override {
    // The target has to exist: a refused link then proves that links are not followed, not merely
    // that this one leads nowhere.
    outside.file("secret", "outside the root");
    t.folder("Disk");
    t.folder("Disk/Folder");
    t.folder("Disk/Folder/Inner");
    t.file("Disk/Folder/Inner/deep", "deep");
    t.file("Disk/a.txt", "text");
    t.file("Disk/._a.txt", "sidecar");
    t.file("Disk/.DS_Store", "");
    // A colon is legal in a host name but separates folders in a Macintosh path, so this file is
    // seen as "Q&A/Notes".
    t.file("Disk/Q&A:Notes", "notes");
    t.file("Disk/" + std::string(40, 'L'), "long host name");
    t.folder("Other");
    t.folder(".Hidden");
    t.file("loose", "not a volume");
    symlink(outside.root.c_str(), t.path("Disk/out").c_str());
    symlink(outside.root.c_str(), t.path("Escape").c_str());
    symlink("Folder", t.path("Disk/in").c_str());
    symlink(outside.path("secret").c_str(), t.path("Disk/secret").c_str());
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a root that did
    // not open.
    ASSERT_EQ(openRoot(t.root.c_str()), 1);
  }

  // Resolves from the given current folder ("" volume level, else a host
  // path such as "Disk/Folder").
  Item resolve(const std::string& from, const std::string& mac, int* ok) {
    setCurrent(from);
    Item item;
    // Cleared first, so a nonzero status after a refused path must come from this very call.
    partnerStatus = 0;
    *ok = resolveMacPath(reinterpret_cast<const uint8_t*>(mac.data()), static_cast<int>(mac.size()),
                         &item);
    return item;
  }

  // Enters the path one component at a time through childPath, so depth and host grow together:
  // from -1 at the volume level, "Disk" gives depth 0 and "Disk/Folder" depth 1.
  void setCurrent(const std::string& host) {
    currentFolder.depth = -1;
    currentFolder.host[0] = 0;
    size_t start = 0;
    while (start < host.size()) {
      size_t end = host.find('/', start);
      if (end == std::string::npos) end = host.size();
      HostPath next;
      // A failed assertion returns only from this helper; the calling test goes on with the last
      // folder reached.
      ASSERT_EQ(childPath(&currentFolder, host.substr(start, end - start).c_str(), &next), 1);
      currentFolder = next;
      start = end + 1;
    }
  }
};

// Joins the entries in listing order, each followed by a comma, with ":" added to whatever is not
// a file. The name is built from macLength, not up to a terminator.
std::string names(const Entry* e, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    s += std::string(reinterpret_cast<const char*>(e[i].macName), e[i].macLength);
    s += e[i].kind == ITEM_FILE ? "," : ":,";
  }
  return s;
}

}  // namespace

TEST_F(Volumes, MacintoshPathRules) {
  struct Case {
    const char* from;
    std::string path;
    int kind;
    const char* parent;  // host path of the folder holding it
    const char* host;    // host name of the item
  } cases[] = {
      {"Disk/Folder", "Inner", ITEM_FOLDER, "Disk/Folder", "Inner"},    // relative
      {"Disk/Folder", ":Inner:", ITEM_FOLDER, "Disk/Folder", "Inner"},  // relative, leading ":"
      {"Disk/Folder", ":Inner:deep", ITEM_FILE, "Disk/Folder/Inner", "deep"},
      {"Disk/Folder", "Disk:a.txt", ITEM_FILE, "Disk", "a.txt"},  // absolute
      {"", "disk:A.TXT", ITEM_FILE, "Disk", "a.txt"},             // case does not matter
      {"Disk/Folder", "::", ITEM_VOLUME, "", "Disk"},             // the parent
      {"Disk/Folder/Inner", "::", ITEM_FOLDER, "Disk", "Folder"},
      {"Disk/Folder", ":::", ITEM_VOLUME_LEVEL, "", ""},  // up past the volume
      {"Disk/Folder", "::a.txt", ITEM_FILE, "Disk", "a.txt"},
      {"Disk", ":", ITEM_VOLUME, "", "Disk"},  // the folder itself
      {"", "Other", ITEM_VOLUME, "", "Other"},
      {"", "Other:", ITEM_VOLUME, "", "Other"},
      {"Disk", "Q&A/Notes", ITEM_FILE, "Disk", "Q&A:Notes"},
      {"Disk", "New file", ITEM_NONE, "Disk", ""},
      {"Disk", std::string(40, 'l'), ITEM_FILE, "Disk", ""},  // long host names are seen
      {"", "loose", ITEM_NONE, "", ""},                       // files are no volumes
  };
  for (const Case& c : cases) {
    int ok;
    const Item item = resolve(c.from, c.path, &ok);
    ASSERT_EQ(ok, 1) << c.path << " from " << c.from;
    EXPECT_EQ(item.kind, c.kind) << c.path << " from " << c.from;
    EXPECT_STREQ(item.parent.host, c.parent) << c.path;
    // An empty host in the table switches the name check off, as for the 40-letter name, where
    // only kind and parent count.
    if (c.kind != ITEM_NONE && c.host[0]) {
      EXPECT_STREQ(item.hostName, c.host) << c.path;
    }
  }
  int ok;
  const Item f = resolve("", "Disk:a.txt", &ok);
  EXPECT_EQ(f.size, 4u);
}

TEST_F(Volumes, NothingReachesOutsideTheRoot) {
  // A result of 1 with ITEM_NONE is a well-formed path whose last name finds nothing. A result of
  // 0 means the path itself fails, as with ":..:Other", which would need a folder called "..".
  struct Case {
    const char* from;
    std::string path;
    int ok;    // resolves at all
    int kind;  // what it names when it resolves
  } cases[] = {
      {"Disk", "..", 1, ITEM_NONE},
      {"Disk", ".", 1, ITEM_NONE},
      {"Disk", "Disk:..:..:loose", 0, 0},
      {"Disk", ":..:", 1, ITEM_NONE},
      {"Disk", ":..:Other", 0, 0},
      {"", "..", 1, ITEM_NONE},
      {"Disk", "out", 1, ITEM_NONE},  // a link is not shown
      {"Disk", "out:secret", 0, 0},   // nor followed
      {"Disk", "in:Inner", 0, 0},     // not even inside the root
      {"Disk", "secret", 1, ITEM_NONE},
      {"", "Escape:secret", 0, 0},
      {"", "Escape", 1, ITEM_NONE},
      {"", ".Hidden:", 1, ITEM_NONE},
      {"Disk", "._a.txt", 1, ITEM_NONE},  // sidecars stay hidden
      {"Disk", ".DS_Store", 1, ITEM_NONE},
      {"Disk", "/etc/passwd", 1, ITEM_NONE},  // "/" is a name character
      {"Disk", std::string("a.txt\0x", 7), 0, 0},
      {"Disk/Folder", "::::", 0, 0},  // up from the volume level
      {"Disk", std::string(256, 'n'), 0, 0},
  };
  for (const Case& c : cases) {
    int ok;
    const Item item = resolve(c.from, c.path, &ok);
    EXPECT_EQ(ok, c.ok) << c.path;
    // The kind is compared only when the path was both expected to resolve and did; a mismatch has
    // been reported just above.
    if (ok && c.ok) {
      EXPECT_EQ(item.kind, c.kind) << c.path;
    }
    if (!ok) {
      EXPECT_NE(partnerStatus, 0) << c.path;
    }
  }
}

TEST_F(Volumes, ListingsShowWhatAMacintoshWould) {
  const Entry* e;
  currentFolder.depth = -1;
  currentFolder.host[0] = 0;
  int n = listFolder(&currentFolder, &e);
  EXPECT_EQ(names(e, n), "Disk:,Other:,");
  setCurrent("Disk");
  n = listFolder(&currentFolder, &e);
  // The order ignores case, since by byte value "Folder" would precede "a.txt". The three links,
  // the sidecar and .DS_Store are missing from it.
  EXPECT_EQ(names(e, n), "a.txt,Folder:," + std::string(40, 'L') + ",Q&A/Notes,");
  ejectVolume("Disk");
  currentFolder.depth = -1;
  currentFolder.host[0] = 0;
  n = listFolder(&currentFolder, &e);
  EXPECT_EQ(names(e, n), "Other:,");
  int ok;
  const Item gone = resolve("", "Disk:a.txt", &ok);
  EXPECT_EQ(ok, 0);
  (void)gone;
  uint8_t path[MAC_PATH_MAX + 1];
  setCurrent("Other");
  // Six is the length of "Other:", with its closing colon. The comparison below takes just those
  // bytes and needs no terminator.
  EXPECT_EQ(macPathOf(&currentFolder, path, MAC_PATH_MAX), 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(path), 6), "Other:");
  // Free space in kilobytes, clamped to what 16 bits hold.
  struct statvfs vfs;
  ASSERT_EQ(statvfs(t.path("Other").c_str(), &vfs), 0);
  // Widened before the multiplication, so large volumes cannot overflow a narrower type.
  const unsigned long long kb = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / 1024;
  EXPECT_EQ(freeKilobytes(&currentFolder), kb > 65535 ? 65535u : static_cast<unsigned>(kb));
}

TEST_F(Volumes, FoldersThatVanishAreLeft) {
  setCurrent("Disk/Folder/Inner");
  // The file goes first because rmdir removes only empty folders.
  ASSERT_EQ(unlink(t.path("Disk/Folder/Inner/deep").c_str()), 0);
  ASSERT_EQ(rmdir(t.path("Disk/Folder/Inner").c_str()), 0);
  settleOnExisting(&currentFolder);
  // One level was lost, so the nearest surviving folder is Disk/Folder, at depth 1.
  EXPECT_STREQ(currentFolder.host, "Disk/Folder");
  EXPECT_EQ(currentFolder.depth, 1);
}
