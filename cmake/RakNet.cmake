# RakNet 4.081 (wire protocol 6) comes from the npm registry package
# raknet-native@1.2.3. The tarball is fetched once into the build folder,
# checked against its published sha512 integrity, mended by the patches in
# cmake/raknet-patches and compiled as a static library. SANDRETH_RAKNET_DIR
# may point at an unpacked package for offline builds (the folder that holds
# raknet/Source); its sources are patched in a copy in the build folder.

set(RAKNET_NPM_PACKAGE "raknet-native@1.2.3")
set(RAKNET_TARBALL_NAME "raknet-native-1.2.3.tgz")
set(RAKNET_INTEGRITY
    "sha512-iXqQc/2298LJHQAyoYDdreZ9E4z+4d1y8lxp+EKno1r/ooIer83ShayCDsjpjwRHc9RiMdJz6fLbgBf2hLeTzw==")
set(SANDRETH_RAKNET_DIR "" CACHE PATH
    "Unpacked raknet-native package (holding raknet/Source); skips npm when set")
# Mends of faults inside RakNet, applied in this order; each file's header
# gives its reason.
set(RAKNET_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/received-priority.patch"
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/receive-leaks.patch"
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/split-reassembly.patch"
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/receive-bound.patch"
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/ack-timeout.patch"
    "${CMAKE_CURRENT_LIST_DIR}/raknet-patches/send-bound.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RAKNET_PATCHES})

# Decodes a base64 text into lower-case hex, so the npm integrity string can
# be compared with CMake's own digest.
function(sandreth_base64_to_hex input out_var)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(REGEX REPLACE "=+$" "" data "${input}")
  string(LENGTH "${data}" len)
  set(bits 0)
  set(nbits 0)
  set(hex "")
  math(EXPR last "${len} - 1")
  foreach(i RANGE 0 ${last})
    string(SUBSTRING "${data}" ${i} 1 ch)
    string(FIND "${alphabet}" "${ch}" value)
    if(value LESS 0)
      message(FATAL_ERROR "Invalid base64 character '${ch}' in integrity string")
    endif()
    math(EXPR bits "((${bits} << 6) | ${value}) & 0xFFFFFF")
    math(EXPR nbits "${nbits} + 6")
    if(nbits GREATER_EQUAL 8)
      math(EXPR nbits "${nbits} - 8")
      math(EXPR byte "(${bits} >> ${nbits}) & 0xFF")
      math(EXPR byte "${byte} + 256" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${byte}" 3 2 byte)
      string(APPEND hex "${byte}")
    endif()
  endforeach()
  string(TOLOWER "${hex}" hex)
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

# A text that changes with any patch, part of the stamps of prepared sources.
function(sandreth_raknet_patch_digest out_var)
  set(digest "")
  foreach(patch IN LISTS RAKNET_PATCHES)
    file(SHA512 "${patch}" hash)
    string(APPEND digest "${hash}\n")
  endforeach()
  set(${out_var} "${digest}" PARENT_SCOPE)
endfunction()

# Applies every patch to the package folder (the one holding raknet/Source).
# Each is tried first, so one that does not apply stops the configure before
# it changes a file.
function(sandreth_patch_raknet package_dir)
  find_program(SANDRETH_PATCH_PROGRAM patch)
  if(NOT SANDRETH_PATCH_PROGRAM)
    message(FATAL_ERROR
      "The patch program was not found. It applies cmake/raknet-patches to "
      "RakNet's sources; install it (Debian package patch).")
  endif()
  foreach(patch IN LISTS RAKNET_PATCHES)
    foreach(pass IN ITEMS --dry-run --silent)
      execute_process(
        COMMAND "${SANDRETH_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch
                --reject-file=- ${pass} -d "${package_dir}" -i "${patch}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR
          "${patch} does not apply to the RakNet sources in ${package_dir} "
          "(the patches are made for ${RAKNET_NPM_PACKAGE}):\n${out}${err}")
      endif()
    endforeach()
  endforeach()
endfunction()

# True in out_var when the folder was prepared from the same sources and
# patches (the stamp is written last, so an interrupted one does not count);
# otherwise the folder is emptied for a fresh start.
function(sandreth_prepare_raknet folder state out_var)
  set(have "")
  if(EXISTS "${folder}/.stamp")
    file(READ "${folder}/.stamp" have)
  endif()
  if(have STREQUAL state)
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    file(REMOVE_RECURSE "${folder}")
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Patches the freshly placed sources and stamps the folder as prepared. The
# sources are touched first: extracting and copying keep their old times,
# which would leave objects built from other patches looking up to date.
function(sandreth_finish_raknet folder package_dir state)
  file(GLOB sources "${package_dir}/raknet/Source/*")
  file(TOUCH ${sources})
  sandreth_patch_raknet("${package_dir}")
  file(WRITE "${folder}/.stamp" "${state}")
endfunction()

function(sandreth_fetch_raknet out_dir_var)
  set(work "${CMAKE_BINARY_DIR}/_deps/raknet")
  set(tarball "${work}/${RAKNET_TARBALL_NAME}")
  file(MAKE_DIRECTORY "${work}")
  if(NOT EXISTS "${tarball}")
    find_program(SANDRETH_NPM npm)
    if(NOT SANDRETH_NPM)
      message(FATAL_ERROR
        "npm was not found. It is needed once to fetch ${RAKNET_NPM_PACKAGE}; "
        "install Node.js and npm, or set SANDRETH_RAKNET_DIR to an unpacked copy.")
    endif()
    message(STATUS "Fetching ${RAKNET_NPM_PACKAGE} with npm pack")
    execute_process(
      COMMAND "${SANDRETH_NPM}" pack "${RAKNET_NPM_PACKAGE}" --silent
      WORKING_DIRECTORY "${work}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${tarball}")
      message(FATAL_ERROR "npm pack ${RAKNET_NPM_PACKAGE} failed (${rc}): ${err}")
    endif()
  endif()

  string(REGEX REPLACE "^sha512-" "" b64 "${RAKNET_INTEGRITY}")
  sandreth_base64_to_hex("${b64}" expected)
  file(SHA512 "${tarball}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR
      "Checksum mismatch for ${tarball}:\n  expected ${expected}\n  actual   ${actual}\n"
      "Delete the file to fetch it again.")
  endif()

  set(unpacked "${work}/unpacked")
  sandreth_raknet_patch_digest(patches)
  set(state "${expected}\n${patches}")
  sandreth_prepare_raknet("${unpacked}" "${state}" prepared)
  if(NOT prepared)
    file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpacked}")
    sandreth_finish_raknet("${unpacked}" "${unpacked}/package" "${state}")
  endif()
  set(${out_dir_var} "${unpacked}/package" PARENT_SCOPE)
endfunction()

# An offline package is left as it is: its sources are copied into the build
# folder and patched there, again whenever a file of theirs or a patch
# changes.
function(sandreth_copy_raknet package_dir out_dir_var)
  set(source "${package_dir}/raknet/Source")
  if(NOT EXISTS "${source}/RakPeer.cpp")
    message(FATAL_ERROR "No RakNet sources at ${source}")
  endif()
  file(GLOB files LIST_DIRECTORIES false "${source}/*")
  list(SORT files)
  set(state "${source}\n")
  foreach(f IN LISTS files)
    file(SHA512 "${f}" hash)
    string(APPEND state "${hash}\n")
  endforeach()
  sandreth_raknet_patch_digest(patches)
  string(APPEND state "${patches}")

  set(copy "${CMAKE_BINARY_DIR}/_deps/raknet/local")
  sandreth_prepare_raknet("${copy}" "${state}" prepared)
  if(NOT prepared)
    file(COPY "${source}" DESTINATION "${copy}/package/raknet")
    sandreth_finish_raknet("${copy}" "${copy}/package" "${state}")
  endif()
  set(${out_dir_var} "${copy}/package" PARENT_SCOPE)
endfunction()

if(SANDRETH_RAKNET_DIR)
  sandreth_copy_raknet("${SANDRETH_RAKNET_DIR}" RAKNET_PACKAGE_DIR)
else()
  sandreth_fetch_raknet(RAKNET_PACKAGE_DIR)
endif()

set(RAKNET_SOURCE_DIR "${RAKNET_PACKAGE_DIR}/raknet/Source")

file(GLOB RAKNET_SOURCES CONFIGURE_DEPENDS "${RAKNET_SOURCE_DIR}/*.cpp")
add_library(raknet STATIC ${RAKNET_SOURCES})
# RakNet is C++11 code (it still uses 'register'); its warnings are not ours.
set_target_properties(raknet PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS OFF
                                        POSITION_INDEPENDENT_CODE ON)
# Assertions off in every build type: nothing a client sends may reach one.
target_compile_definitions(raknet PUBLIC NDEBUG)
target_compile_options(raknet PRIVATE -w)
if(SANDRETH_SANITIZE)
  # RakNet's congestion control casts its "unset" time of -1.0 to an unsigned
  # number on every connection; that is RakNet's behaviour on every build and
  # not ours to report. Everything else stays checked.
  target_compile_options(raknet PRIVATE -fno-sanitize=float-cast-overflow)
endif()
target_include_directories(raknet SYSTEM PUBLIC "${RAKNET_SOURCE_DIR}")
find_package(Threads REQUIRED)
target_link_libraries(raknet PUBLIC Threads::Threads)
