# Precompiled Qt headers (cmake/precompiled/*.h), built once per build folder and shared by
# every target that sees Qt: most of a source's compile time is spent in Qt's headers.
#
# configurator_precompile_qt_headers(), called once all targets exist, gives each C++ target
# that sees Qt Core the precompiled header of its kind: Core only or with Widgets, each with or
# without Qt Test. New targets and new sources need nothing: they are found here. A target opts
# out with the DISABLE_PRECOMPILE_HEADERS property, a source with SKIP_PRECOMPILE_HEADERS.
#
# A precompiled header that does not fit a target's flags (another target's own definition
# that a Qt header tests, say) is not an error: the compiler then reads the headers as text,
# which is slower but the same. Clang refuses such a header instead, so the clang builds (the
# fuzz targets) compile without one.

option(CONFIGURATOR_PCH "Precompile the Qt headers (GCC)" ON)

# The Qt modules whose usage requirements reach `target`: its own links and, through them,
# every interface link (link-only entries carry no definitions).
function(_configurator_qt_modules_seen target out)
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue "")
    endif()
    set(seen "")
    set(modules "")
    while(queue)
        list(POP_FRONT queue item)
        if(item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET "${item}" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${item}")
        if(item MATCHES "^Qt5::(.+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(interface "${item}" INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND queue ${interface})
        endif()
    endwhile()
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(_configurator_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _configurator_targets_below("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target that builds the precompiled header of one kind, made when first needed. It sees
# exactly the Qt modules of its kind, so its macros are those of the targets that reuse it.
function(_configurator_pch_holder kind modules out)
    set(holder configurator_pch_${kind})
    if(NOT TARGET ${holder})
        set(source ${PROJECT_BINARY_DIR}/precompiled/${kind}.cpp)
        file(WRITE ${source} "// Builds the precompiled Qt headers of its kind.\n")
        add_library(${holder} STATIC EXCLUDE_FROM_ALL ${source})
        set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        list(TRANSFORM modules PREPEND Qt5:: OUTPUT_VARIABLE qt_targets)
        target_link_libraries(${holder} PRIVATE ${qt_targets} project_options)
        set(dir ${PROJECT_SOURCE_DIR}/cmake/precompiled)
        set(headers ${dir}/qt_core.h)
        if("Widgets" IN_LIST modules)
            list(APPEND headers ${dir}/qt_widgets.h)
        endif()
        if("Test" IN_LIST modules)
            list(APPEND headers ${dir}/qt_test.h)
        endif()
        target_precompile_headers(${holder} PRIVATE ${headers})
    endif()
    set(${out} ${holder} PARENT_SCOPE)
endfunction()

# An executable's moc sources are mostly empty (a test's moc output is included by its own
# source): loading a precompiled header there costs more than it saves.
function(_configurator_moc_sources_as_text target)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    set_source_files_properties(${autogen_dir}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The kind of precompiled header `target` takes and the Qt modules that make its macros; an
# empty kind when it sees no Qt.
function(_configurator_pch_kind target kind_out modules_out)
    _configurator_qt_modules_seen(${target} seen)
    set(kind "")
    set(modules Core)
    if("Core" IN_LIST seen)
        set(kind core)
        if("Test" IN_LIST seen)
            set(kind test)
            list(APPEND modules Test)
        endif()
        if("Widgets" IN_LIST seen)
            string(APPEND kind _widgets)
            list(APPEND modules Widgets)
        endif()
    endif()
    set(${kind_out} ${kind} PARENT_SCOPE)
    set(${modules_out} ${modules} PARENT_SCOPE)
endfunction()

function(_configurator_cxx_source_count target out)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources count)
    set(${out} ${count} PARENT_SCOPE)
endfunction()

# A kind shared by fewer sources than this costs more to precompile than it saves.
set(CONFIGURATOR_PCH_MIN_SOURCES 6)

function(configurator_precompile_qt_headers)
    if(NOT CONFIGURATOR_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    _configurator_targets_below("${PROJECT_SOURCE_DIR}" targets)
    set(kinds "")
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(opted_out ${target} DISABLE_PRECOMPILE_HEADERS)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR opted_out OR target MATCHES "^configurator_pch_")
            continue()
        endif()
        _configurator_pch_kind(${target} kind modules)
        if(NOT kind)
            continue() # plain C++: the checksums, the QR encoder's cross-check
        endif()
        _configurator_cxx_source_count(${target} count)
        if(NOT DEFINED sources_${kind})
            set(sources_${kind} 0)
        endif()
        math(EXPR sources_${kind} "${sources_${kind}} + ${count}")
        list(APPEND kinds ${kind})
        list(APPEND targets_${kind} ${target})
        set(modules_${kind} ${modules})
    endforeach()
    list(REMOVE_DUPLICATES kinds)
    foreach(kind ${kinds})
        if(sources_${kind} LESS CONFIGURATOR_PCH_MIN_SOURCES)
            continue()
        endif()
        _configurator_pch_holder(${kind} "${modules_${kind}}" holder)
        foreach(target ${targets_${kind}})
            target_precompile_headers(${target} REUSE_FROM ${holder})
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                _configurator_moc_sources_as_text(${target})
            endif()
        endforeach()
    endforeach()
endfunction()
