; The setup program for Windows users, made by Debian's NSIS (scripts/package-windows.sh):
; Vorla.vst3 into %CommonProgramFiles%\VST3, where every VST3 host on Windows looks; the factory
; presets into %ProgramData%\VST3 Presets\drex\Vorla, where hosts find every user's presets; the
; licences and the uninstaller into %ProgramFiles%\drex\Vorla, registered in "Apps and features".
; The script is given VERSION, STAGE (the staged files and the lists of them the packaging script
; writes: install.nsh, uninstall.nsh), SIZE_KB and OUTFILE.

; A 64-bit setup for a 64-bit plug-in: a 32-bit Windows does not start it at all.
Target amd64-unicode
SetCompressor /SOLID lzma
; The name users expect has "setup" in it, which Windows takes as an installer and asks for
; administrator rights, as this one does anyway.
!pragma warning disable 9000
; A per-machine install writes into Program Files, ProgramData and HKLM.
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Vorla"
!define PUBLISHER "drex"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} equaliser as a VST3 plug-in for every user of this computer, with its factory presets.$\r$\n$\r$\nClose your audio software first; after the install, let it scan for plug-ins again."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licence.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is in $COMMONFILES64\VST3 and its presets in $APPDATA\VST3 Presets\${PUBLISHER}\${PRODUCT}."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ; The 64-bit registry, and $APPDATA as ProgramData.
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "${PRODUCT}"
  ; An installed copy is removed first, by its own uninstaller, waiting for it: an upgrade leaves
  ; nothing of the old version behind, and a file the old one had and this one has not goes too.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installed ${PRODUCT} first"
    ; _? runs it in place and waits; it cannot then remove itself, which is done here.
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    Delete "$0\uninstall.exe"
    RMDir "$0"
    ${GetParent} "$0" $1
    RMDir "$1"
  ${EndIf}

  !include "${STAGE}\install.nsh"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Exactly the files the setup put there, then each of its folders if nothing else is left in it:
; a preset a user saved beside the factory ones stays, and so do the folders that hold it.
Section "Uninstall"
  !include "${STAGE}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${GetParent} "$INSTDIR" $0
  RMDir "$0"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
