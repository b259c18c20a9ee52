; Quillon's installer for Windows x64. One installed copy at a time, for every user of the machine (Program Files,
; HKLM, needs an administrator) or for the user who runs it (%LOCALAPPDATA%\Programs\Quillon, HKCU, no
; elevation): a Start-menu shortcut, one that opens the workspace, the folder on PATH (for quillon-cli), an entry
; in Add/Remove Programs, and an uninstaller that removes exactly the files it installed. An installed copy is
; upgraded in place; installing into another folder first removes it as its uninstaller would. Nothing is
; replaced or removed while Quillon runs. The per-user workspace (%LOCALAPPDATA%\Quillon) is never touched.
;
; Silent: Setup.exe /S [/AllUsers | /CurrentUser] [/D=DIR], Uninstall.exe /S. Exit codes beyond NSIS' own
; (1 cancelled, 2 stopped by an error):
;   3  Quillon runs or a file of the copy is in use      4  a newer version is installed (never downgraded silently)
;   5  the installed copy could not be removed            6  files of the copy are left (its entry is kept)
;   740  for every user, without an administrator's rights
;
; scripts/windows.sh makes it and passes what is generated:
;   /DVERSION=2.002 /DVERSION_QUAD=2.2.0.0   the version, as shown and as four numbers
;   /DOUTFILE=...                            the installer to write
;   /DICON=...                               quillon.ico
;   /DLICENSE=...                            the licence shown before installing
;   /DINSTALL_FILES=...                      an include: SetOutPath and File for every file installed
;   /DUNINSTALL_FILES=...                    an include: Delete for every file, then RMDir for every folder
;   /DINSTALLED_LIST=...                     an include: ${Installed_File} "relative path" for every file
;   /DBINARY_LIST=...                        the same for the executables and DLLs (what a running copy holds)
;   /DESTIMATED_SIZE=...                     the installed size in KiB
;   /DHOME_PAGE=...                          the maker's page of the program
;   /DSIGN=...                               the signing command (scripts/windows/sign.sh), run on the
;                                            uninstaller and the installer
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define USER_ENVIRONMENT "Environment"
; The named object a running quillon.exe holds (app/UApplication.cpp), in every session's namespace and its own.
!define RUNNING_OBJECT "Quillon-Running"
; Windows' code for an operation that needs elevation.
!define ERROR_ELEVATION_REQUIRED 740

Name "Quillon ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave one; .onInit sets it.
; Asks for no elevation: a per-user install needs none, and a per-machine one starts this setup again elevated.
RequestExecutionLevel user
ManifestDPIAware true
BrandingText "Quillon ${VERSION}"
AllowSkipFiles off
!ifdef SIGN
    !uninstfinalize '${SIGN} "%1"' = 0
    !finalize '${SIGN} "%1"' = 0
!endif

VIProductVersion ${VERSION_QUAD}
VIFileVersion ${VERSION_QUAD}
VIAddVersionKey /LANG=0 ProductName "Quillon"
VIAddVersionKey /LANG=0 CompanyName "Velmora"
VIAddVersionKey /LANG=0 FileDescription "Quillon ${VERSION} Setup"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 LegalCopyright "Copyright (c) 2026 The Quillon developers"

Var All_Users     ; 1: for every user of the machine; 0: for the user who runs it
Var Scope_Given   ; 1: /AllUsers or /CurrentUser on the command line
Var Dir_Given     ; 1: /D= on the command line
Var Old_Dir       ; the installed copy's folder, empty when there is none
Var Old_All_Users
Var Old_Version
Var Scope_Page
Var Scope_Page_All

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION Run_As_User
; The strings of the scope page come with NSIS' language files.
!define MULTIUSER_INSTALLMODEPAGE
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom Scope_Page_Show Scope_Page_Leave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The languages of the program's shipped language files; Windows' display language chooses.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Italian"
!include "quillon_texts.nsh"

; ---- shared by the installer and the uninstaller (PREFIX "" or "un.") ----

!macro In_Use_Check FILE
    ${If} $1 == ""
    ${AndIf} ${FileExists} "$0\${FILE}"
        ; A running program's executables and DLLs cannot be opened for writing.
        ClearErrors
        FileOpen $2 "$0\${FILE}" a
        ${If} ${Errors}
            StrCpy $1 "$0\${FILE}"
        ${Else}
            FileClose $2
        ${EndIf}
    ${EndIf}
!macroend

!macro Left_Check FILE
    ${If} $1 == ""
    ${AndIf} ${FileExists} "$0\${FILE}"
        StrCpy $1 "$0\${FILE}"
    ${EndIf}
