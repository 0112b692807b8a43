# zlib for the web player: Emscripten's own port downloads from the internet, so zlib's source as
# Debian ships it is fetched from the Debian mirror apt is configured with (checked against the
# hash of Debian's .dsc) and built here: inflate for the packets, deflate for the screens the
# player keeps for seeking.
include(${CMAKE_CURRENT_LIST_DIR}/DebianSource.cmake)
quorvane_debian_source(zlib z/zlib zlib_1.2.13.dfsg.orig.tar.bz2
                       71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1 zlib-1.2.13.dfsg inflate.c)
set(zlib_sources adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_sources PREPEND ${zlib_src}/)
list(TRANSFORM zlib_sources APPEND .c)
add_library(quorvane_zlib STATIC ${zlib_sources})
target_include_directories(quorvane_zlib SYSTEM PUBLIC ${zlib_src})
target_compile_options(quorvane_zlib PRIVATE -w)
