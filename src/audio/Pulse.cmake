# The microphone on PulseAudio, with libgsm encoding the samples to GSM 6.10.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
find_path(GSM_INCLUDE_DIR gsm.h PATH_SUFFIXES gsm REQUIRED)
find_library(GSM_LIBRARY gsm REQUIRED)

add_library(quorvane_pulse STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Gsm610EncoderPulse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveInputPulse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MicSourcePulse.cpp)
target_include_directories(quorvane_pulse PRIVATE ${GSM_INCLUDE_DIR})
target_link_libraries(quorvane_pulse PUBLIC quorvane_core PRIVATE PkgConfig::PULSE ${GSM_LIBRARY})
