; The installer's own texts in the languages the program ships (NSIS' language files give the rest). $1, $0,
; $Old_Dir and $Old_Version are filled in where a text is shown.

LangString Text_Needs_64_Bit ${LANG_ENGLISH} "Quillon needs 64-bit Windows."
LangString Text_Needs_64_Bit ${LANG_GERMAN} "Quillon benötigt 64-Bit-Windows."
LangString Text_Needs_64_Bit ${LANG_SPANISH} "Quillon necesita Windows de 64 bits."
LangString Text_Needs_64_Bit ${LANG_FRENCH} "Quillon nécessite Windows 64 bits."
LangString Text_Needs_64_Bit ${LANG_ITALIAN} "Quillon richiede Windows a 64 bit."

LangString Text_In_Use ${LANG_ENGLISH} "Quillon is running, or a file of it is in use:$\n$1$\n$\nClose Quillon and quillon-cli, then choose Retry."
LangString Text_In_Use ${LANG_GERMAN} "Quillon läuft, oder eine seiner Dateien wird verwendet:$\n$1$\n$\nBeenden Sie Quillon und quillon-cli und wählen Sie dann Wiederholen."
LangString Text_In_Use ${LANG_SPANISH} "Quillon se está ejecutando, o uno de sus archivos está en uso:$\n$1$\n$\nCierre Quillon y quillon-cli y elija Reintentar."
LangString Text_In_Use ${LANG_FRENCH} "Quillon est en cours d'exécution, ou l'un de ses fichiers est utilisé :$\n$1$\n$\nFermez Quillon et quillon-cli, puis choisissez Réessayer."
LangString Text_In_Use ${LANG_ITALIAN} "Quillon è in esecuzione, oppure un suo file è in uso:$\n$1$\n$\nChiudere Quillon e quillon-cli, poi scegliere Riprova."

LangString Text_Newer_Installed ${LANG_ENGLISH} "Quillon $Old_Version, newer than this version ${VERSION}, is installed in $Old_Dir.$\n$\nReplace it with version ${VERSION}?"
LangString Text_Newer_Installed ${LANG_GERMAN} "Quillon $Old_Version, neuer als diese Version ${VERSION}, ist in $Old_Dir installiert.$\n$\nDurch Version ${VERSION} ersetzen?"
LangString Text_Newer_Installed ${LANG_SPANISH} "Quillon $Old_Version, más reciente que esta versión ${VERSION}, está instalado en $Old_Dir.$\n$\n¿Sustituirlo por la versión ${VERSION}?"
LangString Text_Newer_Installed ${LANG_FRENCH} "Quillon $Old_Version, plus récent que cette version ${VERSION}, est installé dans $Old_Dir.$\n$\nLe remplacer par la version ${VERSION} ?"
LangString Text_Newer_Installed ${LANG_ITALIAN} "Quillon $Old_Version, più recente di questa versione ${VERSION}, è installato in $Old_Dir.$\n$\nSostituirlo con la versione ${VERSION}?"

LangString Text_Old_Copy_Kept ${LANG_ENGLISH} "The installed copy of Quillon in $Old_Dir could not be removed (exit code $0). Uninstall it from Add/Remove Programs, then run this setup again."
LangString Text_Old_Copy_Kept ${LANG_GERMAN} "Die installierte Kopie von Quillon in $Old_Dir konnte nicht entfernt werden (Rückgabewert $0). Deinstallieren Sie sie unter Programme hinzufügen/entfernen und starten Sie dieses Setup dann erneut."
LangString Text_Old_Copy_Kept ${LANG_SPANISH} "No se pudo quitar la copia instalada de Quillon en $Old_Dir (código de salida $0). Desinstálela desde Agregar o quitar programas y vuelva a ejecutar esta instalación."
LangString Text_Old_Copy_Kept ${LANG_FRENCH} "La copie installée de Quillon dans $Old_Dir n'a pas pu être supprimée (code de sortie $0). Désinstallez-la depuis Ajout/Suppression de programmes, puis relancez cette installation."
LangString Text_Old_Copy_Kept ${LANG_ITALIAN} "Non è stato possibile rimuovere la copia installata di Quillon in $Old_Dir (codice di uscita $0). Disinstallarla da Installazione applicazioni, poi eseguire di nuovo questa installazione."

LangString Text_Files_Left ${LANG_ENGLISH} "Not every file of Quillon could be removed, for example $1. Quillon stays in Add/Remove Programs: close what uses the file and uninstall again."
LangString Text_Files_Left ${LANG_GERMAN} "Nicht alle Dateien von Quillon konnten entfernt werden, zum Beispiel $1. Quillon bleibt unter Programme hinzufügen/entfernen: Beenden Sie, was die Datei verwendet, und deinstallieren Sie erneut."
LangString Text_Files_Left ${LANG_SPANISH} "No se pudieron quitar todos los archivos de Quillon, por ejemplo $1. Quillon sigue en Agregar o quitar programas: cierre lo que usa el archivo y vuelva a desinstalar."
LangString Text_Files_Left ${LANG_FRENCH} "Tous les fichiers de Quillon n'ont pas pu être supprimés, par exemple $1. Quillon reste dans Ajout/Suppression de programmes : fermez ce qui utilise le fichier et désinstallez à nouveau."
LangString Text_Files_Left ${LANG_ITALIAN} "Non è stato possibile rimuovere tutti i file di Quillon, per esempio $1. Quillon resta in Installazione applicazioni: chiudere ciò che usa il file e disinstallare di nuovo."

