/*
 * Picks the text segment by the CRT port byte, then queries the adapter until an answer rules out
 * a retrace wait; a colour adapter that gets past them all is given port 0x3DA.
 */
#include "console/video_setup.h"

namespace quorvelt {

VideoState VideoSetup(VideoAdapter& adapter) {
  VideoState state{0xB800, 0};
  bool monochrome = adapter.CrtPortLowByte() == 0xB4;
  if (monochrome) {
    state.segment = 0xB000;
    // A Hercules card toggles bit 7 of its status port; an MDA does not.
    uint8_t first = adapter.ReadPort(0x3BA) & 0x80;
    for (int i = 0; i < 32768; ++i) {
      if ((adapter.ReadPort(0x3BA) & 0x80) != first) return state;
    }
  }
  VideoAdapter::DisplayCombination dcc = adapter.ReadDisplayCombination();
  if (dcc.al == 0x1A && (dcc.bl == 7 || dcc.bl == 8)) return state;
  VideoAdapter::EgaInformation ega = adapter.ReadEgaInformation();
  // BL went in as 10h, so a changed BL shows that the function answered.
  if (ega.bl != 0x10) {
    if ((ega.cl & 6) != 6 || ega.bh == 0) return state;
  }
  if (monochrome) return state;
  if (adapter.ReadDisplayCombination().al == 0) state.retrace_port = 0x3DA;
  return state;
}

}  // namespace quorvelt
