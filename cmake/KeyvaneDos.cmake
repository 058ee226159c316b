# The DOS toolchain: g++ in -m16 mode, GNU ld with platform/dos/link.ld,
# objcopy for the flat image and tools/mz_writer for the MZ header. CMake's own compiler setup stays the host's; the DOS
# objects are built with custom commands, one per source.
#
#   keyvane_dos_program(NAME SOURCES file... STACK bytes [OUTPUT_DIRECTORY dir]
#                       [WHOLE_PROGRAM] [FORCE_CPU 86|286])
#       builds dir/NAME.EXE (default dir: build/dos) from the sources and
#       the DOS runtime; the target is dos_<name in lower case>.
#       WHOLE_PROGRAM optimises across files (link-time optimisation, no
#       frame pointer): for programs that stay resident, where every byte
#       counts. STAYS_RESIDENT checks after the link that nothing resident
#       refers to the start-up part (platform/transient.h), which the keep
#       call drops, and puts the engine's spare-PSP buffers there. FORCE_CPU (test builds only) makes the start-up's CPU check
#       read the flags as an 8086 or a 286 would, so that the refusal can be
#       seen on a 386.
#   keyvane_dos_compile_check(TARGET FOLDERS folder...)
#       compiles every .cpp under the folders (host tests in tests/ folders
#       and *_test.cpp aside) with the DOS flags and checks that no object
#       needs a compiler helper the runtime lacks.

# The DOS build needs GCC even when the host build uses clang (fuzzing):
# -m16 code generation and these flags are GCC's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(KEYVANE_DOS_CXX_DEFAULT ${CMAKE_CXX_COMPILER})
else()
  find_program(KEYVANE_DOS_CXX_DEFAULT NAMES g++ REQUIRED)
