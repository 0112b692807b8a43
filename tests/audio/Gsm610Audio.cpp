/*
 * Gives tests two ways to check GSM 6.10 bytes. Directly, libgsm turns them into PCM samples and a
 * frequency scan of those finds the strongest tone. Indirectly, the bytes are written behind a WAV
 * header, so that a shell command can decode them and its raw output can be read back as samples.
 * The functions share no state, and unusable data or a failed write ends in an exception.
 */
#include "audio/Gsm610Audio.h"

#include <gsm.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "support/TempDir.h"
#include "util/ByteOrder.h"

namespace quorvane::test {

std::vector<int16_t> DecodeGsm610(const std::vector<uint8_t>& bytes) {
  if (bytes.size() % 65 != 0) throw std::runtime_error("GSM 6.10 data is not whole 65-byte blocks");
  // One decoder serves all blocks in order, because each frame is decoded from the state the
  // previous one left.
  std::unique_ptr<gsm_state, void (*)(gsm)> g(gsm_create(), gsm_destroy);
  if (!g) throw std::runtime_error("gsm_create failed");
  int wav49 = 1;
  gsm_option(g.get(), GSM_OPT_WAV49, &wav49);
  // Each block holds two frames of 160 samples, so 130 bytes give 640 samples; empty input gives
  // an empty result.
  std::vector<int16_t> out(bytes.size() / 65 * 320);
  std::vector<uint8_t> block(65);
  for (size_t b = 0; b < bytes.size() / 65; ++b) {
    std::copy(bytes.begin() + b * 65, bytes.begin() + (b + 1) * 65, block.begin());
    gsm_signal* pcm = out.data() + b * 320;
    // The first frame of a block takes 32.5 bytes; libgsm reads the second from byte 33.
    if (gsm_decode(g.get(), block.data(), pcm) < 0 || gsm_decode(g.get(), block.data() + 33, pcm + 160) < 0)
      throw std::runtime_error("libgsm rejected block " + std::to_string(b));
  }
  return out;
}

double StrongestFrequency(const std::vector<int16_t>& samples, double sampleRate, double low, double high,
                          double step) {
  // Goertzel at every grid frequency: plenty fast for a few seconds of 8 kHz audio.
  double best = 0, bestPower = -1;
  for (double f = low; f <= high; f += step) {
    const double coeff = 2 * std::cos(2 * M_PI * f / sampleRate);
    double s1 = 0, s2 = 0;
    for (int16_t x : samples) {
      const double s0 = x + coeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Starting from -1 lets silence, with power 0, answer `low`; on a tie the lower frequency
    // stays.
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

void WriteGsm610Wav(const std::string& path, const std::vector<uint8_t>& bytes) {
  const uint32_t blocks = static_cast<uint32_t>(bytes.size() / 65);
  // RIFF header 12, fmt chunk 28, fact chunk 12 and data chunk header 8 make 60 bytes.
  std::vector<uint8_t> head(60);
  uint8_t* p = head.data();
  std::copy_n("RIFF", 4, p);
  le::PutU32(p + 4, static_cast<uint32_t>(head.size() - 8 + bytes.size()));
  std::copy_n("WAVEfmt ", 8, p + 8);
  le::PutU32(p + 16, 20);
  le::PutU16(p + 20, 0x31);  // WAVE_FORMAT_GSM610
  le::PutU16(p + 22, 1);
  le::PutU32(p + 24, 8000);
  // Bytes per second: 8000 / 320 = 25 blocks of 65 bytes.
  le::PutU32(p + 28, 1625);
  le::PutU16(p + 32, 65);
  le::PutU16(p + 34, 0);
  le::PutU16(p + 36, 2);
  le::PutU16(p + 38, 320);
  std::copy_n("fact", 4, p + 40);
  le::PutU32(p + 44, 4);
  le::PutU32(p + 48, blocks * 320);
  std::copy_n("data", 4, p + 52);
  le::PutU32(p + 56, static_cast<uint32_t>(bytes.size()));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Writes are buffered, so a full disk may show only at the flush.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::vector<int16_t> ReadRawS16(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  // An odd last byte is dropped: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(le::GetU16(bytes.data() + 2 * i));
  return samples;
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  // -1 means the shell could not be started or was ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quorvane::test
