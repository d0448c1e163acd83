/*
 * Checks the framing, probing and retry rules byte by byte over a pseudo-terminal. A scripted test
 * hands its steps to peer, which plays them on a second thread, while the test's own thread calls
 * sendFrame, receiveFrame or exchange. peer.finish() joins that thread and returns the bytes taken
 * from the PC side, to be compared with the expected probes, frames and ACKs. It must also come
 * between two scripts of one test, as run() may not replace a thread still unjoined. A failed call
 * returns 0 with the reason in resultCode: 20 after Esc, 8 in the other failures here.
 */
#include "link/packet.h"

#include <gtest/gtest.h>

#include "core/state.h"
#include "platform/keyboard.h"
#include "pty_peer.h"

namespace {

// Type 08h, length 0000h, no data; the sum is 08h, so the checksum is its complement F7h.
const Bytes WORKED_EXAMPLE = {0x08, 0x00, 0x00, 0xF7};

// The partner's part of a good exchange: ACK the probe and the frame, then
// announce and send the answer and take ZTMAC's ACK.
std::vector<PeerStep> goodExchange(int requestBytes, const Bytes& answer) {
  // requestBytes counts the whole frame, 3 header bytes and the checksum included: 4 for a request
  // without data. The later take(1) steps are the ACK to the announcement and the ACK to the
  // answer.
  return {take(1),      send({ACK}), take(requestBytes), send({ACK, READY_TO_SEND}), take(1),
          send(answer), take(1)};
}

class Packet : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.openLink();
    // A value no test expects, so that a 0 or an error code found later was set by the call under
    // test.
    resultCode = -1;
  }
  PtyPeer peer;
};

TEST(FrameChecksum, ComplementOfTheByteSum) {
  EXPECT_EQ(frameChecksum(WORKED_EXAMPLE.data(), 3), 0xF7);
  const uint8_t none[1] = {0};
  // With no bytes the sum is 0, whose complement is FFh.
  EXPECT_EQ(frameChecksum(none, 0), 0xFF);
  const uint8_t wrap[3] = {0xFF, 0x01, 0x02};  // sum 102h: low byte 02h
  EXPECT_EQ(frameChecksum(wrap, 3), 0xFD);
}

TEST_F(Packet, WorkedExampleAndItsAnswer) {
  Bytes answer = frameBytes(0x41, {0x00, 0x41, 'V', 'o', 'l', ':'});
  peer.run(goodExchange(4, answer));
  setRequest(0x08, 0);
  ASSERT_EQ(exchange(), 1);
  EXPECT_EQ(resultCode, 0);
  EXPECT_EQ(peer.finish(), (Bytes{READY_TO_SEND} + WORKED_EXAMPLE + Bytes{ACK, ACK}));
  EXPECT_EQ(answerFrame.type, 0x41);
  ASSERT_EQ(answerLength(), 6);
  // Seven bytes for a length of 6: the checksum stays in the buffer right behind the data. The +3
  // skips the type and the two length bytes of the sent frame.
  EXPECT_EQ(Bytes(answerFrame.data, answerFrame.data + 7), Bytes(answer.begin() + 3, answer.end()));
}

TEST_F(Packet, RequestDataAndChecksumGoOutAsBuilt) {
  setRequest(0x00, 3);
  requestFrame.data[0] = 0x10;
  requestFrame.data[1] = 0x20;
  requestFrame.data[2] = 0xFF;
  peer.run({take(1), send({ACK}), take(7), send({ACK})});
  ASSERT_EQ(sendFrame(), 1);
  // 03h + 10h + 20h + FFh = 132h; the low byte 32h complemented gives CDh.
  EXPECT_EQ(peer.finish(), (Bytes{READY_TO_SEND, 0x00, 0x00, 0x03, 0x10, 0x20, 0xFF, 0xCD}));
}

TEST_F(Packet, AnAckToTheEighthProbeIsAccepted) {
  // The first seven probes get no reply, so this ACK comes at the last chance: an eighth probe
  // left unanswered fails the send.
  peer.run({take(8), send({ACK}), take(4), send({ACK})});
  setRequest(0x08, 0);
  ASSERT_EQ(sendFrame(), 1);
  EXPECT_EQ(peer.finish(), (Bytes(8, READY_TO_SEND) + WORKED_EXAMPLE));
}