LangString Text_Needs_Administrator ${LANG_ENGLISH} "Installing Quillon for every user of this computer needs an administrator. Run this setup as an administrator, or install Quillon only for yourself."
LangString Text_Needs_Administrator ${LANG_GERMAN} "Die Installation von Quillon für alle Benutzer dieses Computers erfordert einen Administrator. Starten Sie dieses Setup als Administrator, oder installieren Sie Quillon nur für sich."
LangString Text_Needs_Administrator ${LANG_SPANISH} "Instalar Quillon para todos los usuarios de este equipo requiere un administrador. Ejecute esta instalación como administrador, o instale Quillon solo para usted."
LangString Text_Needs_Administrator ${LANG_FRENCH} "Installer Quillon pour tous les utilisateurs de cet ordinateur nécessite un administrateur. Lancez cette installation en tant qu'administrateur, ou installez Quillon pour vous seul."
LangString Text_Needs_Administrator ${LANG_ITALIAN} "Installare Quillon per tutti gli utenti di questo computer richiede un amministratore. Eseguire questa installazione come amministratore, oppure installare Quillon solo per sé."

LangString Text_Path_Too_Long ${LANG_ENGLISH} "The search path (PATH) is too long for this setup to change it: quillon-cli is not added to it. Run it as $INSTDIR\quillon-cli.exe."
LangString Text_Path_Too_Long ${LANG_GERMAN} "Der Suchpfad (PATH) ist zu lang, als dass dieses Setup ihn ändern könnte: quillon-cli wird nicht aufgenommen. Starten Sie es als $INSTDIR\quillon-cli.exe."
LangString Text_Path_Too_Long ${LANG_SPANISH} "La ruta de búsqueda (PATH) es demasiado larga para que esta instalación la cambie: quillon-cli no se añade. Ejecútelo como $INSTDIR\quillon-cli.exe."
LangString Text_Path_Too_Long ${LANG_FRENCH} "Le chemin de recherche (PATH) est trop long pour que cette installation le modifie : quillon-cli n'y est pas ajouté. Lancez-le comme $INSTDIR\quillon-cli.exe."
LangString Text_Path_Too_Long ${LANG_ITALIAN} "Il percorso di ricerca (PATH) è troppo lungo perché questa installazione lo modifichi: quillon-cli non vi è aggiunto. Eseguirlo come $INSTDIR\quillon-cli.exe."

; The Start-menu entry that opens the workspace (quillon.exe --open-workspace). The uninstaller removes it under
; each of these names: it may speak another language than the installer did.
!define Workspace_Shortcut_English "Quillon workspace"
!define Workspace_Shortcut_German "Quillon-Arbeitsbereich"
!define Workspace_Shortcut_Spanish "Espacio de trabajo de Quillon"
!define Workspace_Shortcut_French "Espace de travail de Quillon"
!define Workspace_Shortcut_Italian "Spazio di lavoro di Quillon"
LangString Text_Workspace_Shortcut ${LANG_ENGLISH} "${Workspace_Shortcut_English}"
LangString Text_Workspace_Shortcut ${LANG_GERMAN} "${Workspace_Shortcut_German}"
LangString Text_Workspace_Shortcut ${LANG_SPANISH} "${Workspace_Shortcut_Spanish}"
LangString Text_Workspace_Shortcut ${LANG_FRENCH} "${Workspace_Shortcut_French}"
LangString Text_Workspace_Shortcut ${LANG_ITALIAN} "${Workspace_Shortcut_Italian}"
!macro Delete_Workspace_Shortcuts
    Delete "$SMPROGRAMS\${Workspace_Shortcut_English}.lnk"
    Delete "$SMPROGRAMS\${Workspace_Shortcut_German}.lnk"
    Delete "$SMPROGRAMS\${Workspace_Shortcut_Spanish}.lnk"
    Delete "$SMPROGRAMS\${Workspace_Shortcut_French}.lnk"
    Delete "$SMPROGRAMS\${Workspace_Shortcut_Italian}.lnk"
!macroend

LangString Text_Workspace_Shortcut_Hint ${LANG_ENGLISH} "Open the folder of your configurations, firmware files and updaters"
LangString Text_Workspace_Shortcut_Hint ${LANG_GERMAN} "Den Ordner Ihrer Konfigurationen, Firmware-Dateien und Aktualisierungsprogramme öffnen"
LangString Text_Workspace_Shortcut_Hint ${LANG_SPANISH} "Abrir la carpeta de sus configuraciones, archivos de firmware y programas de actualización"
LangString Text_Workspace_Shortcut_Hint ${LANG_FRENCH} "Ouvrir le dossier de vos configurations, fichiers de firmware et programmes de mise à jour"
LangString Text_Workspace_Shortcut_Hint ${LANG_ITALIAN} "Aprire la cartella delle configurazioni, dei file del firmware e dei programmi di aggiornamento"
