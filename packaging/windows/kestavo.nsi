; The Windows installer of Kestavo: one installation per press, each in
; <base folder>\<installation name>\Kestavo with the templates beside it, a Start-menu
; entry, an optional start at log-on and an uninstaller that removes the program files
; and nothing else (settings, logs and jobs live in the user's documents folder).
;
; Built by scripts/package-windows, which defines VERSION, STAGE (a `cmake --install` of
; the Windows build), OUTFILE and FILELIST (the Delete lines for the uninstaller).
;
; Silent install for IT departments:
;   kestavo-<version>-setup.exe /S /NAME=Press1 [/LOGONSTART] /D=C:\Olvar
; /D is NSIS's own option for the base folder and must come last.

; A 64-bit installer for the 64-bit program (and for wine64, which runs no 32-bit code).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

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
  SetOutPath "$0\Kestavo"
  File "${STAGE}/Kestavo/*.*"
  SetOutPath "$0\Kestavo\Templates"
  File /r "${STAGE}/Kestavo/Templates/*.*"
  SetOutPath "$0\Templates"
  File /r "${STAGE}/Templates/*.*"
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
  ; A running Kestavo holds its files: ask it to quit, as its menu's Quit would.
  ExecWait '"$INSTDIR\tray-menu.exe" --installation "$INSTDIR" quit' $2
  ${If} $2 == 0
    Sleep 3000
  ${EndIf}
  ; Only the files the installer put there: whatever else lies in these folders stays.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$0"
  Delete "$SMPROGRAMS\Kestavo\Kestavo $1.lnk"
  Delete "$SMPROGRAMS\Kestavo\Kestavo $1 (console).lnk"
  RMDir "$SMPROGRAMS\Kestavo"
  Delete "$SMSTARTUP\Kestavo $1.lnk"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestavo $1"
SectionEnd
