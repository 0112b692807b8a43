# libdeflate for the Windows programs: Debian has no MinGW build of it, so its source as Debian
# ships it is fetched from the Debian mirror apt is configured with (checked against the hash of
# Debian's .dsc) and built here as a static library, with the flags of its own Makefile.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
quorvane_debian_source(libdeflate libd/libdeflate libdeflate_1.14.orig.tar.gz
                       89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac libdeflate-1.14
                       lib/deflate_compress.c)
# The zlib format and raw deflate only; no gzip.
set(libdeflate_sources adler32 deflate_compress deflate_decompress zlib_compress zlib_decompress utils
    x86/cpu_features)
list(TRANSFORM libdeflate_sources PREPEND ${libdeflate_src}/lib/)
list(TRANSFORM libdeflate_sources APPEND .c)
add_library(quorvane_libdeflate_static STATIC ${libdeflate_sources})
target_include_directories(quorvane_libdeflate_static SYSTEM PUBLIC ${libdeflate_src})
target_compile_options(quorvane_libdeflate_static PRIVATE -O2 -fomit-frame-pointer -w)
add_library(quorvane_libdeflate INTERFACE)
target_link_libraries(quorvane_libdeflate INTERFACE quorvane_libdeflate_static)
set(QUORVANE_LIBDEFLATE_ARCHIVE "")
