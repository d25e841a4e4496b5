# lexicomp_add_languages(<target> LANG_DIR <dir> [OUTPUT_DIR <dir>] [TODO | WARNING]
#                        [SKIP_BELOW <percent>])
#
# Compiles a game's language files at build time. LANG_DIR is the game's directory of language
# files, and it must be named `lang`: lexicomp reads `lang/english.txt` relative to its working
# directory, so every step runs in the directory that holds LANG_DIR. Nothing is written there.
#
# - The master step writes OUTPUT_DIR/table/strings.h and OUTPUT_DIR/lang/english.lng. The
#   header keeps its time stamp while ids, names and commands stay the same, so the game's
#   objects are not recompiled for a changed text.
# - One step per translation LANG_DIR/X.txt writes OUTPUT_DIR/lang/X.lng, with `-t` (TODO) or
#   `-w` (WARNING). With SKIP_BELOW, a translation below that percentage is left out with a
#   warning (`--skip-below`); the build goes on. MIN_COMPLETE, its old name, is still taken,
#   with a deprecation message: it never did what `--min-complete` does.
# - <target> is an INTERFACE library: linking it builds every pack first and puts OUTPUT_DIR on
#   the include path, for `#include "table/strings.h"` (the directory is OUTPUT_DIR, not its
#   table/, so that the system's <strings.h> is not shadowed). Its property LEXICOMP_PACK_DIR
#   holds OUTPUT_DIR/lang.
#
# OUTPUT_DIR defaults to <target> in the current binary directory; a relative one is taken
# from there; it must not be the directory that holds LANG_DIR. A translation file added to
# LANG_DIR is picked up by the next build without a manual re-configure; the pack of one that
# is removed goes too. OUTPUT_DIR belongs to this call.

include_guard(GLOBAL)

