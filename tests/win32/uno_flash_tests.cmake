# SPDX-License-Identifier: MIT
# Real flashes under Wine: the window and the installed program with avrdude.exe built from
# source, into simulated Unos behind Wine COM ports. Without the avrdude source
# (TREVANIC_AVRDUDE_SOURCE) they are listed as skipped, with the reason; the command line's
# monitor, which needs no avrdude.exe, runs either way.
include(ExternalProject)

# fake-uno runs on this machine, so it is built with the host's compiler, not the cross one.
set(host_build ${CMAKE_CURRENT_BINARY_DIR}/host)
ExternalProject_Add(host_fake_uno
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/host
    BINARY_DIR ${host_build}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_build} --target fake-uno
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_build}/sim/fake-uno)
set(host_fake_uno ${host_build}/sim/fake-uno)
set(with_fake_unos ${CMAKE_CURRENT_SOURCE_DIR}/with_fake_unos.sh)
set(boards ${CMAKE_CURRENT_BINARY_DIR}/boards)

# trevanic-cli.exe's monitor on a Wine COM port: it needs no avrdude.exe.
add_test(NAME win32.cli_monitor
         COMMAND ${with_fake_unos} ${host_fake_uno} ${boards}/monitor "COM11:--banner,Blink ready,--trace" --
                 ${CMAKE_CURRENT_SOURCE_DIR}/cli_monitor_under_wine.sh $<TARGET_FILE:trevanic-cli> COM11 ${boards}/monitor)
set_tests_properties(win32.cli_monitor PROPERTIES RUN_SERIAL TRUE TIMEOUT 60)

set(flash_tests win32.uno_flash win32.avrdude_exe win32.installer_round_trip)
if(NOT TREVANIC_AVRDUDE_SOURCE)
    foreach(test IN LISTS flash_tests)
        add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo
                 "SKIPPED: no avrdude.exe without its source: configure with -DTREVANIC_AVRDUDE_SOURCE=path/to/avrdude-7.1.tar.gz")
        set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: ")
    endforeach()
    return()
endif()

foreach(name package_folder TREVANIC_SETUP TREVANIC_AVRDUDE_FOLDER)
    get_directory_property(${name} DIRECTORY ${PROJECT_SOURCE_DIR}/src/win32 DEFINITION ${name})
endforeach()

add_executable(uno_flash_test uno_flash_test.cpp)
target_link_libraries(uno_flash_test PRIVATE trevanic_win32_test_support trevanic_manifest GTest::gtest_main)
add_dependencies(uno_flash_test host_fake_uno avrdude_windows)
# The ports and boards here are the ones the test's table of cases expects.
add_test(NAME win32.uno_flash
         COMMAND ${with_fake_unos} ${host_fake_uno} ${boards}/window COM5 COM6:--fail,corrupt-store
                 COM8:--fail,no-sync COM9:--paced -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:uno_flash_test>)

add_executable(installed_program_driver installed_program_driver.cpp)
target_link_libraries(installed_program_driver PRIVATE shell32)
target_include_directories(installed_program_driver PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(installed_program_driver PRIVATE UNICODE _UNICODE)
target_link_options(installed_program_driver PRIVATE -municode)
add_dependencies(installed_program_driver host_fake_uno trevanic_setup)
add_test(NAME win32.installer_round_trip
         COMMAND ${with_fake_unos} ${host_fake_uno} ${boards}/installer COM10 --
                 ${CMAKE_CURRENT_SOURCE_DIR}/installer_round_trip.sh ${TREVANIC_SETUP} ${package_folder}
                 $<TARGET_FILE:installed_program_driver> COM10)

add_test(NAME win32.avrdude_exe
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_avrdude_exe.sh ${TREVANIC_AVRDUDE_FOLDER}/avrdude.exe)

# Each flash owns its COM ports and the user's settings, and takes the window's focus.
set_tests_properties(win32.uno_flash win32.installer_round_trip PROPERTIES RUN_SERIAL TRUE TIMEOUT 240)
set_tests_properties(win32.uno_flash PROPERTIES ENVIRONMENT_MODIFICATION
                     "TREVANIC_AVRDUDE_FOLDER=set:Z:${TREVANIC_AVRDUDE_FOLDER}")
set_tests_properties(win32.avrdude_exe PROPERTIES TIMEOUT 60)