TEST_F(Packet, EightUnansweredProbesFail) {
  peer.run({take(8), pauseMs(300)});
  setRequest(0x08, 0);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  EXPECT_EQ(peer.finish(), Bytes(8, READY_TO_SEND));
}

// A NAK does not lead straight to the frame again: the partner must first ACK another probe.
TEST_F(Packet, ARefusedFrameIsSentAgainAfterANewProbe) {
  peer.run(
      {take(1), send({ACK}), take(4), send({0x15}), take(1), send({ACK}), take(4), send({ACK})});
  setRequest(0x08, 0);
  ASSERT_EQ(sendFrame(), 1);
  EXPECT_EQ(peer.finish(),
            (Bytes{READY_TO_SEND} + WORKED_EXAMPLE + Bytes{READY_TO_SEND} + WORKED_EXAMPLE));
}

// Each probe is answered at once here, so it is the refused frames that use up the eight attempts,
// not the probes.
TEST_F(Packet, EightRefusalsFail) {
  std::vector<PeerStep> steps;
  for (int i = 0; i < 8; ++i) {
    steps.push_back(take(1));
    steps.push_back(send({ACK}));
    steps.push_back(take(4));
    steps.push_back(send({NAK}));
  }
  peer.run(steps);
  setRequest(0x08, 0);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  Bytes expected;
  for (int i = 0; i < 8; ++i) expected = expected + Bytes{READY_TO_SEND} + WORKED_EXAMPLE;
  EXPECT_EQ(peer.finish(), expected);
}

TEST_F(Packet, AStrayByteAfterAFrameDrawsANak) {
  // The frame itself is whole and its checksum right; the extra 55h behind it is reason enough for
  // a NAK.
  Bytes good = frameBytes(0x12, {0x00});
  peer.run({send({READY_TO_SEND}), take(1), send(good + Bytes{0x55}), take(1),
            send({READY_TO_SEND}), take(1), send(good), take(1)});
  ASSERT_EQ(receiveFrame(), 1);
  EXPECT_EQ(peer.finish(), (Bytes{ACK, NAK, ACK, ACK}));
  EXPECT_EQ(answerFrame.type, 0x12);
}

TEST_F(Packet, BadFramesAreNakedAndTheEighthEndsWithError) {
  Bytes bad = frameBytes(0x41, {1, 2, 3});
  // One flipped bit in the checksum, the data left intact.
  bad.back() ^= 0x01;
  Bytes oversized = {0x41, 0x02, 0x0D};  // 525 data bytes announced
  // The filler 04h equals the announcement byte, so any remainder not drained before the next
  // round would pass for a new announcement and upset the ACK and NAK sequence.
  oversized.resize(3 + 525 + 1, 0x04);
  // No checksum follows either, so only a time limit can end the wait for the rest and bring the
  // NAK that the script takes next.
  Bytes shortFrame = {0x41, 0x00, 0x10, 1, 2};  // 16 announced, 2 sent
  std::vector<PeerStep> steps;
  for (int i = 0; i < 8; ++i) {
    steps.push_back(send({READY_TO_SEND}));
    steps.push_back(take(1));
    steps.push_back(send(i == 1 ? oversized : i == 2 ? shortFrame : bad));
    steps.push_back(take(1));
  }
  peer.run(steps);
  EXPECT_EQ(receiveFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  Bytes expected;
  for (int i = 0; i < 8; ++i) expected = expected + Bytes{ACK, NAK};
  EXPECT_EQ(peer.finish(), expected);
}

TEST_F(Packet, BytesBeforeTheAnnouncementAreDropped) {
  Bytes good = frameBytes(0x30, {9, 8, 7});
  peer.run({send({0x00, 0x06, 0x41, READY_TO_SEND}), take(1), send(good), take(1)});
  ASSERT_EQ(receiveFrame(), 1);
  EXPECT_EQ(answerLength(), 3);
  EXPECT_EQ(peer.finish(), (Bytes{ACK, ACK}));
}

TEST_F(Packet, EscWhileWaitingForTheAnnouncementEndsWithoutTheLineCheck) {
  peer.writeNow({0x41, 0x42});
  // Both bytes must be in the ring before Esc is queued, or the count at the end would depend on
  // timing.
  ASSERT_EQ(waitForRing(2, clockMonotonicMs() + 2000, 0), 1);
  keyboardPush(KEYWORD_ESC);
  EXPECT_EQ(receiveFrame(), 0);
  EXPECT_EQ(resultCode, 20);
  // The closing line check would have emptied the ring.
  EXPECT_EQ(ringCount(), 1);
}

TEST_F(Packet, EscAfterAnUnansweredProbeEndsTheSend) {
  peer.run({take(1), pauseMs(300)});
  keyboardPush(KEYWORD_ESC);
  setRequest(0x08, 0);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 20);
  EXPECT_EQ(peer.finish(), Bytes{READY_TO_SEND});
  pollfd p = {peer.master, POLLIN, 0};
  // finish() has sat out the script's 300 ms pause, so a further probe would already be waiting at
  // the master.
  EXPECT_EQ(poll(&p, 1, 0), 0);  // no second probe
}

