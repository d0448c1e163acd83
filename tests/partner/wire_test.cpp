// The handshake and the line faults, byte by byte over a real
// pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "partner/serve.h"
#include "partner_helpers.h"

namespace {

const uint8_t RTS = 0x04, ACK = 0x06, NAK = 0x0A;

struct Wire : ::testing::Test {
  TempTree t;
  ServedPartner* p = nullptr;
  void SetUp() override {
    resetPartnerOptions();
    t.folder("Disk");
    t.file("Disk/Block", std::string(512, 'b'));
  }
  void TearDown() override {
    delete p;
    resetPartnerOptions();
  }
  PcLine& pc() {
    if (!p) p = new ServedPartner(t.root);
    return p->pc;
  }
  // Sends 04h and a frame and returns what the partner says within 60 ms
  // of silence.
  Bytes sendRaw(const Bytes& frame) {
    pc().write(RTS);
    EXPECT_EQ(pc().read(1), Bytes{ACK});
    pc().write(frame);
    return pc().drain();
  }
  // The answer frame after the partner's 04h: 06h, then header, data,
  // checksum, unacknowledged.
  Bytes fetch(size_t dataLength) {
    pc().write(ACK);
    return pc().read(dataLength + 4);
  }
};

const Bytes EMPTY_PATH = {0x08, 0x00, 0x02};

bool goodChecksum(const Bytes& f) {
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < f.size(); i++) sum += f[i];
  return !f.empty() && static_cast<uint8_t>(~sum) == f.back();
}

}  // namespace

TEST_F(Wire, RequestAndAnswer) {
  // The worked example: 08h with no data, and its answer after 06h 04h.
  EXPECT_EQ(PcLine::frameOf(0x08, Bytes()), (Bytes{0x08, 0x00, 0x00, 0xF7}));
  EXPECT_EQ(sendRaw(PcLine::frameOf(0x08, Bytes())), (Bytes{ACK, RTS}));
  const Bytes answer = fetch(2);
  ASSERT_EQ(answer.size(), 6u);
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), EMPTY_PATH);
  EXPECT_TRUE(goodChecksum(answer));
  pc().write(ACK);
  EXPECT_EQ(pc().drain(), Bytes());  // nothing more once it is acknowledged
}

TEST_F(Wire, ResendAfterNakAndRepeatedAnnouncement) {
  sendRaw(PcLine::frameOf(0x08, Bytes()));
  const Bytes first = fetch(2);
  pc().write(NAK);
  EXPECT_EQ(pc().read(1), Bytes{RTS});
  EXPECT_EQ(fetch(2), first);
  pc().write(NAK);
  // Without the PC's 06h the partner announces again, about every second.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pc().read(1), Bytes{RTS});
  EXPECT_EQ(pc().read(1, 3000), Bytes{RTS});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(fetch(2), first);
  pc().write(ACK);
}

TEST_F(Wire, BadFramesAreRefusedWithNak) {
  Bytes bad = PcLine::frameOf(0x08, Bytes());
  bad.back() ^= 1;
  EXPECT_EQ(sendRaw(bad), Bytes{NAK});
  Bytes cut = PcLine::frameOf(0x00, selectRecord("Block"));
  cut.resize(10);
  EXPECT_EQ(sendRaw(cut), Bytes{NAK});  // stopped arriving
  Bytes huge = {0x04, 0x07, 0xD0};      // 2000 bytes, more than a request holds
  huge.resize(2004, 0x55);
  EXPECT_EQ(sendRaw(huge), Bytes{NAK});
  // Noise while idle is ignored; then a good request is served.
  pc().write(Bytes{0x00, 0x55, 0xFF, ACK, NAK, 0x13});
  EXPECT_EQ(pc().drain(), Bytes());
  EXPECT_EQ(pc().exchange(0x08).type, 0x08);
}

TEST_F(Wire, ProbeRepeatedBeforeTheFrame) {
  pc().write(RTS);
  EXPECT_EQ(pc().read(1), Bytes{ACK});
  pc().write(RTS);  // the PC missed the 06h and probes again
  EXPECT_EQ(pc().read(1), Bytes{ACK});
  pc().write(PcLine::frameOf(0x08, Bytes()));
  EXPECT_EQ(pc().read(2), (Bytes{ACK, RTS}));
}

