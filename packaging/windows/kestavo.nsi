; The Windows installer of Kestavo: one installation per press, each in
; <base folder>\<installation name>\Kestavo with the templates beside it, a Start-menu
; entry, an optional start at log-on and an uninstaller that removes the program files
; and nothing else (settings, logs and jobs live in the user's documents folder).
;
; Built by scripts/package-windows, which defines VERSION, STAGE (a `cmake --install` of
; the Windows build), OUTFILE, FILELIST (the Delete lines for the uninstaller) and
; FOLDERLIST (the checks of every folder below the program folders).
;
; Silent install for IT departments:
;   kestavo-<version>-setup.exe /S /NAME=Press1 [/LOGONSTART] /D=C:\Program Files\Olvar
; /D is NSIS's own option for the base folder and must come last.
;
; The program folders (<base>\<name>\Kestavo and <base>\<name>\Templates) are changed by
; administrators and the system only, whatever the base folder lets users do: the program
; loads libraries from its working folder, and whoever could replace a file there would
; run code as every user who starts Kestavo. The permission commands run, with their exit
; codes, are written to Kestavo\permissions.log.

; A 64-bit installer for the 64-bit program (and for wine64, which runs no 32-bit code).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

Name "Kestavo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Olvar"
!define MUI_ICON "running.ico"
!define MUI_UNICON "running.ico"

Var InstallationName
Var LogonStart
Var NameField
Var LogonBox

Page custom InstallationPage InstallationPageLeave
!define MUI_DIRECTORYPAGE_TEXT_TOP "Kestavo is installed in a folder named after the installation, below this base folder. Solvane's other programs for the press usually share the base folder."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Answers in $R9 why the installation name in $R8 cannot be used, or "" when it can.
; The name becomes a folder and, lower-cased, the name of the press's data folder, so it
; is one plain folder name; it must not hold "kestavo", which the program removes from its
; folder path when it derives the name.
Function CheckInstallationName
  StrCpy $R9 ""
  ${If} $R8 == ""
    StrCpy $R9 "Give the installation a name, for example Press1."
    Return
  ${EndIf}
  ${If} $R8 == "."
  ${OrIf} $R8 == ".."
    StrCpy $R9 "The installation name must be a folder name, for example Press1."
    Return
  ${EndIf}
  StrLen $R7 $R8
  StrCpy $R6 0
  ${DoWhile} $R6 < $R7
    StrCpy $R5 $R8 1 $R6
    ${If} $R5 == "\"
    ${OrIf} $R5 == "/"
    ${OrIf} $R5 == ":"
    ${OrIf} $R5 == "*"
    ${OrIf} $R5 == "?"
    ${OrIf} $R5 == '"'
    ${OrIf} $R5 == "<"
    ${OrIf} $R5 == ">"
    ${OrIf} $R5 == "|"
      StrCpy $R9 "The installation name may not hold \ / : * ? $\" < > or |."
      Return
    ${EndIf}
    StrCpy $R4 $R8 7 $R6
    ${If} $R4 == "kestavo"
      StrCpy $R9 "The installation name may not hold the word Kestavo: name the press, for example Press1."
      Return
    ${EndIf}
    IntOp $R6 $R6 + 1
  ${Loop}
FunctionEnd

; Well-known groups by number, which every language of Windows spells alike:
; Administrators, SYSTEM, Users.
!define ADMINISTRATORS "*S-1-5-32-544"
!define SYSTEM_ACCOUNT "*S-1-5-18"
!define USERS "*S-1-5-32-545"

; Answers in $R7 why the folder $R8 cannot be used as a folder of the installation, or ""
; when it can: a junction or a link in its place would lead the writing, the permissions
; or the deleting to wherever it points.
!macro LinkedFolderCheck un
Function ${un}LinkedFolderCheck
  StrCpy $R7 ""
  System::Call 'kernel32::GetFileAttributesW(w R8) i .R6'
  ${If} $R6 != -1
    IntOp $R6 $R6 & 0x400
    ${If} $R6 != 0
      StrCpy $R7 "$R8 is a junction or a link, not a folder of this installation: nothing was changed."
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro LinkedFolderCheck ""
!insertmacro LinkedFolderCheck "un."

; Ends the (un)installation, before it has changed anything, when FOLDER is a junction or a
; link.
!macro RefuseLinkedFolder un FOLDER
  StrCpy $R8 "${FOLDER}"
  Call ${un}LinkedFolderCheck
  ${If} $R7 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R7" /SD IDOK
    SetErrorLevel 2
    Abort "$R7"
  ${EndIf}
!macroend

; Runs icacls (the system's own, by its full path) with the arguments in $R8 and writes the
; command and its exit code to the permissions log ($R4, an open file). A failure ends the
; installation: a program folder that users could change is not to be used.
Function Permissions
  nsExec::Exec '"$SYSDIR\icacls.exe" $R8'
  Pop $R5
  FileWrite $R4 'icacls $R8 -> $R5$\r$\n'
  ${If} $R5 != 0
    FileClose $R4
    MessageBox MB_OK|MB_ICONSTOP "The permissions of the program folder could not be set (icacls $R8 ended with $R5)." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
FunctionEnd

; Only administrators and the system may change FOLDER and what it holds; users
; read and run. Before the files are written, so that no one slips a file in meanwhile.
!macro ProtectFolder FOLDER
  StrCpy $R8 '"${FOLDER}" /setowner ${ADMINISTRATORS} /Q'
  Call Permissions
  StrCpy $R8 '"${FOLDER}" /inheritance:r /grant:r ${ADMINISTRATORS}:(OI)(CI)F ${SYSTEM_ACCOUNT}:(OI)(CI)F ${USERS}:(OI)(CI)RX /Q'
  Call Permissions
!macroend

; After the files are written: whatever was in the folder before (a file a user put there
; under a name the installer then wrote) takes the folder's permissions and owner too.
!macro ProtectFolderContents FOLDER
  StrCpy $R8 '"${FOLDER}\*" /setowner ${ADMINISTRATORS} /T /C /Q'
  Call Permissions
  StrCpy $R8 '"${FOLDER}\*" /reset /T /C /Q'
  Call Permissions
!macroend

; Answers in $2 the window of the icon of the Kestavo running in $INSTDIR, or 0. Its title
; is "Kestavo " and the folder as the program spells it, with "/" for separators.
Function un.FindIconWindow
  StrCpy $R9 ""
  StrLen $R7 $INSTDIR
  StrCpy $R6 0
  ${DoWhile} $R6 < $R7
    StrCpy $R5 $INSTDIR 1 $R6
    ${IfThen} $R5 == "\" ${|} StrCpy $R5 "/" ${|}
    StrCpy $R9 "$R9$R5"
    IntOp $R6 $R6 + 1
  ${Loop}
  FindWindow $2 "KestavoTrayIcon" "Kestavo $R9"
  ${IfThen} $2 == 0 ${|} FindWindow $2 "KestavoTrayIcon" "Kestavo $INSTDIR" ${|}
FunctionEnd

Function .onInit
  StrCpy $InstallationName "Press1"
  StrCpy $LogonStart ${BST_UNCHECKED}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NAME=" $R1
  ${IfNot} ${Errors}
    StrCpy $InstallationName $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/LOGONSTART" $R1
  ${IfNot} ${Errors}
    StrCpy $LogonStart ${BST_CHECKED}
  ${EndIf}
  ${If} ${Silent}
    StrCpy $R8 $InstallationName
    Call CheckInstallationName
    ${If} $R9 != ""
      ; No one sees a message box in a silent install: the exit code says it.
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function InstallationPage
  !insertmacro MUI_HEADER_TEXT "Installation" "One Kestavo per press: name this one after its press."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Installation name (the press's folder, for example Press1). A second installation with another name is installed beside the first."
  Pop $0
  ${NSD_CreateText} 0 28u 50% 12u $InstallationName
  Pop $NameField
  ${NSD_CreateCheckbox} 0 50u 100% 12u "Start Kestavo when I log on"
  Pop $LogonBox
  ${NSD_SetState} $LogonBox $LogonStart
  nsDialogs::Show
FunctionEnd

Function InstallationPageLeave
  ${NSD_GetText} $NameField $R8
  Call CheckInstallationName
  ${If} $R9 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $R9
    Abort
  ${EndIf}
  StrCpy $InstallationName $R8
  ${NSD_GetState} $LogonBox $LogonStart
FunctionEnd

Section "Kestavo"
  SetShellVarContext current
  StrCpy $0 "$INSTDIR\$InstallationName"
  !insertmacro RefuseLinkedFolder "" "$0"
  !insertmacro RefuseLinkedFolder "" "$0\Kestavo"
  !insertmacro RefuseLinkedFolder "" "$0\Templates"
  !define UN ""
  !include "${FOLDERLIST}"
  !undef UN
  CreateDirectory "$0\Kestavo"
  CreateDirectory "$0\Templates"
  FileOpen $R4 "$0\Kestavo\permissions.log" w
  !insertmacro ProtectFolder "$0\Kestavo"
  !insertmacro ProtectFolder "$0\Templates"
  SetOutPath "$0\Kestavo"
  File "${STAGE}/Kestavo/*.*"
  SetOutPath "$0\Kestavo\Templates"
  File /r "${STAGE}/Kestavo/Templates/*.*"
  SetOutPath "$0\Templates"
  File /r "${STAGE}/Templates/*.*"
  !insertmacro ProtectFolderContents "$0\Kestavo"
  !insertmacro ProtectFolderContents "$0\Templates"
  FileClose $R4
  ; Some console families look for their templates below the press's data folder.
  SetOutPath "$DOCUMENTS\Olvar\$InstallationName\Templates"
  File /r "${STAGE}/Templates/*.*"

  ; The program takes its working folder for its installation folder: every shortcut
  ; starts it in its Kestavo folder (the output folder at the time of creation).
  SetOutPath "$0\Kestavo"
  CreateDirectory "$SMPROGRAMS\Kestavo"
  CreateShortCut "$SMPROGRAMS\Kestavo\Kestavo $InstallationName.lnk" "$0\Kestavo\kestavo.exe"
  CreateShortCut "$SMPROGRAMS\Kestavo\Kestavo $InstallationName (console).lnk" "$0\Kestavo\kestavo.exe" "--console"
  ${If} $LogonStart == ${BST_CHECKED}
    CreateShortCut "$SMSTARTUP\Kestavo $InstallationName.lnk" "$0\Kestavo\kestavo.exe"
  ${EndIf}

  WriteUninstaller "$0\Kestavo\uninstall.exe"
  StrCpy $1 "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestavo $InstallationName"
  WriteRegStr HKLM $1 "DisplayName" "Kestavo ($InstallationName)"
  WriteRegStr HKLM $1 "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM $1 "DisplayIcon" "$0\Kestavo\kestavo.exe"
  WriteRegStr HKLM $1 "InstallLocation" "$0"
  WriteRegStr HKLM $1 "UninstallString" '"$0\Kestavo\uninstall.exe"'
  WriteRegStr HKLM $1 "QuietUninstallString" '"$0\Kestavo\uninstall.exe" /S'
  WriteRegDWORD HKLM $1 "NoModify" 1
  WriteRegDWORD HKLM $1 "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; $INSTDIR is the installation's Kestavo folder; its parent carries the name.
  ${GetParent} "$INSTDIR" $0
  ${GetFileName} "$0" $1
  ; Only the installation's own folders: a junction or a link in place of one of them
  ; would lead the deleting elsewhere.
  !insertmacro RefuseLinkedFolder "un." "$0"
  !insertmacro RefuseLinkedFolder "un." "$INSTDIR"
  !insertmacro RefuseLinkedFolder "un." "$0\Templates"
  !define UN "un."
  !include "${FOLDERLIST}"
  !undef UN
  ; A running Kestavo holds its files: ask it to quit, as its menu's Quit would, by a
  ; message to its icon's window (the window's title names the installation folder). No
  ; program of the installation folder is run with the uninstaller's rights.
  Call un.FindIconWindow
  ${If} $2 != 0
    SendMessage $2 ${WM_COMMAND} 0x8004 0 $3 /TIMEOUT=5000
    ; The window goes when the program has quit; its files are free a moment later.
    ${For} $3 1 60
      Call un.FindIconWindow
      ${IfThen} $2 == 0 ${|} ${Break} ${|}
      Sleep 500
    ${Next}
    Sleep 2000
  ${EndIf}
  ; Only the files the installer put there: whatever else lies in these folders stays.
  !include "${FILELIST}"
  Delete "$INSTDIR\permissions.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$0"
  Delete "$SMPROGRAMS\Kestavo\Kestavo $1.lnk"
  Delete "$SMPROGRAMS\Kestavo\Kestavo $1 (console).lnk"
  RMDir "$SMPROGRAMS\Kestavo"
  Delete "$SMSTARTUP\Kestavo $1.lnk"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestavo $1"
SectionEnd
