// fuzz-links: link
// Decoding of the partner's answers as the requests read them: the input is
// the answer frame (type, length as announced, then data). Checks: the path
// and a folder name always fit their buffers, sizes and stamps come from
// the bytes that are there, and an answer's status reads only its data.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "link/packet.h"
#include "link/requests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::memset(&answerFrame, 0xA5, sizeof answerFrame);
  answerFrame.type = data[0];
  answerFrame.length[0] = data[1];
  answerFrame.length[1] = data[2];
  size_t body = size - 3 < sizeof answerFrame.data ? size - 3 : sizeof answerFrame.data;
  std::memcpy(answerFrame.data, data + 3, body);

  takeCurrentFolder();
  if (std::strlen(macPath) >= PATH_BYTES) abort();
  if (macFreeBytes % 1024 != 0 || macFreeBytes > 65535u * 1024) abort();

  char name[MAC_NAME_BYTES + 8];
  std::memset(name, 'x', sizeof name);
  name[sizeof name - 1] = '\0';
  if (answerFolderName(name)) {
    if (std::strlen(name) >= MAC_NAME_BYTES) abort();
    if (answerLength() <= ITEM_HEADER) abort();
  }
  // Fields beyond the data read as zeros, never as the stale bytes after it.
  if (answerLength() <= 16 && answerItemTime() != 0) abort();
  if (answerLength() <= 14 && answerItemDate() != 0) abort();
  if (answerLength() <= 2 && answerItemSize() != 0) abort();
  if (answerLength() == 3 && answerItemSize() != static_cast<uint32_t>(answerFrame.data[2]) << 24)
    abort();
  return 0;
}
