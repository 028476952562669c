# SPDX-License-Identifier: MIT
# The per-user NSIS installer, built from the folder the zip was packed from (its files are
# listed into the installer and its uninstaller when it is built). Included from src/win32 after
# the zip's rule; sets TREVANIC_SETUP.
find_program(TREVANIC_MAKENSIS makensis)
if(NOT TREVANIC_MAKENSIS)
    message(FATAL_ERROR "The installer needs NSIS: sudo apt-get install nsis")
endif()

set(TREVANIC_SETUP ${CMAKE_BINARY_DIR}/trevanic-${PROJECT_VERSION}-setup.exe)
set(installer_work ${CMAKE_CURRENT_BINARY_DIR}/installer)
set(installer_licence ${installer_work}/licence.txt)
set(nsis_script ${PROJECT_SOURCE_DIR}/packaging/windows/trevanic.nsi)

# The licence page: Trevanic's MIT text, then what holds for the avrdude.exe it carries.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE mit_text)
file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/licence-page-avrdude.txt avrdude_text)
file(WRITE ${installer_work}/licence-lf.txt "${mit_text}\n${avrdude_text}")
windows_text(${installer_work}/licence-lf.txt ${installer_licence})

add_custom_command(
    OUTPUT ${TREVANIC_SETUP}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${package_folder} -DLISTS=${installer_work}
            -P ${PROJECT_SOURCE_DIR}/cmake/nsis_file_lists.cmake
    COMMAND ${TREVANIC_MAKENSIS} -V2 -NOCD -DSTAGE=${package_folder} -DOUTFILE=${TREVANIC_SETUP}
            -DICON=${TREVANIC_ICON_FILE} -DLICENCE=${installer_licence} -DLISTS=${installer_work}
            -DVERSION=${PROJECT_VERSION} -DVERSION_QUAD=${TREVANIC_WINDOWS_VERSION_QUAD} ${nsis_script}
    DEPENDS ${TREVANIC_ZIP} ${nsis_script} ${installer_licence} ${PROJECT_SOURCE_DIR}/cmake/nsis_file_lists.cmake
    COMMENT "Building trevanic-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
add_custom_target(trevanic_setup ALL DEPENDS ${TREVANIC_SETUP})
# The zip's rule fills the staged folder; run by two targets at once it would empty it under the other.
add_dependencies(trevanic_setup trevanic_zip)
