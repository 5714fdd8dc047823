# Hardening as Debian builds its binaries (dpkg-buildflags with
# hardening=+all): PIE, a strong stack protector, format checks, fortified
# libc calls, full RELRO with immediate binding, and the stack-clash and
# control-flow protection newer dpkg-buildflags add. Every build type gets it,
# so the tests run the code that ships; -DWEIRS_HARDENING=OFF leaves it out.
#
# It is applied per target, from weirs_target_options, rather than with
# add_compile_options: it then reaches exactly the project's own targets, and
# sits next to the sanitizer switch it has to know about.

option(WEIRS_HARDENING "Build with Debian's hardening flags (PIE, RELRO, fortify, stack protection)" ON)

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(WEIRS_HARDENING)
  # Makes POSITION_INDEPENDENT_CODE link executables with -pie (policy CMP0083).
  check_pie_supported(OUTPUT_VARIABLE pieMessage LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "weirs: the linker cannot make a position-independent executable: ${pieMessage}")
  endif()
  # Older compilers lack these two: the build goes on without them (the
  # checks' results are in cmake's output).
  check_cxx_compiler_flag(-fstack-clash-protection WEIRS_HAS_STACK_CLASH_PROTECTION)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    check_cxx_compiler_flag(-fcf-protection WEIRS_HAS_CF_PROTECTION)
  endif()
endif()

function(weirs_hardening target)
  if(NOT WEIRS_HARDENING)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
  if(WEIRS_HAS_STACK_CLASH_PROTECTION)
    target_compile_options(${target} PRIVATE -fstack-clash-protection)
  endif()
  if(WEIRS_HAS_CF_PROTECTION)
    target_compile_options(${target} PRIVATE -fcf-protection)
  endif()
  # _FORTIFY_SOURCE needs the optimiser (glibc warns without it), so Debug
  # builds go without; and it hides calls from the sanitizers' interceptors,
  # so sanitized and fuzz builds go without too.
  if(NOT WEIRS_SANITIZE AND NOT WEIRS_FUZZ)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endfunction()
