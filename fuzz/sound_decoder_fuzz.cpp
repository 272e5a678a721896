// The sound-file decoder's front: any bytes handed to libsndfile open or are refused with a
// message, and an opened file decodes in bounded steps to 8-bit samples.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/sound_file_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  fuzz::MemoryFile file(bytes, size);
  if (!file.Ok()) return 0;
  SoundFileDecoder decoder;
  std::string error;
  if (!decoder.Open(file.Path(), 11025, &error)) {
    fuzz::Require(!error.empty(), "a refusal says why");
    return 0;
  }
  // A header may claim hours of audio; a run stops after a minute of output.
  std::vector<uint8_t> samples(4096);
  size_t total = 0;
  while (total < 60 * 44100) {
    const size_t got = decoder.Read(samples.data(), samples.size());
    if (got == 0) break;
    fuzz::Require(got <= samples.size(), "a read fills at most its buffer");
    total += got;
  }
  return 0;
}
