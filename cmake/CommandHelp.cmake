# The help texts of the program and the admin tool and their manual pages,
# each made from one source (src/resources/cli/<program>.usage) by a small
# generator built first, so that --help and man(1) cannot drift apart.
# Included from the top-level CMakeLists.txt after the targets it feeds.

add_executable(tallyvane-usagedoc src/tools/UsageDoc.cpp)
set_target_properties(tallyvane-usagedoc PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_compile_options(tallyvane-usagedoc PRIVATE -Wall -Wextra)

set(TALLYVANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(TALLYVANE_MAN_DIR ${CMAKE_BINARY_DIR}/man)
find_program(TALLYVANE_GZIP gzip REQUIRED)

set(TALLYVANE_MAN_PAGES)
# tallyvane_usage(PROGRAM SYMBOL HEADER): cli/HEADER defining SYMBOL (the
# help text) and man/PROGRAM.1.gz.
function(tallyvane_usage program symbol header)
    set(source ${CMAKE_SOURCE_DIR}/src/resources/cli/${program}.usage)
    set(header_out ${TALLYVANE_GENERATED_DIR}/cli/${header})
    set(man_out ${TALLYVANE_MAN_DIR}/${program}.1)
    add_custom_command(
        OUTPUT ${header_out} ${man_out} ${man_out}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLYVANE_GENERATED_DIR}/cli ${TALLYVANE_MAN_DIR}
        COMMAND tallyvane-usagedoc ${source} ${symbol} ${PROJECT_VERSION} ${header_out} ${man_out}
        COMMAND ${TALLYVANE_GZIP} -9nkf ${man_out}
        DEPENDS tallyvane-usagedoc ${source}
        COMMENT "Writing the help text and manual page of ${program}"
        VERBATIM)
    set(TALLYVANE_MAN_PAGES ${TALLYVANE_MAN_PAGES} ${man_out}.gz PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY TALLYVANE_USAGE_HEADERS ${header_out})
endfunction()

tallyvane_usage(tallyvane kTallyvaneHelp TallyvaneHelp.h)
tallyvane_usage(tallyvane-admin kTallyvaneAdminHelp TallyvaneAdminHelp.h)

get_property(tallyvane_usage_headers GLOBAL PROPERTY TALLYVANE_USAGE_HEADERS)
add_custom_target(usage_docs ALL DEPENDS ${tallyvane_usage_headers} ${TALLYVANE_MAN_PAGES})
target_include_directories(tallyvane_core PUBLIC ${TALLYVANE_GENERATED_DIR})
add_dependencies(tallyvane_core usage_docs)

install(FILES ${TALLYVANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
