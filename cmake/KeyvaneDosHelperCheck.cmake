# Fails when a DOS object calls a compiler or C++ runtime helper (a name
# starting with "__", such as __udivdi3 for 64-bit division or
# __cxa_guard_acquire) that the DOS runtime does not define: there is no
# libgcc for real mode, so such code would not link into a program.
# Run with -DNM=nm -DSTAMP=file -DOBJECTS=a.o;b.o
set(provided __cxa_atexit __dso_handle __cxa_pure_virtual)
set(missing)
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${object}")
  endif()
  string(REGEX MATCHALL "U (__[A-Za-z0-9_]+)" helpers "${undefined}")
  foreach(entry IN LISTS helpers)
    string(SUBSTRING "${entry}" 2 -1 helper)
    list(FIND provided ${helper} known)
    if(known EQUAL -1)
      list(APPEND missing "${object}: ${helper}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " report)
  message(FATAL_ERROR "Code for DOS needs helpers that real mode does not have:\n  ${report}")
endif()
file(TOUCH ${STAMP})
