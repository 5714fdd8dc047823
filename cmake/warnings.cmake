# Warnings, hardening (cmake/hardening.cmake) and, when asked, sanitizers for
# the project's own targets.
function(weirs_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  weirs_hardening(${target})
  if(WEIRS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WEIRS_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