TEST_F(Packet, EscWhileWaitingForTheAckOfAFrame) {
  // No verdict follows the frame. Were the Esc missed, the deadline would pass and the send would
  // end with 8 instead of 20.
  peer.run({take(1), send({ACK}), take(4)});
  keyboardPush(KEYWORD_ESC);
  setRequest(0x08, 0);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 20);
  peer.finish();
}

TEST_F(Packet, TheOtherEndClosedGivesErrorAtOnce) {
  peer.hangUpNow();
  setRequest(0x08, 0);
  EXPECT_EQ(exchange(), 0);
  EXPECT_EQ(resultCode, 8);
  EXPECT_EQ(lineReady(), 0);
}

TEST_F(Packet, ThePartnerGoingAwayEndsTheWaitsWithoutLimit) {
  // The pause lets the send settle into its wait for the verdict before the line goes.
  peer.run({take(1), send({ACK}), take(4), pauseMs(50), hangUp()});
  setRequest(0x08, 0);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  peer.finish();
}

TEST_F(Packet, ThePartnerGoingAwayBeforeItsAnswer) {
  peer.run({pauseMs(50), hangUp()});
  EXPECT_EQ(receiveFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  peer.finish();
}

TEST_F(Packet, ARequestLongerThanTheBufferIsNotSent) {
  setRequest(0x04, REQUEST_DATA_MAX + 1);
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 8);
  pollfd p = {peer.master, POLLIN, 0};
  // Not even a probe goes out: the length is refused before the line is used.
  EXPECT_EQ(poll(&p, 1, 50), 0);
}

// A partner that stops in the middle of an exchange: the frame goes again
// once its deadline has passed, and the send fails when the probes of that
// attempt find nobody (the alarm ends the test, should it wait for ever).
TEST_F(Packet, APartnerThatNeverAcknowledgesTheFrameFails) {
  peer.run({take(1), send({ACK}), take(4), take(8)});
  setRequest(0x08, 0);
  alarm(60);
  EXPECT_EQ(sendFrame(), 0);
  // Cancelled, so that the alarm cannot end a later test in the same process.
  alarm(0);
  EXPECT_EQ(resultCode, 8);
  EXPECT_EQ(peer.finish(), (Bytes{READY_TO_SEND} + WORKED_EXAMPLE + Bytes(8, READY_TO_SEND)));
}

// A frame the line lost (no verdict comes) is sent again as the next
// attempt; the exchange then goes on as usual.
TEST_F(Packet, ALostFrameIsSentAgainAfterItsDeadline) {
  Bytes answer = frameBytes(0x41, {0x00, 0x41});
  std::vector<PeerStep> steps = {take(1), send({ACK}), take(4)};
  // The second attempt is a whole good exchange, beginning with its own probe.
  for (const PeerStep& s : goodExchange(4, answer)) steps.push_back(s);
  peer.run(steps);
  setRequest(0x08, 0);
  alarm(60);
  ASSERT_EQ(exchange(), 1);
  alarm(0);
  EXPECT_EQ(resultCode, 0);
  EXPECT_EQ(peer.finish(), (Bytes{READY_TO_SEND} + WORKED_EXAMPLE + Bytes{READY_TO_SEND} +
                            WORKED_EXAMPLE + Bytes{ACK, ACK}));
  EXPECT_EQ(answerFrame.type, 0x41);
}

