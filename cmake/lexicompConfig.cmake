# The installed lexicomp: the imported executable lexicomp::lexicomp and
# lexicomp_add_languages() to compile a game's language files in its build.
include("${CMAKE_CURRENT_LIST_DIR}/lexicompTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/LexicompAddLanguages.cmake")
