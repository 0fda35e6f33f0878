# Installs the build twice, with `--prefix DIR` and with DESTDIR, and checks
# that everything lands under the prefix given at install time: the command
# in bin/ resolves to the installed program, the desktop entry's Exec names
# that command where it will run, and the program answers --version and
# --help without a display.
#
# Expects BUILD_DIR, WORK_DIR, and BIN_DIR, PROGRAM_DIR and DATA_DIR (the
# folders of the command, the program and the desktop entry's share/,
# relative to the prefix).

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

function(install_into prefix destdir)
    set(command ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
    if(destdir)
        set(command ${CMAKE_COMMAND} -E env "DESTDIR=${destdir}" ${command})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        fail("cmake --install failed (${rc}):\n${out}${err}")
    endif()
endfunction()

function(desktop_exec entry out)
    if(NOT EXISTS "${entry}")
        fail("no desktop entry at ${entry}")
    endif()
    file(STRINGS "${entry}" lines REGEX "^Exec=")
    string(REGEX REPLACE "^Exec=" "" exec "${lines}")
    # The file the entry is asked to open is the command's argument.
    string(REGEX REPLACE " %f$" "" exec "${exec}")
    set(${out} "${exec}" PARENT_SCOPE)
endfunction()

# The layout below ROOT (the files as written) for PREFIX (where it runs).
function(check_layout root prefix)
    set(command "${root}${prefix}/${BIN_DIR}/tallyvane")
    set(program "${root}${prefix}/${PROGRAM_DIR}/tallyvane")
    if(NOT IS_SYMLINK "${command}")
        fail("no command link at ${command}")
    endif()
    file(READ_SYMLINK "${command}" target)
    if(IS_ABSOLUTE "${target}")
        fail("the command link names an absolute path: ${target}")
    endif()
    file(REAL_PATH "${command}" resolved)
    file(REAL_PATH "${program}" expected)
    if(NOT EXISTS "${resolved}" OR NOT resolved STREQUAL expected)
        fail("${command} -> ${target} resolves to ${resolved}, not the program ${expected}")
    endif()
    set(admin "${root}${prefix}/${BIN_DIR}/tallyvane-admin")
    if(NOT IS_SYMLINK "${admin}")
        fail("no command link at ${admin}")
    endif()
    file(REAL_PATH "${admin}" resolved)
    file(REAL_PATH "${root}${prefix}/${PROGRAM_DIR}/tallyvane-admin" expected)
    if(NOT resolved STREQUAL expected)
        fail("${admin} resolves to ${resolved}, not the admin tool ${expected}")
    endif()
    # Manual pages, metadata, the MIME type and the icons.
    foreach(data man/man1/tallyvane.1.gz man/man1/tallyvane-admin.1.gz metainfo/org.tallyvane.Tallyvane.metainfo.xml
                 mime/packages/tallyvane.xml icons/hicolor/scalable/apps/tallyvane.svg doc/tallyvane/copyright
                 doc/tallyvane/changelog.gz)
        if(NOT EXISTS "${root}${prefix}/${DATA_DIR}/${data}")
            fail("${data} is not installed in ${DATA_DIR}")
        endif()
    endforeach()
    foreach(size 16 22 24 32 48 64 128 256)
        if(NOT EXISTS "${root}${prefix}/${DATA_DIR}/icons/hicolor/${size}x${size}/apps/tallyvane.png")
            fail("no ${size}x${size} icon")
        endif()
    endforeach()
    foreach(shipped Workbriming.mdb Demo.mdb TIPOFDAY.TXT tallyvane-admin tallyvane-field)
        if(NOT EXISTS "${root}${prefix}/${PROGRAM_DIR}/${shipped}")
            fail("${shipped} is not beside the program")
        endif()
    endforeach()
    desktop_exec("${root}${prefix}/${DATA_DIR}/applications/tallyvane.desktop" exec)
    if(NOT exec STREQUAL "${prefix}/${BIN_DIR}/tallyvane")
        fail("the desktop entry's Exec is '${exec}', not ${prefix}/${BIN_DIR}/tallyvane")
    endif()
    if(NOT EXISTS "${root}${exec}")
        fail("the desktop entry's Exec ${exec} does not exist in the installed layout")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

# 1. `cmake --install build --prefix DIR`
set(prefix "${WORK_DIR}/prefix")
install_into("${prefix}" "")
check_layout("" "${prefix}")
# The installed command answers without a display.
foreach(option --version --help)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                            "${prefix}/${BIN_DIR}/tallyvane" ${option}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "tallyvane")
        fail("tallyvane ${option} exited with '${rc}', printing:\n${out}${err}")
    endif()
endforeach()

# 2. `DESTDIR=... cmake --install build` for a prefix that does not exist here.
set(staged_prefix "/opt/tallyvane-install-test")
install_into("${staged_prefix}" "${WORK_DIR}/stage")
check_layout("${WORK_DIR}/stage" "${staged_prefix}")
if(EXISTS "${staged_prefix}")
    fail("installing with DESTDIR wrote to ${staged_prefix} itself")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
