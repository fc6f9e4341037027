; The setup program of Cassivo for 64-bit Windows: installs the program, its help file and the
; reader test tool into Program Files, with Start-menu entries, an optional start with Windows for
; every user of the PC and an entry in Apps & features. Upgrades in place; settings in the registry
; survive upgrades and, unless asked otherwise, removal.
;
;   makensis -DBUILD_NSH=<build>/installer/build.nsh [-DVERSION=x.y.z] [-DDIST=<folder>]
;            [-DCASSIVO_EXE=<file>] [-DREADER_EXE=<file>] [-DSIGN=<program>] cassivo.nsi
;
; build.nsh, written by CMake, names the files to install and the version and output folder of the
; build; VERSION, DIST and the executables given on the command line take precedence. With SIGN
; (scripts/sign-exe), the uninstaller and the setup program are signed as makensis writes them.
;
; Exit codes of the setup program: 0 installed, 1 cancelled by the user, 2 stopped by an error,
; EXIT_CASSIVO_RUNNING and EXIT_FOLDER_REFUSED below. Silent switches: /S, /NOAUTOSTART (no start
; with Windows), /D=<folder>; of the uninstaller: /S, /REMOVESETTINGS.
Unicode true
Target amd64-unicode
!include "${BUILD_NSH}"

!define PUBLISHER "Orvane Systems"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Cassivo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\OrvaneSystems\Cassivo"
!define SETTINGS_PARENT_KEY "Software\OrvaneSystems"
; How long a running Cassivo is given to close (it saves its settings and lets the adapter go)
; before the user is asked, or a silent setup gives up.
; The installer test gives a shorter one.
!ifndef CLOSE_WAIT_MS
!define CLOSE_WAIT_MS 30000
!endif
; Exit code of a setup or uninstall that stopped because Cassivo kept running; 1 and 2 are NSIS's
; own (cancelled, stopped by an error).
!define EXIT_CASSIVO_RUNNING 10
; Exit code of a setup given a folder outside Program Files (/D=).
!define EXIT_FOLDER_REFUSED 11

Name "Cassivo ${VERSION}"
OutFile "${DIST}/cassivo-${VERSION}-setup.exe"
InstallDir "$PROGRAMFILES64\Cassivo"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "Cassivo ${VERSION}"

