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
double StrongestFrequency(const std::vector<int16_t>& samples, double sampleRate, double low = 50, double high = 3950,
                          double step = 5);

// A RIFF/WAVE file of format 0x31 (GSM 6.10): block align 65, 320 samples per block, 8000 Hz mono.
void WriteGsm610Wav(const std::string& path, const std::vector<uint8_t>& bytes);

// 16-bit little-endian samples of a raw PCM file.
std::vector<int16_t> ReadRawS16(const std::string& path);

// Runs a shell command line; its exit status.
int RunShell(const std::string& command);

}  // namespace quorvane::test