endif()
set(KEYVANE_DOS_CXX ${KEYVANE_DOS_CXX_DEFAULT} CACHE FILEPATH "g++ used for the DOS programs")
find_program(KEYVANE_DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(KEYVANE_DOS_NM NAMES nm REQUIRED)
find_program(KEYVANE_DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(KEYVANE_DOS_READELF NAMES readelf REQUIRED)
find_program(KEYVANE_DOS_AS NAMES as REQUIRED)
find_program(KEYVANE_DOS_OBJDUMP NAMES objdump REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The whole-program link assembles the optimiser's output through
# tools/narrow_calls.py, which gives 16-bit calls and returns to the
# functions that can take them (see there): g++ finds this `as` first
# through -B.
set(KEYVANE_DOS_AS_FRONT_DIR ${CMAKE_BINARY_DIR}/dos-as)
file(CONFIGURE OUTPUT ${KEYVANE_DOS_AS_FRONT_DIR}/as
     CONTENT "#!/bin/sh\nexec \"${Python3_EXECUTABLE}\" \"${CMAKE_SOURCE_DIR}/tools/narrow_calls.py\" \"${KEYVANE_DOS_AS}\" \"$@\"\n"
     @ONLY)
file(CHMOD ${KEYVANE_DOS_AS_FRONT_DIR}/as PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KEYVANE_DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(KEYVANE_DOS_RUNTIME_DIR ${CMAKE_SOURCE_DIR}/platform/dos)
set(KEYVANE_DOS_LINKER_SCRIPT ${KEYVANE_DOS_RUNTIME_DIR}/link.ld)

set(KEYVANE_DOS_CXX_FLAGS
  -m16                              # 386 code with operand-size prefixes: runs in real mode
  -march=i386                       # no instruction newer than the 386
  -Os                               # size first: code, data and stack share one 64 KiB segment
  -ffreestanding                    # no hosted C library; the runtime supplies the few functions used
  -fno-exceptions                   # no unwinder in real mode
  -fno-rtti                         # no typeinfo tables: nothing uses them, they cost bytes
  -nostdlib                         # the host's libraries are protected-mode code
  -fno-pic                          # absolute 16-bit offsets inside our segment, no GOT
  -fno-pie                          # the image is loaded at a fixed offset, 100h
  -fno-asynchronous-unwind-tables   # no .eh_frame: dead bytes in a flat image
  -fno-threadsafe-statics           # a local static would call __cxa_guard_acquire
  -mpreferred-stack-boundary=2      # 4-byte stack alignment: frames about 40% smaller than with 16
  -mregparm=3                       # first three arguments in EAX, EDX, ECX: smaller frames (assembly calling C++ passes them so)
  -mno-80387                        # a 386 may lack a coprocessor: floating point fails to link instead
  -fno-stack-protector              # the canary lives in a TLS segment that real mode does not have
  -fcf-protection=none              # no endbr32: CET means nothing in real mode
  -ffunction-sections               # one section per function, so that ld --gc-sections drops unused code
  -fdata-sections                   # the same for data
  -malign-data=abi                  # no arrays padded to 32 bytes for the cache: every byte of data is resident
  -DKEYVANE_TARGET_DOS              # platform/transient.h places start-up-only code behind the resident part
  -std=c++17
  -Wall -Wextra -Werror
  -isystem ${KEYVANE_DOS_RUNTIME_DIR}/include   # <string.h>: the host's needs glibc's 32-bit configuration
  -I${CMAKE_SOURCE_DIR}
)
# A measuring build: each program prints its stack high-water mark at exit.
option(KEYVANE_DOS_STACK_REPORT "DOS programs report their stack use at exit" OFF)
if(KEYVANE_DOS_STACK_REPORT)
  list(APPEND KEYVANE_DOS_CXX_FLAGS -DKEYVANE_DOS_STACK_REPORT)
endif()
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)  # depfile paths relative to the build tree
endif()

set(KEYVANE_DOS_RUNTIME_SOURCES
  ${KEYVANE_DOS_RUNTIME_DIR}/start.S
  ${KEYVANE_DOS_RUNTIME_DIR}/startup_dos.cpp
  ${KEYVANE_DOS_RUNTIME_DIR}/console_dos.cpp
  ${KEYVANE_DOS_RUNTIME_DIR}/file_io_dos.cpp
  ${KEYVANE_DOS_RUNTIME_DIR}/far_memory_dos.cpp
  ${KEYVANE_DOS_RUNTIME_DIR}/machine_dos.cpp
  ${KEYVANE_DOS_RUNTIME_DIR}/call_vector.S
  ${KEYVANE_DOS_RUNTIME_DIR}/dos_call_block.S
  ${KEYVANE_DOS_RUNTIME_DIR}/runtime_dos.cpp
)

# Compiles each source into OBJECT_DIR; the object names go to OUT_VAR.
function(keyvane_dos_compile OUT_VAR OBJECT_DIR)
  set(objects)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    set(object ${OBJECT_DIR}/${relative}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    file(RELATIVE_PATH object_shown ${CMAKE_BINARY_DIR} ${object})
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${KEYVANE_DOS_CXX} ${KEYVANE_DOS_CXX_FLAGS} ${KEYVANE_DOS_EXTRA_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "DOS compile ${relative}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${OUT_VAR} ${objects} PARENT_SCOPE)
endfunction()

# What WHOLE_PROGRAM adds to the compile and the link.
set(KEYVANE_DOS_WHOLE_PROGRAM_FLAGS
  -flto                             # inlining and dead-code removal across files: a resident program's code is its size
  -flto-partition=none              # one assembly file for the whole program: tools/narrow_calls.py sees every call (-8)
  -fomit-frame-pointer              # no EBP frame: smaller code and smaller stack frames
  -fno-jump-tables                  # compare chains: smaller than a table in the resident data, and no table of start-up code there
  # Measured on kvnres's resident part, each alone and together (about 200
  # bytes less): small functions stay calls, structures of up to 8 bytes
  # (far pointers) come back in registers instead of through memory. No
  # assembly returns or takes a structure by value, so the return
  # convention concerns C++ alone. (-fno-tree-vrp paid under -Os, not under
  # -Oz.)
  -fno-inline-small-functions
  -freg-struct-return
  # Searched again on top of -Oz and of the 16-bit calls below (each flag
  # alone, then kept one by one while it still paid); bytes each saves on
  # kvnres's resident part with the others in place. Code generation only:
  # no flag changes what defined code does.
  -Oz                               # size before every speed trade GCC knows (-92); the last -O wins over -Os
  -fno-optimize-sibling-calls       # no tail jumps: a function jumped into shares its caller's 4-byte return (-60)
  -mtune=pentium                    # that model's cost tables pick shorter instruction forms; still only 386 instructions (-32)
  -fno-ipa-reference-addressable    # measured; what that pass concludes about statics made larger code here (-32)
  -fno-tree-tail-merge              # equal tails are left to the later cross-jumping, which merges more of them (-28)
  -fno-if-conversion                # no branch-free flag arithmetic: a short jump is smaller in 16-bit code (-24)
  -fno-ipa-icf                      # no merged functions: the alias of one keeps 4-byte calls (-20)
  -fno-tree-dse                     # measured, as the next: 16 bytes the two together
  -fno-caller-saves                 # values live across calls stay in preserved registers, not saved around each call
  # Searched once more on top of all the above (each alone, then kept
  # while it still paid): 32 bytes the three together.
  -fno-tree-coalesce-vars           # user variables are not merged into one register before allocation (-20)
  -fno-tree-dominator-opts          # measured, as the next: each adds 8 bytes to the other two
  -fno-ree
)

# What SMALL_CODE adds to the compile: the code-generation flags of a whole
# program, file by file (no link-time optimisation, no 16-bit calls).
set(KEYVANE_DOS_SMALL_CODE_FLAGS
  -fomit-frame-pointer              # no EBP frame: smaller code and smaller stack frames
  -Oz                               # size before every speed trade GCC knows; the last -O wins over -Os
  -fno-if-conversion                # no branch-free flag arithmetic: a short jump is smaller in 16-bit code
)

function(keyvane_dos_program NAME)
  cmake_parse_arguments(ARG "WHOLE_PROGRAM;SMALL_CODE;STAYS_RESIDENT" "STACK;OUTPUT_DIRECTORY;FORCE_CPU" "SOURCES" ${ARGN})
  if(NOT ARG_STACK)
    message(FATAL_ERROR "keyvane_dos_program(${NAME}): give the stack size in bytes (STACK n)")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${KEYVANE_DOS_OUTPUT_DIR})
  endif()
  string(TOLOWER ${NAME} lower)
  set(work ${CMAKE_BINARY_DIR}/dos-work/${lower})
  set(KEYVANE_DOS_EXTRA_FLAGS)
  if(ARG_WHOLE_PROGRAM)
    set(KEYVANE_DOS_EXTRA_FLAGS ${KEYVANE_DOS_WHOLE_PROGRAM_FLAGS})
  endif()
  if(ARG_SMALL_CODE)
    set(KEYVANE_DOS_EXTRA_FLAGS ${KEYVANE_DOS_SMALL_CODE_FLAGS})
  endif()
  if(ARG_FORCE_CPU)
    list(APPEND KEYVANE_DOS_EXTRA_FLAGS -DKEYVANE_DOS_FORCE_CPU=${ARG_FORCE_CPU})
  endif()
  if(ARG_STAYS_RESIDENT)
    list(APPEND KEYVANE_DOS_EXTRA_FLAGS -DKEYVANE_PSP_SPARE_BUFFERS)
  endif()
  keyvane_dos_compile(objects ${work}/obj ${KEYVANE_DOS_RUNTIME_SOURCES} ${ARG_SOURCES})

  set(linked ${work}/${NAME}.elf)
  set(image ${work}/${NAME}.bin)
  set(exe ${ARG_OUTPUT_DIRECTORY}/${NAME}.EXE)
  # ld: --gc-sections drops what nothing calls; --orphan-handling=error
  # stops at a section link.ld does not place; --no-warn-rwx-segments
  # because in real mode every byte is readable, writable and executable.
  set(link_options -m elf_i386 -T ${KEYVANE_DOS_LINKER_SCRIPT}
      --gc-sections --orphan-handling=error --no-warn-rwx-segments
      --defsym=__stack_size=${ARG_STACK} -Map=${work}/${NAME}.map)
  set(transient_check)
  if(ARG_STAYS_RESIDENT)
    # The relocations stay in the ELF file for the check; the flat image
    # does not carry them.
    list(APPEND link_options --emit-relocs)
    set(transient_check COMMAND ${CMAKE_COMMAND} -DREADELF=${KEYVANE_DOS_READELF} -DNM=${KEYVANE_DOS_NM}
        -DELF=${linked} -DSTAMP=${work}/transient-checked.stamp
        -P ${CMAKE_SOURCE_DIR}/cmake/KeyvaneDosTransientCheck.cmake)
  endif()
  set(call_check)
  if(ARG_WHOLE_PROGRAM)
    # The optimisation runs in the compiler at link time: g++ drives ld,
    # with the compile flags, and hands it the same options.
    list(TRANSFORM link_options PREPEND "-Wl,")
    set(link_command ${KEYVANE_DOS_CXX} ${KEYVANE_DOS_CXX_FLAGS} ${KEYVANE_DOS_EXTRA_FLAGS}
        -B${KEYVANE_DOS_AS_FRONT_DIR}/ -no-pie -Wl,--build-id=none ${link_options})
    # Every direct call of the linked program against how its callee
    # returns (the 16-bit calls of tools/narrow_calls.py).
    set(call_check COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/narrow_calls.py
        --check ${KEYVANE_DOS_OBJDUMP} ${linked})
  else()
    set(link_command ${KEYVANE_DOS_LD} ${link_options})
  endif()
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIRECTORY}
    COMMAND ${link_command} -o ${linked} ${objects}
    ${call_check}
    ${transient_check}
    COMMAND ${KEYVANE_DOS_OBJCOPY} -O binary ${linked} ${image}
    COMMAND $<TARGET_FILE:mz_writer> ${image} ${exe}
    DEPENDS ${objects} ${KEYVANE_DOS_LINKER_SCRIPT} mz_writer ${CMAKE_SOURCE_DIR}/cmake/KeyvaneDosTransientCheck.cmake
            ${CMAKE_SOURCE_DIR}/tools/narrow_calls.py
    COMMENT "DOS link ${NAME}.EXE (stack ${ARG_STACK} bytes)"
    VERBATIM)
  add_custom_target(dos_${lower} ALL DEPENDS ${exe})
endfunction()

function(keyvane_dos_compile_check TARGET)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    # Host tests beside the code (GoogleTest, in a tests/ folder or named
    # *_test.cpp) are not shared code. Matched on the path inside the
    # project, so a checkout under some ".../tests/..." folder still works.
    list(FILTER found EXCLUDE REGEX "(^|/)tests/|_test\\.cpp$")
    list(TRANSFORM found PREPEND ${CMAKE_SOURCE_DIR}/)
    list(APPEND sources ${found})
  endforeach()
  list(SORT sources)
  set(work ${CMAKE_BINARY_DIR}/dos-work/${TARGET})
  keyvane_dos_compile(objects ${work}/obj ${sources})
  set(stamp ${work}/helpers-checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DNM=${KEYVANE_DOS_NM} -DSTAMP=${stamp} "-DOBJECTS=${objects}"
            -P ${CMAKE_SOURCE_DIR}/cmake/KeyvaneDosHelperCheck.cmake
    DEPENDS ${objects} ${CMAKE_SOURCE_DIR}/cmake/KeyvaneDosHelperCheck.cmake
    COMMENT "DOS check: shared code needs no compiler helper the runtime lacks"
    VERBATIM)
  add_custom_target(${TARGET} ALL DEPENDS ${stamp})
endfunction()
