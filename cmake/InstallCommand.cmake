# Run by `cmake --install` (included from the build's install script): makes
# the `tallyvane` and `tallyvane-admin` commands in bin/ and the desktop entry for the prefix given
# when installing (`--prefix DIR`, or CMAKE_INSTALL_PREFIX as configured).
# DESTDIR, when set, goes in front of every path written, but not into the
# link's target or the entry's Exec, which name the layout where it will run.
#
# Expects TALLYVANE_BINDIR, TALLYVANE_PROGRAM_DIR, TALLYVANE_DATADIR (relative
# to the prefix, or absolute) and TALLYVANE_DESKTOP_TEMPLATE.

get_filename_component(tallyvane_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)

function(tallyvane_full_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${tallyvane_prefix}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

tallyvane_full_path(tallyvane_bindir "${TALLYVANE_BINDIR}")
tallyvane_full_path(tallyvane_programdir "${TALLYVANE_PROGRAM_DIR}")
tallyvane_full_path(tallyvane_datadir "${TALLYVANE_DATADIR}")

# bin/tallyvane and bin/tallyvane-admin -> the programs in their folder,
# relative so that the layout can be moved as a whole.
file(MAKE_DIRECTORY "$ENV{DESTDIR}${tallyvane_bindir}")
foreach(tallyvane_program tallyvane tallyvane-admin)
    file(RELATIVE_PATH tallyvane_link_target "${tallyvane_bindir}" "${tallyvane_programdir}/${tallyvane_program}")
    set(tallyvane_link "$ENV{DESTDIR}${tallyvane_bindir}/${tallyvane_program}")
    file(CREATE_LINK "${tallyvane_link_target}" "${tallyvane_link}" SYMBOLIC)
    message(STATUS "Installing: ${tallyvane_link} -> ${tallyvane_link_target}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tallyvane_link}")
endforeach()

# The desktop entry starts that command by its full path.  A path with
# characters the entry format reserves is quoted, with \ " ` $ escaped inside
# the quotes and every backslash doubled once more for the value itself.
set(TALLYVANE_EXEC "${tallyvane_bindir}/tallyvane")
if(TALLYVANE_EXEC MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" TALLYVANE_EXEC "${TALLYVANE_EXEC}")
    string(REPLACE "\\" "\\\\" TALLYVANE_EXEC "${TALLYVANE_EXEC}")
    set(TALLYVANE_EXEC "\"${TALLYVANE_EXEC}\"")
endif()
string(REPLACE "%" "%%" TALLYVANE_EXEC "${TALLYVANE_EXEC}")
set(tallyvane_entry "$ENV{DESTDIR}${tallyvane_datadir}/applications/tallyvane.desktop")
configure_file("${TALLYVANE_DESKTOP_TEMPLATE}" "${tallyvane_entry}" @ONLY)
message(STATUS "Installing: ${tallyvane_entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${tallyvane_entry}")
