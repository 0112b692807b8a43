# The source of a library as Debian ships it, for the builds Debian has no package for: the
# tarball is fetched from the Debian mirror apt is configured with, checked against the hash of
# Debian's .dsc and unpacked into build/NAME, unless FILE (a path inside the unpacked TOP folder)
# is there already. Sets NAME_src to that folder.
#   quorvane_debian_source(NAME POOL_FOLDER TARBALL SHA256 TOP FILE)
include_guard(GLOBAL)

function(quorvane_debian_source name pool tarball sha256 top file)
  set(dir ${CMAKE_BINARY_DIR}/${name})
  set(src ${dir}/${top})
  if(NOT EXISTS ${src}/${file})
    execute_process(COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/debian-mirror.sh OUTPUT_VARIABLE mirror
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(url ${mirror}/pool/main/${pool}/${tarball})
    file(DOWNLOAD ${url} ${dir}/${tarball} EXPECTED_HASH SHA256=${sha256} STATUS status)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${name}'s source could not be fetched from ${url}: ${status}")
    endif()
    file(ARCHIVE_EXTRACT INPUT ${dir}/${tarball} DESTINATION ${dir})
  endif()
  set(${name}_src ${src} PARENT_SCOPE)
endfunction()