!macroend

!macro Shared_Functions PREFIX
    ; $0: a folder. $1: what of the copy there is in use (a running Quillon, or the first file held), else "".
    Function ${PREFIX}Copy_In_Use
        StrCpy $1 ""
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Global\${RUNNING_OBJECT}") p.r2'
        ${If} $2 == 0
            System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_OBJECT}") p.r2'
        ${EndIf}
        ${If} $2 != 0
            System::Call 'kernel32::CloseHandle(p r2)'
            StrCpy $1 "quillon.exe"
            Return
        ${EndIf}
        !define /redef Binary_File "!insertmacro In_Use_Check"
        !include "${BINARY_LIST}"
    FunctionEnd

    ; $0: a folder. Returns once nothing of the copy there is in use; asks to close Quillon with Retry and Cancel
    ; meanwhile. Cancel, and silently at once: ends with exit code 3, nothing changed.
    Function ${PREFIX}Wait_Until_Closed
        retry:
        Call ${PREFIX}Copy_In_Use
        ${If} $1 != ""
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Text_In_Use)" /SD IDCANCEL IDRETRY retry
            SetErrorLevel 3
            Quit
        ${EndIf}
    FunctionEnd

    ; $0: the search path as written (REG_EXPAND_SZ, unexpanded). $1: the same without $INSTDIR (with or without
    ; a trailing "\", in any case) and without empty entries.
    Function ${PREFIX}Path_Without_Copy
        StrCpy $1 ""
        StrCpy $2 ""
        StrCpy $3 0
        loop:
        StrCpy $4 $0 1 $3
        ${If} $4 == ";"
        ${OrIf} $4 == ""
            ${If} $2 != ""
            ${AndIf} $2 != $INSTDIR
            ${AndIf} $2 != "$INSTDIR\"
                ${If} $1 == ""
                    StrCpy $1 $2
                ${Else}
                    StrCpy $1 "$1;$2"
                ${EndIf}
            ${EndIf}
            StrCpy $2 ""
            ${If} $4 == ""
                Return
            ${EndIf}
        ${Else}
            StrCpy $2 "$2$4"
        ${EndIf}
        IntOp $3 $3 + 1
        Goto loop
    FunctionEnd

    ; The search path of the scope ($All_Users) in $0; $5 is 0 when it cannot be rewritten whole (longer than
    ; NSIS' strings, or not text), and then it is left as it is.
    Function ${PREFIX}Read_Path
        ClearErrors
        ${If} $All_Users == 1
            ReadRegStr $0 HKLM "${MACHINE_ENVIRONMENT}" "Path"
            StrCpy $6 0x80000002
            StrCpy $7 "${MACHINE_ENVIRONMENT}"
        ${Else}
            ReadRegStr $0 HKCU "${USER_ENVIRONMENT}" "Path"
            StrCpy $6 0x80000001
            StrCpy $7 "${USER_ENVIRONMENT}"
        ${EndIf}
        StrCpy $5 1
        ${If} ${Errors}
            ; Not read: there is none (2, not found), or one that must not be written over.
            System::Call 'advapi32::RegGetValueW(p r6, w r7, w "Path", i 0xffff, p 0, p 0, p 0) i.r8'
            ${If} $8 != 2
                StrCpy $5 0
            ${EndIf}
        ${EndIf}
        ; NSIS cuts a longer string at its limit, so a path that would fill it is not rewritten.
        StrLen $8 "$0;$INSTDIR"
        ${If} $8 >= 1023
            StrCpy $5 0
        ${EndIf}
    FunctionEnd

    Function ${PREFIX}Write_Path
        ${If} $All_Users == 1
            WriteRegExpandStr HKLM "${MACHINE_ENVIRONMENT}" "Path" $1
        ${ElseIf} $1 == ""
            DeleteRegValue HKCU "${USER_ENVIRONMENT}" "Path"
        ${Else}
            WriteRegExpandStr HKCU "${USER_ENVIRONMENT}" "Path" $1
        ${EndIf}
        ; Consoles opened from now on see it.
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=3000
    FunctionEnd

    ; The shell folders and SHCTX (HKLM or HKCU) of the scope.
    Function ${PREFIX}Set_Scope
        ${If} $All_Users == 1
            SetShellVarContext all
        ${Else}
            SetShellVarContext current
        ${EndIf}
    FunctionEnd

    ; Per machine needs an administrator: interactively this program starts again elevated with the same
    ; arguments, silently it ends with 740.
    Function ${PREFIX}Need_Administrator
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 == "Admin"
            Return
        ${EndIf}
        ${If} ${Silent}
            SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
            Quit
        ${EndIf}
        ${GetParameters} $0
        ClearErrors
        !if "${PREFIX}" == "un."
            ExecShell "runas" '"$INSTDIR\Uninstall.exe"' "$0"
        !else
            ; /D= stays last.
            ExecShell "runas" '"$EXEPATH"' "/AllUsers $0"
        !endif
        ${IfNot} ${Errors}
            Quit
        ${EndIf}
        MessageBox MB_ICONSTOP "$(Text_Needs_Administrator)"
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
    FunctionEnd
!macroend
!insertmacro Shared_Functions ""
!insertmacro Shared_Functions "un."

; ---- the installer ----

; The installed copy, in the scope chosen first, else in the other: $Old_Dir, $Old_All_Users, $Old_Version. A copy
; whose uninstaller is gone counts as none.
Function Find_Installed
    StrCpy $Old_Dir ""
    ${If} $All_Users == 0
        ReadRegStr $Old_Dir HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $Old_Version HKCU "${UNINSTALL_KEY}" "DisplayVersion"
        StrCpy $Old_All_Users 0
    ${EndIf}
    ${If} $Old_Dir == ""
        ReadRegStr $Old_Dir HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $Old_Version HKLM "${UNINSTALL_KEY}" "DisplayVersion"
        StrCpy $Old_All_Users 1
    ${EndIf}
    ${If} $Old_Dir == ""
        ReadRegStr $Old_Dir HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $Old_Version HKCU "${UNINSTALL_KEY}" "DisplayVersion"
        StrCpy $Old_All_Users 0
    ${EndIf}
    ${IfNot} ${FileExists} "$Old_Dir\Uninstall.exe"
        StrCpy $Old_Dir ""
    ${EndIf}
FunctionEnd

; $INSTDIR for the scope: /D='s folder, else the installed copy's when it is of this scope, else the default.
Function Choose_Folder
    Call Set_Scope
    ${If} $Dir_Given == 1
        Return
    ${EndIf}
    ${If} $Old_Dir != ""
    ${AndIf} $Old_All_Users == $All_Users
        StrCpy $INSTDIR $Old_Dir
    ${ElseIf} $All_Users == 1
        StrCpy $INSTDIR "$PROGRAMFILES64\Quillon"
    ${Else}
        SetShellVarContext current
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Quillon"
    ${EndIf}
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "$(Text_Needs_64_Bit)" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    StrCpy $Dir_Given 0
    ${If} $INSTDIR != ""
        StrCpy $Dir_Given 1
    ${EndIf}
    ${GetParameters} $R0
    StrCpy $Scope_Given 0
    StrCpy $All_Users 1
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        StrCpy $All_Users 0
        StrCpy $Scope_Given 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $All_Users 1
        StrCpy $Scope_Given 1
    ${EndIf}
    Call Find_Installed
    ; An upgrade keeps the installed copy's scope unless told otherwise.
    ${If} $Scope_Given == 0
    ${AndIf} $Old_Dir != ""
        StrCpy $All_Users $Old_All_Users
    ${EndIf}
    ${If} $Old_Dir != ""
        ${VersionCompare} $Old_Version ${VERSION} $0
        ${If} $0 == 1
            MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(Text_Newer_Installed)" /SD IDNO IDYES downgrade
            SetErrorLevel 4
            Quit
            downgrade:
        ${EndIf}
    ${EndIf}
    ; Without the scope page, per machine is known now.
    ${If} $All_Users == 1
        ${If} ${Silent}
        ${OrIf} $Scope_Given == 1
        ${OrIf} $Old_Dir != ""
            Call Need_Administrator
        ${EndIf}
    ${EndIf}
    Call Choose_Folder
FunctionEnd

; Asked only when neither the command line nor an installed copy says.
Function Scope_Page_Show
    ${If} $Scope_Given == 1
    ${OrIf} $Old_Dir != ""
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "$(MULTIUSER_TEXT_INSTALLMODE_TITLE)" "$(MULTIUSER_TEXT_INSTALLMODE_SUBTITLE)"
    nsDialogs::Create 1018
    Pop $Scope_Page
    ${NSD_CreateLabel} 0 0 100% 40u "$(MULTIUSER_INNERTEXT_INSTALLMODE_TOP)"
    Pop $0
    ${NSD_CreateRadioButton} 10u 48u -10u 12u "$(MULTIUSER_INNERTEXT_INSTALLMODE_ALLUSERS)"
    Pop $Scope_Page_All
    ${NSD_CreateRadioButton} 10u 66u -10u 12u "$(MULTIUSER_INNERTEXT_INSTALLMODE_CURRENTUSER)"
    Pop $0
    ${If} $All_Users == 1
        ${NSD_Check} $Scope_Page_All
    ${Else}
        ${NSD_Check} $0
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function Scope_Page_Leave
    ${NSD_GetState} $Scope_Page_All $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $All_Users 1
        Call Need_Administrator
    ${Else}
        StrCpy $All_Users 0
    ${EndIf}
    Call Choose_Folder
FunctionEnd

; Started by the user who logged on, never with the rights this setup was given: an elevated setup hands it to
; Explorer, which runs as that user (the workspace is then that user's).
Function Run_As_User
    SetOutPath "$INSTDIR"
    ${If} $All_Users == 1
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\quillon.exe"'
    ${Else}
        Exec '"$INSTDIR\quillon.exe"'
    ${EndIf}
FunctionEnd

Section "Quillon"
    ; Nothing is written while the copy to be replaced, or the folder written to, is in use.
    ${If} $Old_Dir != ""
        StrCpy $0 $Old_Dir
        Call Wait_Until_Closed
    ${EndIf}
    StrCpy $0 $INSTDIR
    Call Wait_Until_Closed
    ; The installed copy goes as its uninstaller removes it (installed files only), in place too, so that no file
    ; of an older version stays behind.
    ${If} $Old_Dir != ""
        ExecWait '"$Old_Dir\Uninstall.exe" /S _?=$Old_Dir' $0
        ${If} $0 != 0
            MessageBox MB_ICONSTOP "$(Text_Old_Copy_Kept)" /SD IDOK
            SetErrorLevel 5
            Quit
        ${EndIf}
        Delete "$Old_Dir\Uninstall.exe"
        RMDir "$Old_Dir"
    ${EndIf}
    Call Set_Scope

    !include "${INSTALL_FILES}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Quillon.lnk" "$INSTDIR\quillon.exe" "" "$INSTDIR\quillon.exe" 0
    CreateShortcut "$SMPROGRAMS\$(Text_Workspace_Shortcut).lnk" "$INSTDIR\quillon.exe" "--open-workspace" \
        "$INSTDIR\quillon.exe" 0 SW_SHOWNORMAL "" "$(Text_Workspace_Shortcut_Hint)"

    Call Read_Path
    ${If} $5 == 1
        Call Path_Without_Copy
        ${If} $1 == ""
            StrCpy $1 $INSTDIR
        ${Else}
            StrCpy $1 "$1;$INSTDIR"
        ${EndIf}
        Call Write_Path
    ${Else}
        DetailPrint "$(Text_Path_Too_Long)"
        MessageBox MB_ICONINFORMATION "$(Text_Path_Too_Long)" /SD IDOK
    ${EndIf}

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Quillon"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillon.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Velmora"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${HOME_PAGE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; ---- the uninstaller ----

Function un.onInit
    SetRegView 64
    ; The scope is the one whose entry names this folder.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        StrCpy $All_Users 0
    ${Else}
        StrCpy $All_Users 1
        Call un.Need_Administrator
    ${EndIf}
    Call un.Set_Scope
FunctionEnd

; $0: a folder. $1: the first installed file still there, else "".
Function un.Files_Left
    StrCpy $1 ""
    !define /redef Installed_File "!insertmacro Left_Check"
    !include "${INSTALLED_LIST}"
FunctionEnd

; Only what the installer put there: files the user added (updaters, a workspace of their own) stay, and with
; them the folders that hold them. The entry in Add/Remove Programs goes last, and only when no installed file is
; left: a copy that is still there stays listed and can be removed again.
Section "Uninstall"
    StrCpy $0 $INSTDIR
    Call un.Wait_Until_Closed
    !include "${UNINSTALL_FILES}"
    StrCpy $0 $INSTDIR
    Call un.Files_Left
    ${If} $1 != ""
        MessageBox MB_ICONSTOP "$(Text_Files_Left)" /SD IDOK
        SetErrorLevel 6
        Quit
    ${EndIf}
    Delete "$SMPROGRAMS\Quillon.lnk"
    !insertmacro Delete_Workspace_Shortcuts
    Call un.Read_Path
    ${If} $5 == 1
        Call un.Path_Without_Copy
        ${If} $1 != $0
            Call un.Write_Path
        ${EndIf}
    ${EndIf}
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
