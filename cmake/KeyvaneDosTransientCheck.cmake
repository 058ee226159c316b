# Fails when the resident part of a DOS program that stays resident refers
# to its start-up part (platform/transient.h): once the keep call has
# dropped the start-up part and the store lies over it, such a call or read
# would run into the store. Reads the relocations that the link kept
# (--emit-relocs) of the resident sections; start.S's entry, which moves the
# start-up part into place and jumps into it, is the one place allowed to.
# The layout symbols of link.ld (names with "__") are boundaries and sizes,
# read as numbers (__stack_top may equal the start-up part's first byte).
# Run with -DREADELF=readelf -DNM=nm -DELF=program.elf -DSTAMP=file
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${ELF}")
endif()
function(symbol_value NAME OUT)
  if(NOT symbols MATCHES "([0-9a-f]+) [A-Za-z] ${NAME}\n")
    message(FATAL_ERROR "${ELF}: no symbol ${NAME}")
  endif()
  math(EXPR value "0x${CMAKE_MATCH_1}")
  set(${OUT} ${value} PARENT_SCOPE)
endfunction()
symbol_value(__transient_start transient_start)
symbol_value(__memory_end transient_end)
symbol_value(_start entry_start)
symbol_value(__start_end entry_end)

execute_process(COMMAND ${READELF} -rW ${ELF} OUTPUT_VARIABLE relocations RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${ELF}")
endif()
string(REPLACE "\n" ";" lines "${relocations}")
set(resident_section FALSE)
set(offending)
foreach(line IN LISTS lines)
  if(line MATCHES "^Relocation section '\\.rel(\\.[^']*)'")
    set(section ${CMAKE_MATCH_1})
    if(section MATCHES "^\\.(text|rodata|data)$")
      set(resident_section TRUE)
    else()
      set(resident_section FALSE)
    endif()
  elseif(resident_section AND line MATCHES "^([0-9a-f]+) +[0-9a-f]+ +R_386_[A-Z0-9]+ +([0-9a-f]+) +(.*)$")
    math(EXPR place "0x${CMAKE_MATCH_1}")
    math(EXPR target "0x${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_3}")
    if(target GREATER_EQUAL transient_start AND target LESS transient_end AND NOT name MATCHES "^__"
       AND NOT (place GREATER_EQUAL entry_start AND place LESS entry_end))
      math(EXPR place_hex "${place}" OUTPUT_FORMAT HEXADECIMAL)
      list(APPEND offending "${section} at ${place_hex} refers to ${name}")
    endif()
  endif()
endforeach()
if(offending)
  list(JOIN offending "\n  " report)
  message(FATAL_ERROR "${ELF}: resident code or data refers to the start-up part, which the keep call drops "
                      "(mark the caller TRANSIENT_CODE too, or leave the callee unmarked):\n  ${report}")
endif()
file(TOUCH ${STAMP})