TEST_F(Wire, RepeatedRequestIsCarriedOutOnce) {
  pc().exchange(0x00, selectRecord("Disk"));
  pc().exchange(0x09);
  pc().exchange(0x00, selectRecord("Log"));
  ASSERT_EQ(pc().exchange(0x01, Bytes{1}).data, Bytes{0});
  const Bytes block = PcLine::frameOf(0x04, bytesOf("once"));
  EXPECT_EQ(sendRaw(block), (Bytes{ACK, RTS}));
  // As if the 06h got lost: the PC sends the same frame again.
  EXPECT_EQ(sendRaw(block), (Bytes{ACK, RTS}));
  const Bytes answer = fetch(1);
  EXPECT_EQ(answer[3], 0);
  pc().write(ACK);
  ASSERT_EQ(pc().exchange(0x02).data, Bytes{0});
  EXPECT_EQ(t.read("Disk/Log"), "once");
  // Once fetched, the same frame is a new request.
  pc().exchange(0x00, selectRecord("Log"));
  ASSERT_EQ(pc().exchange(0x01, Bytes{1}).data, Bytes{0});
  pc().exchange(0x04, bytesOf("once"));
  pc().exchange(0x04, bytesOf("once"));
  pc().exchange(0x02);
  EXPECT_EQ(t.read("Disk/Log"), "onceonce");
}

TEST_F(Wire, CorruptEveryNthAnswer) {
  partnerOptions.corruptEvery = 2;
  sendRaw(PcLine::frameOf(0x08, Bytes()));
  EXPECT_TRUE(goodChecksum(fetch(2)));
  pc().write(ACK);
  sendRaw(PcLine::frameOf(0x08, Bytes()));
  EXPECT_FALSE(goodChecksum(fetch(2)));
  pc().write(NAK);
  EXPECT_EQ(pc().read(1), Bytes{RTS});
  EXPECT_TRUE(goodChecksum(fetch(2)));  // the resend is the third frame
  pc().write(ACK);
}

TEST_F(Wire, DropEveryNthAckAndFrame) {
  partnerOptions.dropAckEvery = 2;
  partnerOptions.dropFrameEvery = 2;
  // The second 06h (for the frame) is left out: only the 04h comes.
  EXPECT_EQ(sendRaw(PcLine::frameOf(0x08, Bytes())), Bytes{RTS});
  EXPECT_EQ(fetch(2).size(), 6u);
  pc().write(ACK);
  // Fourth 06h left out, and the second answer frame is not sent.
  EXPECT_EQ(sendRaw(PcLine::frameOf(0x08, Bytes())), Bytes{RTS});
  pc().write(ACK);
  EXPECT_EQ(pc().drain(200), Bytes());
  pc().write(NAK);
  EXPECT_EQ(pc().read(1), Bytes{RTS});
  EXPECT_EQ(fetch(2).size(), 6u);
}

TEST_F(Wire, SilentAndHangUpAfterNBytes) {
  // One exchange of 08h moves 16 bytes: 7 from the PC, 9 from the partner.
  partnerOptions.silentAfter = 16;
  EXPECT_EQ(pc().exchange(0x08).type, 0x08);
  pc().write(RTS);
  EXPECT_EQ(pc().drain(200), Bytes());
  delete p;
  p = nullptr;
  partnerOptions.silentAfter = 0;
  partnerOptions.hangupAfter = 20;
  pc().exchange(0x08);
  pc().exchange(0x08);
  p->thread.join();
  EXPECT_EQ(p->result, SERVE_HUNG_UP);
}

TEST_F(Wire, PacedAtTheBaudRate) {
  partnerOptions.pace = 1;
  partnerOptions.baud = 9600;
  pc().exchange(0x00, selectRecord("Disk:Block"));
  pc().exchange(0x01, Bytes{3});
  const auto start = std::chrono::steady_clock::now();
  const Frame f = pc().exchange(0x03);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(f.data.size(), 512u);
  // 524 bytes cross the line at 960 bytes per second: at least half a second.
  EXPECT_GE(took, std::chrono::milliseconds(500));
}

TEST_F(Wire, ChosenBytesCorruptedOrDropped) {
  partnerOptions.corruptBytes[0] = 2;  // the 06h for the frame
  partnerOptions.dropBytes[0] = 4;     // the first byte of the answer frame
  EXPECT_EQ(sendRaw(PcLine::frameOf(0x08, Bytes())), (Bytes{static_cast<uint8_t>(~ACK), RTS}));
  pc().write(ACK);
  EXPECT_EQ(pc().read(6, 300), (Bytes{0x00, 0x02, 0xFF, 0xFF, 0xF7}));
  pc().write(NAK);
  EXPECT_EQ(pc().read(1), Bytes{RTS});
  const Bytes again = fetch(2);
  EXPECT_EQ(Bytes(again.begin(), again.begin() + 3), EMPTY_PATH);
  EXPECT_TRUE(goodChecksum(again));
}
