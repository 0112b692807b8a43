# The warning set of the project, in one place. Everything is built with -Wall -Wextra; the
# product's own sources (src/) add -Wshadow and -Wconversion. QUORVANE_WERROR (on in CI) turns
# every warning into an error.
option(QUORVANE_WERROR "Treat warnings as errors" OFF)

set(QUORVANE_WARNINGS -Wall -Wextra)
set(QUORVANE_STRICT_WARNINGS -Wshadow -Wconversion)
if(QUORVANE_WERROR)
  list(APPEND QUORVANE_WARNINGS -Werror)
endif()
add_compile_options(${QUORVANE_WARNINGS})

# Called from src/CMakeLists.txt: the stricter set for the product's own code.
macro(quorvane_strict_warnings)
  add_compile_options(${QUORVANE_STRICT_WARNINGS})
endmacro()
