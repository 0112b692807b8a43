# zlib for the web player: Emscripten's own port downloads from the internet, so zlib's source as
# Debian ships it is fetched from the Debian mirror apt is configured with (checked against the
# hash of Debian's .dsc) and built here: inflate for the packets, deflate for the screens the
# player keeps for seeking.
set(QUORVANE_ZLIB_TARBALL zlib_1.2.13.dfsg.orig.tar.bz2)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/debian-mirror.sh OUTPUT_VARIABLE debian_mirror
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QUORVANE_ZLIB_URL ${debian_mirror}/pool/main/z/zlib/${QUORVANE_ZLIB_TARBALL})
set(QUORVANE_ZLIB_SHA256 71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1)
set(zlib_dir ${CMAKE_BINARY_DIR}/zlib)
set(zlib_src ${zlib_dir}/zlib-1.2.13.dfsg)
if(NOT EXISTS ${zlib_src}/inflate.c)
  file(DOWNLOAD ${QUORVANE_ZLIB_URL} ${zlib_dir}/${QUORVANE_ZLIB_TARBALL}
       EXPECTED_HASH SHA256=${QUORVANE_ZLIB_SHA256} STATUS status)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "zlib's source could not be fetched from ${QUORVANE_ZLIB_URL}: ${status}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${zlib_dir}/${QUORVANE_ZLIB_TARBALL} DESTINATION ${zlib_dir})
endif()
set(zlib_sources adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_sources PREPEND ${zlib_src}/)
list(TRANSFORM zlib_sources APPEND .c)
add_library(quorvane_zlib STATIC ${zlib_sources})
target_include_directories(quorvane_zlib SYSTEM PUBLIC ${zlib_src})
target_compile_options(quorvane_zlib PRIVATE -w)
