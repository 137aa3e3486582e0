; The Windows installer, built by scripts/windows with Debian's makensis. It installs the program
; with its licences and read-me under Program Files, adds a Start menu entry and an entry among
; the installed apps, and its uninstaller takes away every file, entry and key it made. Over an
; earlier version in Program Files, it first runs that version's own uninstaller, so that no file
; the earlier one shipped and this one does not stays behind; over one elsewhere, it runs nothing
; of it (see removeEarlierVersion). With /S both run silently. scripts/windows defines:
;   VERSION    the program's version
;   STAGE      the folder whose files are installed (the zip's)
;   FILES      a file of File lines that installs them, and UNFILES one that deletes them
;   ICON       the program's icon
;   OUTFILE    the installer to write
Unicode true
; A 64-bit installer for a 64-bit program: registry and Program Files without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
; The files are installed with the time of the install, not stored with the time they had when
; the installer was made: the installer is the same bytes whoever builds it, whenever.
SetDateSave off
RequestExecutionLevel admin

!define APP "ZovoRE1"
!define PUBLISHER "The ZovoRE1 developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
; Installing again finds the folder of the earlier install.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The finish page offers no "Run" box: the installer runs as administrator, and so would the demo
; it started. The Start menu entry starts it as the user.
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "MIT licence"

; An earlier version, installed in the folder $0, goes first. This runs as administrator: it runs
; the earlier version's own uninstaller only from Program Files, whose folders only administrators
; may write. There it runs in place (_?=), so that it is done before this goes on, and as it cannot
; delete itself there, that is done here once it has succeeded; if it fails, the install stops
; and the earlier version stays as it was. Elsewhere (a folder such as C:\ZovoRE1, which any user
; may be able to write, and so to put another program in the uninstaller's place) nothing of the
; earlier version is run: its files that this version ships too are deleted by this installer's
; own list, with its uninstaller.
Function removeEarlierVersion
    StrCpy $1 "$PROGRAMFILES64\"
    StrLen $2 $1
    StrCpy $2 $0 $2
    ${If} $2 == $1
        ${IfNot} ${FileExists} "$0\uninstall.exe"
            Return
        ${EndIf}
        ClearErrors
        ExecWait '"$0\uninstall.exe" /S _?=$0' $1
        ${If} ${Errors}
        ${OrIf} $1 != 0
            MessageBox MB_ICONSTOP "The installed version of ${APP} could not be uninstalled (its uninstaller in $0 ended with $1). Uninstall it from the installed apps, then run this installer again." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${Else}
        StrCpy $1 $INSTDIR
        StrCpy $INSTDIR $0
        !include "${UNFILES}"
        StrCpy $INSTDIR $1
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
FunctionEnd

Section
    SetShellVarContext all
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        Call removeEarlierVersion
    ${EndIf}
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut starts the program in its own folder.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\zovore1.exe" "" "$INSTDIR\zovore1.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zovore1.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes: the folder itself goes only once empty, so nothing the
; user kept in it is lost.
Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${APP}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