!ifdef SIGN
!uninstfinalize '"${SIGN}" "%1"' = 0
!finalize '"${SIGN}" "%1"' = 0
!endif

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Cassivo"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Cassivo Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "© ${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
; Next stays off for a folder outside Program Files (.onVerifyInstDir).
!define MUI_DIRECTORYPAGE_TEXT_TOP "Cassivo is installed in a folder under $PROGRAMFILES64, where only administrators can change its files (they run with administrator rights when it is upgraded or uninstalled)."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Cassivo now"
!define MUI_FINISHPAGE_RUN_FUNCTION StartCassivoAsUser
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The running Cassivo's main window: a top-level dialog without an owner whose caption is
; "Cassivo" or begins with "Cassivo - " (its message boxes and dialogs have the main window as
; owner; the setup's own window is captioned "Cassivo x.y.z Setup"). Out: $0, 0 when none.
!macro FIND_CASSIVO_WINDOW un
Function ${un}FindCassivoWindow
    StrCpy $0 0
    ${Do}
        FindWindow $0 "#32770" "" 0 $0
        ${If} $0 == 0
            ${Break}
        ${EndIf}
        System::Call "user32::GetWindow(p r0, i 4) p .r1" ; GW_OWNER
        ${If} $1 == 0
            System::Call "user32::GetWindowTextW(p r0, w .r2, i ${NSIS_MAX_STRLEN}) i"
            StrCpy $1 $2 10
            ${If} $2 S== "Cassivo"
            ${OrIf} $1 S== "Cassivo - "
                ${Break}
            ${EndIf}
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend

; Asks a running Cassivo to close, as its Close button does, and waits until its process has
; ended. Cassivo is never ended by force: when it is still running after CLOSE_WAIT_MS, the user
; is asked to close it and retry; a silent setup stops with EXIT_CASSIVO_RUNNING.
!macro CLOSE_RUNNING_CASSIVO un
Function ${un}CloseRunningCassivo
    StrCpy $3 0 ; the process of the window, once found
    StrCpy $4 0 ; milliseconds waited
    StrCpy $5 0 ; the window last asked to close
    ${Do}
        Call ${un}FindCassivoWindow
        ${If} $0 != 0
            ${If} $3 == 0
                System::Call "user32::GetWindowThreadProcessId(p r0, *i 0 r1) i"
                System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r3" ; SYNCHRONIZE
            ${EndIf}
            ${If} $0 != $5
                DetailPrint "Asking Cassivo to close..."
                System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0) i"
                StrCpy $5 $0
            ${EndIf}
        ${ElseIf} $3 != 0
            System::Call "kernel32::WaitForSingleObject(p r3, i 0) i .r1"
            ${If} $1 == 0 ; WAIT_OBJECT_0: the process has ended; look again for another one
                System::Call "kernel32::CloseHandle(p r3) i"
                StrCpy $3 0
                ${Continue}
            ${EndIf}
        ${Else}
            ${Break}
        ${EndIf}
        ${If} $4 >= ${CLOSE_WAIT_MS}
            ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Cassivo is still running and did not close.$\r$\n$\r$\nClose Cassivo (finish any payment in progress first), then click Retry." /SD IDCANCEL IDRETRY`
                ${If} $3 != 0
                    System::Call "kernel32::CloseHandle(p r3) i"
                ${EndIf}
                DetailPrint "Cassivo is still running: nothing was changed."
                SetErrorLevel ${EXIT_CASSIVO_RUNNING}
                Quit
            ${EndIf}
            StrCpy $4 0
            StrCpy $5 0
        ${EndIf}
        Sleep 250
        IntOp $4 $4 + 250
    ${Loop}
FunctionEnd
!macroend

!insertmacro FIND_CASSIVO_WINDOW ""
!insertmacro FIND_CASSIVO_WINDOW "un."
!insertmacro CLOSE_RUNNING_CASSIVO ""
!insertmacro CLOSE_RUNNING_CASSIVO "un."

; The installation folder of an earlier version, from Apps & features; empty when there is none.
Var OldInstDir

; Out: $0, 1 when $INSTDIR is a folder under Program Files (after resolving "..").
Function IsUnderProgramFiles
    StrCpy $0 0
    StrCpy $5 $INSTDIR
    System::Call "kernel32::GetFullPathNameW(w r5, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2"
    ${If} $2 == 0
        Return
    ${EndIf}
    StrLen $2 "$PROGRAMFILES64\"
    StrCpy $3 $1 $2
    StrCpy $4 $1 "" $2
    ${If} $3 == "$PROGRAMFILES64\"
    ${AndIf} $4 != ""
        StrCpy $0 1
    ${EndIf}
FunctionEnd

; Cassivo started the way the shell starts it, as the signed-in user and not with the setup's
; administrator rights: explorer.exe hands the start to the shell that already runs.
Function StartCassivoAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\cassivo.exe"'
FunctionEnd

Section "Cassivo" SecProgram
    SectionIn RO
    Call CloseRunningCassivo

    ; An earlier version installed elsewhere (outside Program Files: .onInit moved it here).
    ${If} $OldInstDir != ""
    ${AndIf} $OldInstDir != $INSTDIR
        Delete "$OldInstDir\cassivo.exe"
        Delete "$OldInstDir\cassivo-reader.exe"
        Delete "$OldInstDir\cassivo.chm"
        Delete "$OldInstDir\uninstall.exe"
        RMDir "$OldInstDir"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "/oname=cassivo.exe" "${CASSIVO_EXE}"
    File "/oname=cassivo-reader.exe" "${READER_EXE}"
    File "/oname=cassivo.chm" "${HELP_FILE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; For every user of the PC; the working folder of the shortcuts is $INSTDIR.
    SetShellVarContext all
    CreateDirectory "$SMPROGRAMS\Cassivo"
    CreateShortcut "$SMPROGRAMS\Cassivo\Cassivo.lnk" "$INSTDIR\cassivo.exe"
    CreateShortcut "$SMPROGRAMS\Cassivo\Cassivo Help.lnk" "$INSTDIR\cassivo.chm"
    ; A console in the program folder that has already looked for the adapter, where the
    ; technician goes on with "cassivo-reader vend 100".
    CreateShortcut "$SMPROGRAMS\Cassivo\Cassivo Reader Test.lnk" "$SYSDIR\cmd.exe" \
        '/k ""$INSTDIR\cassivo-reader.exe" detect"' "$INSTDIR\cassivo.exe" 0 SW_SHOWNORMAL "" \
        "Finds the MDB-USB adapter and shows the card reader's configuration"
    SetShellVarContext current

    ; Apps & features.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Cassivo"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\cassivo.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; Written again by the next section when it is chosen, so that an upgrade without it stops
    ; the start with Windows; earlier versions started it for the installing account only.
    DeleteRegValue HKLM "${RUN_KEY}" "Cassivo"
    DeleteRegValue HKCU "${RUN_KEY}" "Cassivo"
SectionEnd

; For every user who signs in, with that user's rights, settings and journal.
Section "Start Cassivo when Windows starts" SecStartWithWindows
    WriteRegStr HKLM "${RUN_KEY}" "Cassivo" '"$INSTDIR\cassivo.exe"'
SectionEnd

Section "un.Cassivo" UnSecProgram
    SectionIn RO
    Call un.CloseRunningCassivo

    Delete "$INSTDIR\cassivo.exe"
    Delete "$INSTDIR\cassivo-reader.exe"
    Delete "$INSTDIR\cassivo.chm"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    SetShellVarContext all
    Delete "$SMPROGRAMS\Cassivo\Cassivo.lnk"
    Delete "$SMPROGRAMS\Cassivo\Cassivo Help.lnk"
    Delete "$SMPROGRAMS\Cassivo\Cassivo Reader Test.lnk"
    RMDir "$SMPROGRAMS\Cassivo"
    SetShellVarContext current

    DeleteRegValue HKLM "${RUN_KEY}" "Cassivo"
    DeleteRegValue HKCU "${RUN_KEY}" "Cassivo"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, or /REMOVESETTINGS is given to a silent uninstall.
Section /o "un.Also remove my settings" UnSecSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
SectionEnd

; A folder outside Program Files inherits the permissions of its parent, where users may be able to
; replace the files that later run with administrator rights: only folders under Program Files are
; taken. An earlier version's installation elsewhere moves to the default folder.
Function .onInit
    SetRegView 64
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOAUTOSTART" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecStartWithWindows}
    ${EndIf}

    ReadRegStr $OldInstDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    Call IsUnderProgramFiles
    ${If} $0 == 0
        ${If} $INSTDIR == $OldInstDir
            StrCpy $INSTDIR "$PROGRAMFILES64\Cassivo"
        ${Else}
            MessageBox MB_OK|MB_ICONSTOP "Cassivo is installed in a folder under $PROGRAMFILES64 only:$\r$\n$INSTDIR is not one." /SD IDOK
            SetErrorLevel ${EXIT_FOLDER_REFUSED}
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onVerifyInstDir
    Call IsUnderProgramFiles
    ${If} $0 == 0
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecSettings}
    ${EndIf}
FunctionEnd
