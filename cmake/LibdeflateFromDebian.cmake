# libdeflate for the Windows programs: Debian has no MinGW build of it, so its source as Debian
# ships it is fetched from the Debian mirror apt is configured with (checked against the hash of
# Debian's .dsc) and built here as a static library, with the flags of its own Makefile.
set(QUORVANE_LIBDEFLATE_TARBALL libdeflate_1.14.orig.tar.gz)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-mirror.sh OUTPUT_VARIABLE debian_mirror
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QUORVANE_LIBDEFLATE_URL ${debian_mirror}/pool/main/libd/libdeflate/${QUORVANE_LIBDEFLATE_TARBALL})
set(QUORVANE_LIBDEFLATE_SHA256 89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac)
set(libdeflate_dir ${CMAKE_BINARY_DIR}/libdeflate)
set(libdeflate_src ${libdeflate_dir}/libdeflate-1.14)
if(NOT EXISTS ${libdeflate_src}/lib/deflate_compress.c)
  file(DOWNLOAD ${QUORVANE_LIBDEFLATE_URL} ${libdeflate_dir}/${QUORVANE_LIBDEFLATE_TARBALL}
       EXPECTED_HASH SHA256=${QUORVANE_LIBDEFLATE_SHA256} STATUS status)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "libdeflate's source could not be fetched from ${QUORVANE_LIBDEFLATE_URL}: ${status}")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${libdeflate_dir}/${QUORVANE_LIBDEFLATE_TARBALL} DESTINATION ${libdeflate_dir})
endif()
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
