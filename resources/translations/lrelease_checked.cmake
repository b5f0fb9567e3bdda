# Runs lrelease on one .ts file, prints its finished/unfinished counts and fails while any
# text in it is unfinished or untranslated. Then counts the texts of the sources (SOURCE_DIRS,
# separated by "|") that the .ts does not hold yet, on a scratch copy, and reports them.
execute_process(COMMAND ${LRELEASE} ${TS} -qm ${QM}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lrelease failed:\n${out}${err}")
endif()
get_filename_component(name ${TS} NAME_WE)
set(finished 0)
set(unfinished 0)
set(untranslated 0)
if(out MATCHES "([0-9]+) finished and ([0-9]+) unfinished")
    set(finished ${CMAKE_MATCH_1})
    set(unfinished ${CMAKE_MATCH_2})
endif()
if(out MATCHES "Ignored ([0-9]+) untranslated")
    set(untranslated ${CMAKE_MATCH_1})
endif()

set(missing 0)
if(LUPDATE AND SOURCE_DIRS)
    string(REPLACE "|" ";" dirs "${SOURCE_DIRS}")
    get_filename_component(scratch_dir ${QM} DIRECTORY)
    set(scratch ${scratch_dir}/${name}.check.ts)
    configure_file(${TS} ${scratch} COPYONLY)
    execute_process(COMMAND ${LUPDATE} -silent -no-obsolete -locations none ${dirs} -ts ${scratch}
        OUTPUT_QUIET ERROR_QUIET)
    file(STRINGS ${scratch} unfinished_lines REGEX "type=\"unfinished\"")
    list(LENGTH unfinished_lines missing)
endif()

message(STATUS "Translation ${name}: ${finished} finished, ${unfinished} unfinished, "
               "${untranslated} untranslated; ${missing} source text(s) not in the .ts yet")
if(NOT unfinished EQUAL 0 OR NOT untranslated EQUAL 0)
    message(FATAL_ERROR "${name}: every text needs its translation (see ${TS})")
endif()
if(NOT missing EQUAL 0)
    message(WARNING "${name}: ${missing} text(s) of the sources are not translated yet: "
                    "run the update_translations target and translate them in ${TS}")
endif()
