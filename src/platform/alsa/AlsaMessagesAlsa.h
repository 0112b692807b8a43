#pragma once

namespace quorvane {

// Keeps the ALSA library's own error lines off stderr. With no sound device it prints a dozen
// lines of its configuration's failures before SDL reports the one that matters, which the
// player passes on as its single "no sound" notice. Does nothing where ALSA is not installed.
void SilenceAlsaLibraryMessages();

}  // namespace quorvane
