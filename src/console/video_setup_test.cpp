/*
 * Runs VideoSetup against a scripted adapter whose fields set its answers, and checks the segment,
 * the retrace port and, for the Hercules loop, how many port reads were spent.
 */
#include "console/video_setup.h"

#include <gtest/gtest.h>

namespace quorvelt {
namespace {

struct FakeAdapter final : VideoAdapter {
  uint8_t crt = 0xD4;
  bool hercules = false;
  DisplayCombination dcc{0, 0};
  EgaInformation ega{0, 0x10, 0};  // BL unchanged: no EGA
  int port_reads = 0;
  uint8_t CrtPortLowByte() override { return crt; }
  // The first 100 reads give 0 and later ones 0x80, so a Hercules looks like an MDA until read
  // 101, where the loop sees the bit differ and returns.
  uint8_t ReadPort(uint16_t) override {
    ++port_reads;
    return hercules && port_reads > 100 ? 0x80 : 0;
  }
  DisplayCombination ReadDisplayCombination() override { return dcc; }
  EgaInformation ReadEgaInformation() override { return ega; }
};

TEST(VideoSetup, AdaptersFindTheirSegmentAndRetraceWait) {
  struct Case {
    const char* name;
    FakeAdapter adapter;
    uint16_t segment, port;
  };
  FakeAdapter vga;
  vga.dcc = {0x1A, 8};
  // With both display queries unanswered, this adapter reaches the last monochrome check; without
  // that check its AL of 0 would give it the CGA's port 0x3DA.
  FakeAdapter mono;
  mono.crt = 0xB4;
  FakeAdapter hercules = mono;
  hercules.hercules = true;
  FakeAdapter ega;
  ega.ega = {1, 0, 0};  // BL changed, switch bits not 6
  FakeAdapter ega_on_mono_switches;
  ega_on_mono_switches.ega = {0, 0, 6};  // switch bits 6 and BH 0
  FakeAdapter cga;                       // no display combination, no EGA
  FakeAdapter ega_colour_bh = cga;
  ega_colour_bh.ega = {1, 0, 6};  // switch bits 6 with BH 1: on to the CGA test
  ega_colour_bh.dcc = {0x12, 0};  // answers, so not a CGA
  Case cases[] = {
      {"VGA", vga, 0xB800, 0},
      {"monochrome", mono, 0xB000, 0},
      {"Hercules", hercules, 0xB000, 0},
      {"EGA", ega, 0xB800, 0},
      {"EGA switches", ega_on_mono_switches, 0xB800, 0},
      {"CGA", cga, 0xB800, 0x3DA},
      {"EGA without CGA answer", ega_colour_bh, 0xB800, 0},
  };
  for (Case& c : cases) {
    VideoState state = VideoSetup(c.adapter);
    EXPECT_EQ(state.segment, c.segment) << c.name;
    EXPECT_EQ(state.retrace_port, c.port) << c.name;
  }
  VideoState host = [] {
    VgaAdapter adapter;
    return VideoSetup(adapter);
  }();
  EXPECT_EQ(host.segment, 0xB800);
  EXPECT_EQ(host.retrace_port, 0);
}

TEST(VideoSetup, HerculesIsDetectedByItsStatusBit) {
  FakeAdapter hercules;
  hercules.crt = 0xB4;
  hercules.hercules = true;
  VideoSetup(hercules);
  EXPECT_LE(hercules.port_reads, 102);  // stops as soon as bit 7 moves
  FakeAdapter mda;
  mda.crt = 0xB4;
  VideoSetup(mda);
  // One read for the first value and 32768 in the loop, which an unchanging bit runs to its end.
  EXPECT_EQ(mda.port_reads, 32769);
}

}  // namespace
}  // namespace quorvelt