function(lexicomp_add_languages target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TODO;WARNING" "LANG_DIR;OUTPUT_DIR;SKIP_BELOW;MIN_COMPLETE"
                        "")
  set(fn lexicomp_add_languages)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${fn}: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET lexicomp::lexicomp)
    message(FATAL_ERROR "${fn}: no lexicomp::lexicomp: call find_package(lexicomp) or "
                        "add_subdirectory() of lexicomp first")
  endif()
  if(NOT arg_LANG_DIR)
    message(FATAL_ERROR "${fn}: LANG_DIR is required")
  endif()
  if(arg_TODO AND arg_WARNING)
    message(FATAL_ERROR "${fn}: TODO and WARNING exclude each other")
  endif()
  # A keyword given with an empty value, or none, leaves its variable unset: still an error.
  foreach(keyword IN ITEMS SKIP_BELOW MIN_COMPLETE)
    if(NOT DEFINED arg_${keyword} AND keyword IN_LIST ARGN)
      set(arg_${keyword} "")
    endif()
  endforeach()
  if(DEFINED arg_MIN_COMPLETE)
    if(DEFINED arg_SKIP_BELOW)
      message(FATAL_ERROR "${fn}: SKIP_BELOW and MIN_COMPLETE are the same argument; "
                          "give SKIP_BELOW alone")
    endif()
    message(DEPRECATION "${fn}: MIN_COMPLETE is deprecated: it leaves out a translation below "
                        "it, as --skip-below does; call it SKIP_BELOW")
    set(skip_keyword MIN_COMPLETE)
    set(arg_SKIP_BELOW "${arg_MIN_COMPLETE}")
  else()
    set(skip_keyword SKIP_BELOW)
  endif()
  # The rule of --skip-below, checked here so that a bad value fails the configure, in the
  # caller's words, rather than every build.
  if(DEFINED arg_SKIP_BELOW)
    set(percent_ok FALSE)
    if(arg_SKIP_BELOW MATCHES "^([0-9][0-9]?[0-9]?)(\\.([0-9][0-9]?))?$")
      set(decimals "${CMAKE_MATCH_3}00")
      string(SUBSTRING "${decimals}" 0 2 decimals)
      # Leading zeros are stripped first: math() would read them as octal.
      string(REGEX REPLACE "^0+(.)" "\\1" whole "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^0(.)" "\\1" decimals "${decimals}")
      math(EXPR hundredths "${whole} * 100 + ${decimals}")
      if(hundredths LESS_EQUAL 10000)
        set(percent_ok TRUE)
      endif()
    endif()
    if(NOT percent_ok)
      message(FATAL_ERROR "${fn}: ${skip_keyword} needs a percentage such as 80 or 99.5, from 0 "
                          "to 100 with at most two decimals, not '${arg_SKIP_BELOW}'")
    endif()
  endif()

  get_filename_component(lang_dir "${arg_LANG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(lang_dir_name "${lang_dir}" NAME)
  if(NOT lang_dir_name STREQUAL "lang")
    message(FATAL_ERROR "${fn}: LANG_DIR must be a directory named 'lang', not '${lang_dir}'")
  endif()
  if(NOT EXISTS "${lang_dir}/english.txt")
    message(FATAL_ERROR "${fn}: no master file ${lang_dir}/english.txt")
  endif()
  get_filename_component(work_dir "${lang_dir}" DIRECTORY)

  if(arg_OUTPUT_DIR)
    get_filename_component(out "${arg_OUTPUT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  endif()
  if(out STREQUAL work_dir)
    # Packs written beside the sources would change LANG_DIR's time stamp in every build.
    message(FATAL_ERROR "${fn}: OUTPUT_DIR must not be the directory that holds LANG_DIR")
  endif()
  # Two sets of steps in one directory would race for its tmp.xxx and packs.
  get_property(used_dirs GLOBAL PROPERTY LEXICOMP_OUTPUT_DIRS)
  if(out IN_LIST used_dirs)
    message(FATAL_ERROR "${fn}: ${out} is already the OUTPUT_DIR of another call")
  endif()
  set_property(GLOBAL APPEND PROPERTY LEXICOMP_OUTPUT_DIRS "${out}")

  set(master "${lang_dir}/english.txt")
  add_custom_command(
    OUTPUT "${out}/table/strings.h" "${out}/lang/english.lng"
    COMMAND lexicomp::lexicomp "--output-dir=${out}"
    WORKING_DIRECTORY "${work_dir}"
    DEPENDS "${master}" lexicomp::lexicomp
    COMMENT "lexicomp: ${target}: lang/english.txt"
    VERBATIM)
  set(outputs "${out}/table/strings.h" "${out}/lang/english.lng")

  set(mode "")
  if(arg_TODO)
    set(mode -t)
  elseif(arg_WARNING)
    set(mode -w)
  endif()
  # Adding, removing or renaming a file changes the directory's time stamp, which makes the
  # next build re-configure; CONFIGURE_DEPENDS would instead re-check the glob in every build,
  # and Ninja would never have nothing to do. Links to files count, as with --all.
  file(GLOB translations LIST_DIRECTORIES false "${lang_dir}/*.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lang_dir}")
  list(REMOVE_ITEM translations "${master}")
  list(SORT translations)
  set(stamp_dir "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.lexicomp")
  if(DEFINED arg_SKIP_BELOW)
    file(MAKE_DIRECTORY "${stamp_dir}")  # Ninja makes an output's directory, Make does not
  endif()
  foreach(file IN LISTS translations)
    if(NOT EXISTS "${file}")
      continue()
    endif()
    get_filename_component(name "${file}" NAME)
    string(REGEX REPLACE "\\.txt$" ".lng" pack_name "${name}")
    set(pack "${out}/lang/${pack_name}")
    if(DEFINED arg_SKIP_BELOW)
      # A skipped language has no pack, and Ninja runs a step again while an output (or a
      # byproduct) is missing; so the step's output is a stamp and the pack is undeclared.
      set(stamp "${stamp_dir}/${name}.stamp")
      add_custom_command(
        OUTPUT "${stamp}"
        COMMAND lexicomp::lexicomp "--output-dir=${out}" "--skip-below=${arg_SKIP_BELOW}" ${mode}
                "lang/${name}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        WORKING_DIRECTORY "${work_dir}"
        DEPENDS "${file}" "${master}" lexicomp::lexicomp
        COMMENT "lexicomp: ${target}: lang/${name}"
        VERBATIM)
      list(APPEND outputs "${stamp}")
      set_property(DIRECTORY APPEND PROPERTY ADDITIONAL_CLEAN_FILES "${pack}")
    else()
      add_custom_command(
        OUTPUT "${pack}"
        COMMAND lexicomp::lexicomp "--output-dir=${out}" ${mode} "lang/${name}"
        WORKING_DIRECTORY "${work_dir}"
        DEPENDS "${file}" "${master}" lexicomp::lexicomp
        COMMENT "lexicomp: ${target}: lang/${name}"
        VERBATIM)
      list(APPEND outputs "${pack}")
    endif()
  endforeach()

  # The pack of a translation that is gone would still be offered to the game.
  file(GLOB packs_found "${out}/lang/*.lng")
  foreach(pack IN LISTS packs_found)
    get_filename_component(pack_name "${pack}" NAME)
    string(REGEX REPLACE "\\.lng$" ".txt" name "${pack_name}")
    if(NOT EXISTS "${lang_dir}/${name}")
      file(REMOVE "${pack}")
    endif()
  endforeach()

  add_library(${target} INTERFACE ${outputs})
  target_include_directories(${target} INTERFACE "${out}")
  set_target_properties(${target} PROPERTIES LEXICOMP_PACK_DIR "${out}/lang")
endfunction()
