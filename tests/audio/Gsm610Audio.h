#pragma once
// What the audio tests do with recorded GSM 6.10 bytes: decode them, find their tone, wrap them
// in a WAV file for outside decoders.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::test {

// Decodes whole 65-byte WAV49 blocks with libgsm: 320 samples each. Throws on a partial block
// or a block libgsm rejects.
std::vector<int16_t> DecodeGsm610(const std::vector<uint8_t>& bytes);

// The frequency (Hz, on a grid of `step`) with the most energy between `low` and `high`.
double StrongestFrequency(const std::vector<int16_t>& samples, double sampleRate, double low = 50,
                          double high = 3950, double step = 5);

// A RIFF/WAVE file of format 0x31 (GSM 6.10): block align 65, 320 samples per block, 8000 Hz mono.
void WriteGsm610Wav(const std::string& path, const std::vector<uint8_t>& bytes);

// Reads a whole file; empty when it is missing.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// 16-bit little-endian samples of a raw PCM file.
std::vector<int16_t> ReadRawS16(const std::string& path);

// Runs a shell command line; its exit status.
int RunShell(const std::string& command);

// A fresh folder under /tmp, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quorvane::test
