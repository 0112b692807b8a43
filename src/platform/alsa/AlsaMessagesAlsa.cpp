#include "platform/alsa/AlsaMessagesAlsa.h"

#include <dlfcn.h>

namespace quorvane {

namespace {
// libasound's error handler type, declared here as the library is only loaded at run time.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void Ignore(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// The library stays loaded: SDL's ALSA driver opens the same one and finds the handler set.
void SilenceAlsaLibraryMessages() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(Ignore);
}

}  // namespace quorvane
