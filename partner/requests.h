// The catalogue of requests the partner carries out, and its state between
// them: the current folder, the item named by the last select, the open
// file, and the listing being walked.
//
// Answers: a request that returns data (08h, 00h, 03h) is answered with its
// own code and the data; when it fails, with the status answer 12h and the
// status in data byte 0. Every other request is answered with 12h and its
// status in data byte 0 (0 = done), except that a failed enter-folder (09h)
// or volume-level (0Ah) answers with its own code, since for those 12h
// means success. Unknown or malformed requests get 12h with MAC_PARAMETER.
#ifndef PARTNER_REQUESTS_H
#define PARTNER_REQUESTS_H

#include <cstdint>

const int STATUS_ANSWER = 0x12;
const int BLOCK_SIZE = 512;
const int ANSWER_CAPACITY = 1024;

struct Answer {
  uint8_t type;
  int length;
  uint8_t data[ANSWER_CAPACITY];
};

// Starts serving the root: opens it, puts the partner at the volume level
// with nothing selected and no file open. Returns 0 with partnerStatus set
// when the root cannot be opened.
int startPartner(const char* root);

// Ends the run: an open file is abandoned (a file being written is
// discarded).
void stopPartner();

// Carries out one request (type and data of a good frame) and fills the
// answer.
void serveRequest(uint8_t type, const uint8_t* data, int length, Answer* answer);

#endif
