# The user manual: HTML pages in src/resources/manual with pictures of the
# real screens, built into a Qt Help collection (Tallyvane.qhc and
# Tallyvane.qch) beside the program.  Included at the end of the top-level
# CMakeLists.txt.

find_package(Qt6 REQUIRED COMPONENTS Help)

# Debian puts qhelpgenerator among Qt's internal programs, not on the PATH.
find_program(TALLYVANE_QHELPGENERATOR qhelpgenerator
    HINTS /usr/lib/qt6/libexec /usr/lib/qt6/bin /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt6/libexec
    REQUIRED)

# Pictures of every screen, taken from the real screens on a demo file.
add_executable(tallyvane-screenshots src/tools/ScreenShots.cpp)
target_link_libraries(tallyvane-screenshots PRIVATE tallyvane_core)
target_compile_options(tallyvane-screenshots PRIVATE -Wall -Wextra)

file(GLOB TALLYVANE_MANUAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resources/manual/*)
set(TALLYVANE_MANUAL_STAGE ${CMAKE_BINARY_DIR}/manual)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/Tallyvane.qhc ${CMAKE_BINARY_DIR}/Tallyvane.qch
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TALLYVANE_MANUAL_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/src/resources/manual ${TALLYVANE_MANUAL_STAGE}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tallyvane-screenshots> ${TALLYVANE_MANUAL_STAGE}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/Tallyvane.qhc ${CMAKE_BINARY_DIR}/Tallyvane.qch
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/.Tallyvane
    COMMAND ${TALLYVANE_QHELPGENERATOR} ${TALLYVANE_MANUAL_STAGE}/Tallyvane.qhcp -o ${CMAKE_BINARY_DIR}/Tallyvane.qhc
    DEPENDS ${TALLYVANE_MANUAL_SOURCES} tallyvane-screenshots
    COMMENT "Building the user manual (pictures of the screens, then the help collection)"
    VERBATIM)
add_custom_target(manual ALL DEPENDS ${CMAKE_BINARY_DIR}/Tallyvane.qhc)

target_link_libraries(tallyvane_core PUBLIC Qt6::Help)

if(NOT DEFINED TALLYVANE_INSTALL_DIR)
    set(TALLYVANE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tallyvane)
endif()
install(FILES ${CMAKE_BINARY_DIR}/Tallyvane.qhc ${CMAKE_BINARY_DIR}/Tallyvane.qch
        DESTINATION ${TALLYVANE_INSTALL_DIR})

# The tests of the manual and the help window read the built collection and
# the page sources.
if(TALLYVANE_BUILD_TESTS)
    foreach(_tallyvane_test tst_manual tst_mainwindow)
        if(TARGET ${_tallyvane_test})
            add_dependencies(${_tallyvane_test} manual)
            target_compile_definitions(${_tallyvane_test} PRIVATE
                TALLYVANE_HELP_COLLECTION="${CMAKE_BINARY_DIR}/Tallyvane.qhc"
                TALLYVANE_MANUAL_SOURCE="${CMAKE_SOURCE_DIR}/src/resources/manual"
                TALLYVANE_TEST_DISPLAY="${CMAKE_SOURCE_DIR}/tests/offscreen-1280x800.json")
        endif()
    endforeach()
endif()
