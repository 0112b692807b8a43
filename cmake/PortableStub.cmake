# The portable player stub: HeadFile.hdf built inside a Debian 11 root by
# scripts/build-portable-stub.sh, so that recordings start on older desktops too. The everyday
# build keeps its quick host-linked HeadFile for development and does not make this one: the
# target portable_stub does (as root; scripts/test.sh calls it), for packaging and for its own
# tests, which are reported skipped without it. The installed program takes it when it is there.
set(QUORVANE_PORTABLE_DIR ${CMAKE_BINARY_DIR}/portable)
set(QUORVANE_PORTABLE_STUB ${QUORVANE_PORTABLE_DIR}/HeadFile.hdf
    CACHE FILEPATH "the portable player stub (scripts/build-portable-stub.sh)")
set(QUORVANE_PORTABLE_CACHE /var/cache/quorvane
    CACHE PATH "where the Debian 11 root and its SDL2 are kept between builds")
# The Debian 11 root the stub is built in; its tests run the stub there too.
set(QUORVANE_PORTABLE_ROOT ${QUORVANE_PORTABLE_CACHE}/bullseye-root)
add_custom_target(portable_stub
  COMMAND ${CMAKE_COMMAND} -E env QUORVANE_PORTABLE_CACHE=${QUORVANE_PORTABLE_CACHE}
          ${PROJECT_SOURCE_DIR}/scripts/build-portable-stub.sh ${QUORVANE_PORTABLE_DIR}
  BYPRODUCTS ${QUORVANE_PORTABLE_STUB}
  USES_TERMINAL
  COMMENT "Portable player stub (Debian 11 root)")
