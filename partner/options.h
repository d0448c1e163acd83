// Settings of a partner run: the served root, the line and the test faults.
#ifndef PARTNER_OPTIONS_H
#define PARTNER_OPTIONS_H

const int MAX_CHOSEN_BYTES = 16;

struct PartnerOptions {
  const char* root;     // the folder whose subfolders are the volumes
  const char* logPath;  // request log, or nullptr
  long baud;            // line speed; paces the line when pace is set
  int pace;             // 1: deliver bytes at the line speed, both ways
  // Faults for tests and benchmarks; 0 leaves each one off.
  long corruptEvery;      // corrupt the checksum of every Nth answer frame
  long dropFrameEvery;    // leave every Nth answer frame unsent
  long dropAckEvery;      // leave every Nth 06h unsent
  long dropRequestEvery;  // take no notice of every Nth request frame, as if lost
  long silentAfter;       // stop sending after N bytes on the line
  long hangupAfter;       // hang up after N bytes on the line
  // Chosen bytes the partner sends, counted from 1 over the run: each one
  // in corruptBytes goes out with its bits inverted, each one in dropBytes
  // is left out. Zero entries are unused.
  long corruptBytes[MAX_CHOSEN_BYTES];
  long dropBytes[MAX_CHOSEN_BYTES];
  int fullVolume;    // report no free space, refuse data as disk full
  long freeLimitKb;  // report at most this many free kilobytes
  int refuseWrites;  // every volume is locked
  long fillAfter;    // the volumes fill once N bytes of file data are stored
  // Once this many bytes of file data are stored this run, data that does
  // not fit is refused as from a locked volume.
  long refuseAfter;
};

extern PartnerOptions partnerOptions;

#endif
