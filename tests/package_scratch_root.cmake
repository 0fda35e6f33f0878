# Makes the Debian package from the build with CPack and runs it from a
# scratch root (scripts/package-test.sh): the package's files are there and
# `usr/bin/tallyvane --version` and `usr/bin/tallyvane-admin new-master
# --demo` work from it.  lintian and appstreamcli run in scripts/package.sh.
#
# Expects BUILD_DIR, WORK_DIR, SOURCE_DIR and CPACK (the cpack program).

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${CPACK} -G DEB -B "${WORK_DIR}" --config "${BUILD_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed (${rc}):\n${out}${err}")
endif()
file(GLOB debs "${WORK_DIR}/tallyvane_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made no single package: ${debs}\n${out}")
endif()
execute_process(COMMAND bash "${SOURCE_DIR}/scripts/package-test.sh" ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the package did not run from a scratch root (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
