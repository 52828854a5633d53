// Configuration file bytes through the fake host into the settings.
#include "dos/testing/fake_host.h"
#include "settings/config_file.h"

// The outcome of ReadConfiguration is dropped because arbitrary bytes may well be refused; the run
// only has to survive them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorvelt;
  FakeHost host;
  host.AddFile("Quorvelt.cfg", std::string(reinterpret_cast<const char*>(data), size));
  DosFiles files(host);
  Result<DosHandle> handle = files.DosOpen("Quorvelt.cfg", Access::Read, Sharing::Compatibility);
  std::string buffer(kLineBufferSize, ' ');
  RunSettings settings;
  (void)ReadConfiguration(files, *handle, buffer, settings);
  for (const std::string* field :
       {&settings.StatsFile, &settings.BulletinFile, &settings.HeadingTitle, &settings.RowColor}) {
    // Whatever was read, none of these four texts may outgrow one line buffer.
    if (field->size() > kLineBufferSize) __builtin_trap();
  }
  return 0;
}
