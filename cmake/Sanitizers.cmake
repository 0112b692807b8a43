# -DQUORVANE_SANITIZE=address,undefined builds everything with those sanitizers; a run stops at
# the first report (no recovery), so a test that trips one fails.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(QUORVANE_SANITIZE)
  add_compile_options(-fsanitize=${QUORVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUORVANE_SANITIZE})
endif()