// The partner's 06h to the frame is lost but its 04h comes: it has taken
// the frame, which is not sent a second time; the answer follows that 04h.
TEST_F(Packet, AnAnnouncementInPlaceOfTheAckTakesTheFrameAsReceived) {
  Bytes answer = frameBytes(0x41, {0x00, 0x41, 'V', ':'});
  peer.run({take(1), send({ACK}), take(4), send({READY_TO_SEND}), take(1), send(answer), take(1)});
  setRequest(0x08, 0);
  ASSERT_EQ(exchange(), 1);
  Bytes once = Bytes{READY_TO_SEND} + WORKED_EXAMPLE;
  EXPECT_EQ(peer.finish(), (once + Bytes{ACK, ACK}));
  EXPECT_EQ(answerLength(), 4);
  // After a plain send the 04h waits for receiveFrame; a new send's line
  // check drops it.
  peer.run({take(1), send({ACK}), take(4), send({READY_TO_SEND}), take(1), send({ACK}), take(4),
            send({ACK})});
  ASSERT_EQ(sendFrame(), 1);
  ASSERT_EQ(sendFrame(), 1);
  // The peer's record is not cleared between scripts, so the first exchange's bytes lead here.
  EXPECT_EQ(peer.finish(), (once + Bytes{ACK, ACK} + once + once));
}

TEST_F(Packet, APartnerThatNeverAnnouncesItsAnswerFails) {
  // The frame is acknowledged, but the two bytes after the ACK are no announcement, and the wait
  // for one must end by itself with the line still open.
  peer.run({take(1), send({ACK}), take(4), send({ACK, 0x00, 0x41})});
  setRequest(0x08, 0);
  alarm(60);
  EXPECT_EQ(exchange(), 0);
  alarm(0);
  EXPECT_EQ(resultCode, 8);
  peer.finish();
}

// Keys typed while the link waits stay queued, in order; an Esc among them
// ends the wait and is the only one taken.
TEST_F(Packet, KeysTypedDuringASlowExchangeAreKept) {
  Bytes answer = frameBytes(0x41, {0x00, 0x41});
  std::vector<PeerStep> slow = {
      take(1), send({ACK}),  take(4), pauseMs(400), send({ACK, READY_TO_SEND}),
      take(1), send(answer), take(1)};
  // The doubled key shows that equal keys are not merged.
  const uint16_t typed[] = {KEYWORD_DOWN, KEYWORD_DOWN, keyWordForAscii('L'), KEYWORD_ENTER};
  for (uint16_t w : typed) keyboardPush(w);
  peer.run(slow);
  setRequest(0x08, 0);
  ASSERT_EQ(exchange(), 1);
  peer.finish();
  ASSERT_EQ(keyboardQueued(), 4);
  for (uint16_t w : typed) EXPECT_EQ(keyboardReadWord(), w);

  keyboardPush(KEYWORD_DOWN);
  keyboardPush(KEYWORD_ESC);
  keyboardPush(keyWordForAscii('L'));
  peer.run({take(1), send({ACK}), take(4)});
  EXPECT_EQ(sendFrame(), 0);
  EXPECT_EQ(resultCode, 20);
  peer.finish();
  // Three were queued; the keys on either side of the Esc remain, in their order.
  ASSERT_EQ(keyboardQueued(), 2);
  EXPECT_EQ(keyboardReadWord(), KEYWORD_DOWN);
  EXPECT_EQ(keyboardReadWord(), keyWordForAscii('L'));
}

TEST(PacketPaced, A512ByteFrameArrivesInTimeAt9600Baud) {
  PtyPeer peer;
  // The fixture opens the link at the default rate index 8, so this test has its own peer.
  peer.openLink(5);
  Bytes data(512);
  // Multiplying by 7 runs through all 256 byte values twice, so the data also holds the bytes of
  // ACK, NAK and the announcement, which must count as plain data.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  Bytes frame = frameBytes(0x03, data);
  // The frame has 3 + 512 + 1 = 516 bytes; at 10 bits each its last byte leaves about 536 ms after
  // the first.
  peer.run({sendPaced({READY_TO_SEND}, 9600), take(1), sendPaced(frame, 9600), take(1)});
  ASSERT_EQ(receiveFrame(), 1);
  EXPECT_EQ(peer.finish(), (Bytes{ACK, ACK}));
  EXPECT_EQ(answerLength(), 512);
  EXPECT_EQ(Bytes(answerFrame.data, answerFrame.data + 512), data);
}

}  // namespace
