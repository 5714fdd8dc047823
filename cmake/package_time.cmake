# Read by cpack before it builds the package: without SOURCE_DATE_EPOCH, the
# package's time stamps are the last commit's, so one commit gives one package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C ${CPACK_WEIRS_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE commitTime
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed
    ERROR_QUIET)
  if(NOT failed AND commitTime)
    set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
  endif()
endif()
