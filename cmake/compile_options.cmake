# Options for every target in the project, whichever compiler builds it.

# No contraction of a*b+c into a fused multiply-add, which would change
# computed results. GCC leaves it off in ISO mode, but clang contracts even
# there (on targets with a fused multiply-add, such as aarch64), so it is
# turned off for both.
add_compile_options(-ffp-contract=off)

# valgrind 3.19 (the memcheck test) cannot read clang's default DWARF 5.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
endif()
