; SPDX-License-Identifier: MIT
; Trevanic's per-user installer: no administrator rights, into the user's programs folder, with
; a Start menu entry and an entry in the user's list of installed apps.
;   makensis -NOCD -DSTAGE=<staged folder> -DOUTFILE=<setup.exe> -DICON=<.ico> -DLICENCE=<text>
;            -DVERSION=1.0.1 -DVERSION_QUAD=1.0.0.1 -DLISTS=<folder with files.nsh and unfiles.nsh>
;            trevanic.nsi
; Silent: setup.exe /S [/D=folder] (last, unquoted); uninstall.exe /S [/REMOVESETTINGS].
Unicode true
; The 64-bit stub: the program and avrdude.exe are x86-64 anyway, and a 32-bit installer would
; need the 32-bit side of a 64-bit system (WoW64), which not every Wine has.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Trevanic"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trevanic"
!define SETTINGS_KEY "Software\VB and VBA Program Settings\Trevanic"
!define SETTINGS_PARENT "Software\VB and VBA Program Settings"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Trevanic"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "LegalCopyright" "MIT licence; avrdude under GPL-3.0"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; Neither licence asks to be agreed to for use: the page informs, and its button is a plain Next.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Press Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\trevanic.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext current
    !include "${LISTS}\files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Trevanic.lnk" "$INSTDIR\trevanic.exe" "" "$INSTDIR\trevanic.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Trevanic developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trevanic.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes: the folder itself only when it is empty then, since the
; user may have chosen a folder that holds more.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Trevanic.lnk"
    !include "${LISTS}\unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ; The settings are the user's, not the installer's: kept unless asked for.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    IfErrors keep_settings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
keep_settings:
SectionEnd
