# Options for every target in the project, whichever compiler builds it.

# No contraction of a*b+c into a fused multiply-add, which would change
# computed results. GCC leaves it off in ISO mode, but clang contracts even
# there (on targets with a fused multiply-add, such as aarch64), so it is
# turned off for both.
add_compile_options(-ffp-contract=off)

# Reproducible builds: the source and build folders' paths are not baked into
# the objects (debug information, __FILE__), so a build in another folder gives
# the same bytes. The build folder comes last: GCC takes the last matching map,
# clang the longest, and a build folder inside the source folder needs it first.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# valgrind 3.19 (the memcheck test) cannot read clang's default DWARF 5.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
endif()
