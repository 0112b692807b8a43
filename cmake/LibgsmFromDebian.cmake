# libgsm for the Windows programs and the web player: Debian has no MinGW or WebAssembly build of
# it, so its source as Debian ships it is fetched from the Debian mirror apt is configured with
# (checked against the hash of Debian's .dsc) and built here with the options of Debian's own
# build (WAV49 for the 65-byte blocks).
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
quorvane_debian_source(libgsm libg/libgsm libgsm_1.0.22.orig.tar.gz
                       f0072e91f6bb85a878b2f6dbf4a0b7c850c4deb8049d554c65340b3bf69df0ac gsm-1.0-pl22 src/gsm_decode.c)
set(libgsm_sources add code decode gsm_create gsm_decode gsm_destroy gsm_encode gsm_explode gsm_implode
    gsm_option long_term lpc preprocess rpe short_term table)
list(TRANSFORM libgsm_sources PREPEND ${libgsm_src}/src/)
list(TRANSFORM libgsm_sources APPEND .c)
add_library(quorvane_libgsm STATIC ${libgsm_sources})
target_include_directories(quorvane_libgsm SYSTEM PUBLIC ${libgsm_src}/inc)
target_compile_definitions(quorvane_libgsm PRIVATE SASR WAV49 NeedFunctionPrototypes=1)
target_compile_options(quorvane_libgsm PRIVATE -w)
