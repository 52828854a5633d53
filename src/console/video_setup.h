// Finding the text-mode video memory on PC hardware. The host's adapter
// answers as a colour VGA; fakes stand in for the others in tests.
#pragma once

#include <cstdint>

namespace quorvelt {

class VideoAdapter {
 public:
  struct DisplayCombination {
    uint8_t al, bl;
  };
  struct EgaInformation {
    uint8_t bh, bl, cl;
  };
  virtual ~VideoAdapter() = default;
  virtual uint8_t CrtPortLowByte() = 0;  // BIOS data byte 0040:0063
  virtual uint8_t ReadPort(uint16_t port) = 0;
  virtual DisplayCombination ReadDisplayCombination() = 0;  // function 1Ah, AL = 0
  virtual EgaInformation ReadEgaInformation() = 0;          // function 12h, BL = 10h
};

struct VideoState {
  uint16_t segment = 0;       // 0 until set up
  uint16_t retrace_port = 0;  // 3DAh when every store must wait for a retrace
};

VideoState VideoSetup(VideoAdapter& adapter);

// What a colour VGA answers.
class VgaAdapter final : public VideoAdapter {
 public:
  uint8_t CrtPortLowByte() override { return 0xD4; }
  uint8_t ReadPort(uint16_t) override { return 0; }
  DisplayCombination ReadDisplayCombination() override { return {0x1A, 0x08}; }
  EgaInformation ReadEgaInformation() override { return {0, 0, 0}; }
};

}  // namespace quorvelt
