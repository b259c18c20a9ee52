#!/usr/bin/env bash
# The Windows x64 build, cross-compiled here with mingw-w64 against the Qt for Windows in ../shared/qt-mingw/.
#
#   scripts/windows.sh          build quillon.exe, quillon-cli.exe and the tests; write
#                               dist/quillon-<version>-windows-x64.zip
#   scripts/windows.sh test     the same, signed with a throw-away test certificate unless one is given, then run
#                               the test executables under Wine (offscreen), compare quillon-cli.exe's bank.bin
#                               and bankK.bin with the Linux build's, verify every signature and install,
#                               upgrade and uninstall the installer in Wine prefixes of its own
#   scripts/windows.sh window   start quillon.exe once under Wine on Xvfb and save what the screen shows
#                               (docs/windows/quillon_under_wine.png)
#
# Everything lands in build-win/: the unpacked Qt, the build, a Wine prefix of its own and the test logs.
# Signing (Authenticode, scripts/windows/sign.sh): QUILLON_SIGN_PKCS12 names the certificate, QUILLON_SIGN_PASSWORD_FILE
# its password, QUILLON_SIGN_TIMESTAMP a time-stamping server; without them the build is not signed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
source scripts/lib/xvfb.sh
root=$PWD
mode=${1:-build}
case $mode in build | test | window) ;; *)
    echo "usage: scripts/windows.sh [build|test|window]" >&2
    exit 2
    ;;
esac
start_time=$SECONDS

# ---- what the machine needs ----
if [[ $mode == build ]]; then scripts/setup.sh windows-build; else scripts/setup.sh windows-build windows-test; fi

# ---- the test's certificate: made here, thrown away with build-win/ ----
if [[ $mode == test && -z ${QUILLON_SIGN_PKCS12:-} ]]; then
    cert=build-win/test-signing
    rm -rf "$cert"
    mkdir -p "$cert"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillon test signing/O=Quillon tests" \
        -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
        -keyout "$cert/key.pem" -out "$cert/cert.pem" 2> "$cert/openssl.log"
    openssl rand -hex 16 > "$cert/password"
    openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/test.p12" \
        -passout "file:$cert/password"
    rm -f "$cert/key.pem"
    export QUILLON_SIGN_PKCS12=$root/$cert/test.p12 QUILLON_SIGN_PASSWORD_FILE=$root/$cert/password
    signing_ca=$root/$cert/cert.pem
fi
sign=$root/scripts/windows/sign.sh

# ---- the Qt for Windows (read-only where it is kept: unpacked into the build directory) ----
out=build-win
mkdir -p "$out"
archive=${QUILLON_QT_MINGW:-$root/../shared/qt-mingw/qt6.4.2-mingw-x64.tar.xz}
qt=$root/$out/qt-mingw
if [[ ! -f $qt/.unpacked ]]; then
    [[ -f $archive ]] || { echo "windows.sh: the Qt for Windows is missing: $archive" >&2; exit 1; }
    rm -rf "$qt"
    tar -xJf "$archive" -C "$out"
    # Qt's offscreen platform on Windows takes its fonts from lib/fonts.
    mkdir -p "$qt/lib/fonts"
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$qt/lib/fonts/"
    touch "$qt/.unpacked"
fi
gcc_runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
pthread_runtime=/usr/x86_64-w64-mingw32/lib

# ---- build ----
export CCACHE_BASEDIR=$root
# The windows preset (CMakePresets.json) finds this Qt through QUILLON_QT_MINGW_PREFIX.
export QUILLON_QT_MINGW_PREFIX=$qt
build=$out/b
[[ -f $build/build.ninja ]] || configure windows
# The suites that run under Wine (test_quillon, which drives the program on an X server, does not).
core_suites=(test_UComon test_USerial_Ports_Registry test_UXml_Document test_USaveBincc test_UParGen_File
             test_USettings test_ULanguage test_UUpdate_Logic test_UVersion_Check test_UEcho_Client test_UUpdater_Run
             test_UUpdater_Lock
             test_UWorkspace test_cli test_cli_toolkit test_fuzz_replay)
window_suites=(test_UDavaroroFirmWare test_UNew_Project test_UOpenConf test_UParGen test_USoftOptions test_UAbout
               test_ULook test_UApplication test_UBoot test_USheet)
suites=("${core_suites[@]}" "${window_suites[@]}")
jobs=$(nproc)
((jobs > 2)) && jobs=2
nice cmake --build --preset windows -j "$jobs" --target quillon quillon-cli stand_in_updater ansi_stand_in_updater "${suites[@]}"

# ---- the zip ----
version=$(sed -n 's/^project(Quillon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=quillon-$version-windows-x64
stage=$out/$name
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licences"
# quillon.exe loads its network module at first use, quillon-cli.exe its sheet module for a PDF: each must lie
# beside its program.
cp "$build/app/quillon.exe" "$build/app/quillon-network.dll" "$build/cli/quillon-cli.exe" \
    "$build/cli/quillon-sheet.dll" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# The DLLs the executables and plugins load, followed through their imports; system DLLs are Windows' own.
declare -A seen=()
queue=("$stage"/*.exe "$stage"/quillon-network.dll "$stage"/quillon-sheet.dll "$stage"/platforms/*.dll
       "$stage"/styles/*.dll)
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [[ -n ${seen[$dll]:-} ]] && continue
        seen[$dll]=1
        for dir in "$qt/bin" "$gcc_runtime" "$pthread_runtime"; do
            if [[ -f $dir/$dll ]]; then
                cp "$dir/$dll" "$stage/"
                queue+=("$stage/$dll")
                break
            fi
        done
    done
done
# The runtime DLLs come with their debugging sections (libstdc++ is 23 MB with them); the program's own
# executables with their symbol tables.
x86_64-w64-mingw32-strip --strip-debug "$stage"/lib*.dll
x86_64-w64-mingw32-strip --strip-all "$stage"/*.exe
x86_64-w64-mingw32-strip --strip-unneeded "$stage/quillon-network.dll" "$stage/quillon-sheet.dll"
# Signed after stripping, which would break a signature.
"$sign" "$stage/quillon.exe" "$stage/quillon-cli.exe" "$stage/quillon-network.dll" "$stage/quillon-sheet.dll"
cp LICENSE "$stage/LICENSE.txt"
cp /usr/share/doc/qt6-base-dev/copyright "$stage/licences/Qt.txt"
cp /usr/share/common-licenses/LGPL-3 "$stage/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licences/GPL-3.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/mingw-w64-gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-winpthreads.txt"
sed "s/@VERSION@/$version/" scripts/windows/README.txt | sed 's/$/\r/' > "$stage/README.txt"
mkdir -p dist
rm -f "dist/$name.zip"
(cd "$out" && zip -q -r -X "$root/dist/$name.zip" "$name")
echo "dist/$name.zip: $(stat -c %s "dist/$name.zip") bytes, $(find "$stage" -type f | wc -l) files"

# ---- the installer (packaging/windows/quillon.nsi): the zip's files and the marker of an installed copy ----
installer_start=$SECONDS
installer=dist/$name-setup.exe
inst=$out/installer
rm -rf "$inst"
mkdir -p "$inst"
printf 'This copy of Quillon was installed. Its workspace is %%LOCALAPPDATA%%\\Quillon.\r\n' > "$inst/installed.txt"
# Every file with the folder it goes to, relative to the installation folder.
mapfile -t installed < <(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
installed+=(installed.txt)
{
    folder=none
    for file in "${installed[@]}"; do
        sub=$(dirname "$file")
        [[ $sub == . ]] && sub="" || sub="\\${sub//\//\\}"
        [[ $sub != "$folder" ]] && echo "SetOutPath \"\$INSTDIR$sub\"" && folder=$sub
        source_file=$root/$stage/$file
        [[ $file == installed.txt ]] && source_file=$root/$inst/installed.txt
        echo "File \"$source_file\""
    done
} > "$inst/install.nsh"
{
    for file in "${installed[@]}"; do echo "Delete \"\$INSTDIR\\${file//\//\\}\""; done
    # Folders deepest first; RMDir leaves a folder that still holds something.
    printf '%s\n' "${installed[@]}" | grep / | xargs -n1 dirname | sort -ru |
        while read -r sub; do echo "RMDir \"\$INSTDIR\\${sub//\//\\}\""; done
} > "$inst/uninstall.nsh"
# The same list for the checks of the installer and the uninstaller: every file, and those a running copy holds.
for file in "${installed[@]}"; do echo "\${Installed_File} \"${file//\//\\}\""; done > "$inst/installed_list.nsh"
for file in "${installed[@]}"; do
    [[ $file == *.exe || $file == *.dll ]] && echo "\${Binary_File} \"${file//\//\\}\""
done > "$inst/binary_list.nsh"
home_page=$(sed -n 's/.*Maker_Site = QStringLiteral("\(.*\)");/\1/p' ground/UGround.h)$(
    sed -n 's/.*Home_Page_Path = QStringLiteral("\(.*\)");/\1/p' ground/UGround.h)
# 2.002 is 2.2.0.0 in Windows' version numbers.
version_quad=${version%%.*}.$((10#${version#*.})).0.0
rm -f "$installer"
makensis -V2 -DVERSION="$version" -DVERSION_QUAD="$version_quad" -DOUTFILE="$root/$installer" \
    -DICON="$root/$build/quillon.ico" -DLICENSE="$root/LICENSE" -DINSTALL_FILES="$root/$inst/install.nsh" \
    -DUNINSTALL_FILES="$root/$inst/uninstall.nsh" -DINSTALLED_LIST="$root/$inst/installed_list.nsh" \
    -DBINARY_LIST="$root/$inst/binary_list.nsh" -DHOME_PAGE="$home_page" -DSIGN="$sign" \
    -DESTIMATED_SIZE="$(du -sk --apparent-size "$stage" | cut -f1)" packaging/windows/quillon.nsi
installer_seconds=$((SECONDS - installer_start))
echo "$installer: $(stat -c %s "$installer") bytes, ${#installed[@]} files, made in $installer_seconds s"
[[ $mode == build ]] && exit 0

# ---- Wine ----
wine=/usr/lib/wine/wine64
export WINEPREFIX=$root/$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Windows paths of Linux directories (drive Z: is the root); the Qt DLLs and the mingw runtime are found
# through WINEPATH, the plugins through QT_PLUGIN_PATH.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$qt/bin");$(winpath $gcc_runtime);$(winpath $pthread_runtime)"
export QT_PLUGIN_PATH=$(winpath "$qt/plugins")
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Making the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i > "$out/wineboot.log" 2>&1 || true
    /usr/lib/wine/wineserver -w
fi

if [[ $mode == window ]]; then
    # Wine's X11 driver on a virtual screen whose picture Xvfb keeps in a file (XWD).
    shot=docs/windows/quillon_under_wine.png
    work=$out/window
    rm -rf "$work"
    mkdir -p "$work/screen" docs/windows
    cp -r "$stage" "$work/program"
    start_xvfb 1024x700x24 -fbdir "$work/screen"
    # Wine's own desktop in a window draws the window's frame and caption; Xvfb has no window manager.
    (cd "$work/program" && "$wine" explorer /desktop=Quillon,1024x700 quillon.exe \
        > "$root/$work/quillon.log" 2>&1) &
    program=$!
    sleep "${QUILLON_WINDOW_WAIT:-25}"
    python3 scripts/windows/xwd_to_png.py "$work/screen/Xvfb_screen0" "$shot"
    /usr/lib/wine/wineserver -k || true
    wait "$program" || true
    stop_xvfb
    echo "$shot; the workspace the program made: $(cd "$work/program" && ls -d MASTER PROJECTS LANGUAGE Quillon.xml 2>/dev/null | tr '\n' ' ')"
    exit 0
fi

# ---- the test suites under Wine ----
logs=$out/test-logs
rm -rf "$logs"
mkdir -p "$logs"
failed=()
hung_at_exit=()
for suite in "${suites[@]}"; do
    # A suite may lie in a directory of its own (test_UVersion_Check, beside the network module).
    exe=$(find "$build/tests" -maxdepth 2 -name "$suite.exe" -print -quit)
    # Wine does not hand QT_QPA_PLATFORM on to the program: the windows' suites are told on the command line.
    platform=""
    [[ " ${window_suites[*]} " == *" $suite "* ]] && platform="-platform offscreen"
    t0=$SECONDS
    # Qt Test writes its log to a file: Wine's console output may be lost. script(1) gives the suite a terminal,
    # which Wine makes its console, as a console program started from a command prompt has one.
    set +e
    (cd "$(dirname "$exe")" && QT_QPA_PLATFORM=offscreen TZ=UTC timeout 600 script -qec \
        "$wine $(basename "$exe") $platform -o '$(winpath "$root/$logs/$suite.txt"),txt'" /dev/null \
        > "$root/$logs/$suite.console" 2>&1 < /dev/null) &
    runner=$!
    # A suite whose tests have all run but whose process then never ends (seen under Wine with test_UBoot,
    # a thread left waiting on the Wine server after its last test, not reproduced on demand) is ended a minute
    # after its log says it finished; its log's verdict stands and the hang is named.
    finished_at=0
    hung=""
    while kill -0 "$runner" 2>/dev/null; do
        if ((finished_at == 0)) && grep -q '^\*\*\*\*\*\*\*\*\* Finished testing' "$logs/$suite.txt" 2>/dev/null; then
            finished_at=$SECONDS
        fi
        if ((finished_at > 0 && SECONDS - finished_at > 60)); then
            hung=" (ended at exit: it hung after its last test)"
            pkill -f "^$(basename "$exe") " || true
            break
        fi
        sleep 1
    done
    wait "$runner"
    code=$?
    set -e
    totals=$(grep -h '^Totals:' "$logs/$suite.txt" 2>/dev/null || echo "no log")
    if [[ -n $hung && $totals == *" 0 failed,"* ]]; then
        code=0
        hung_at_exit+=("$suite")
    fi
    printf '%-30s exit %3d  %4d s  %s%s\n' "$suite" "$code" $((SECONDS - t0)) "$totals" "$hung"
    if ((code != 0)); then
        failed+=("$suite")
        grep -E '^(FAIL|XPASS)|Loc:' "$logs/$suite.txt" 2>/dev/null | head -20 || true
    fi
done

# ---- the same bank.bin and bankK.bin from quillon-cli.exe and the Linux quillon-cli ----
linux_cli=${QUILLON_LINUX_CLI:-build-test/cli/quillon-cli}
if [[ ! -x $linux_cli ]]; then
    scripts/setup.sh
    configure sanitizer
    nice cmake --build --preset sanitizer -j "$jobs" --target quillon-cli
fi
same=$out/same-output
rm -rf "$same"
compared=0
for file in tests/windows/pargen/*.xml; do
    conf=$(basename "$file" .xml)
    for side in linux windows; do
        mkdir -p "$same/$side/PROJECTS/$conf"
        cp "$file" "$same/$side/PROJECTS/$conf/ParGen.xml"
    done
    set +e
    ASAN_OPTIONS=detect_leaks=0 "$linux_cli" build "$same/linux/PROJECTS/$conf" > /dev/null 2> "$same/$conf.linux.err"
    linux_code=$?
    (cd "$same/windows" && "$wine" "$root/$build/cli/quillon-cli.exe" build "PROJECTS\\$conf" \
        > /dev/null 2> "$root/$same/$conf.windows.err")
    windows_code=$?
    set -e
    verdict=same
    if ((linux_code != windows_code)); then
        verdict="exit codes differ: Linux $linux_code, Windows $windows_code"
    else
        for bin in bank.bin bankK.bin; do
            if ! cmp -s "$same/linux/PROJECTS/$conf/bin/$bin" "$same/windows/PROJECTS/$conf/bin/$bin"; then
                verdict="$bin differs"
                break
            fi
        done
    fi
    [[ $verdict == same ]] && compared=$((compared + 1)) || failed+=("same output: $conf")
    printf 'same output  %-36s %s\n' "$conf" "$verdict"
done

# ---- the console: a name beyond ASCII as written, in a console (UTF-16) and in a file (UTF-8) ----
# script(1) gives Wine a terminal, which it makes the program's console; Wine shows that console in the
# terminal's UTF-8. quillon.exe, a window program, prints --help and --version in the console it came from.
console=$out/console
rm -rf "$console"
mkdir -p "$console/PROJECTS/Zürich-Süd"
cp tests/windows/pargen/01_new_configuration.xml "$console/PROJECTS/Zürich-Süd/ParGen.xml"
console_check() { # what, file, text it must hold
    if grep -qF -- "$3" "$2"; then echo "console      $1"; else
        echo "console      FAILED: $1 (got: $(head -c 300 "$2" | tr '\r\n' '  '))"
        failed+=("console: $1")
    fi
}
set +e
(cd "$console" && LC_ALL=C.UTF-8 script -qec "$wine '$(winpath "$root/$build/cli/quillon-cli.exe")' build 'PROJECTS\\Zürich-Süd'" \
    /dev/null > to-console.txt 2>&1 < /dev/null)
(cd "$console" && "$wine" "$root/$build/cli/quillon-cli.exe" build 'PROJECTS\Zürich-Süd' > to-file.txt 2>&1)
(cd "$console" && LC_ALL=C.UTF-8 script -qec "$wine '$(winpath "$root/$stage/quillon.exe")' --version" /dev/null \
    > window-version.txt 2>&1 < /dev/null)
(cd "$console" && "$wine" "$root/$stage/quillon.exe" --version > window-version-file.txt 2>&1)
set -e
console_check "quillon-cli.exe writes Zürich-Süd to a console" "$console/to-console.txt" 'PROJECTS\Zürich-Süd'
console_check "quillon-cli.exe writes Zürich-Süd to a file" "$console/to-file.txt" 'PROJECTS\Zürich-Süd'
console_check "quillon.exe --version in its console" "$console/window-version.txt" "quillon $version"
console_check "quillon.exe --version to a file" "$console/window-version-file.txt" "quillon $version"

/usr/lib/wine/wineserver -w || true

# ---- the executables' resources: icon, version information, manifest ----
for exe in quillon.exe quillon-cli.exe; do
    verdict=$(python3 scripts/windows/check_resources.py "$stage/$exe" "$version" "$version_quad" 2>&1) ||
        failed+=("resources of $exe")
    echo "resources    $exe: $verdict"
done

# ---- the signatures: every signed file verified against the certificate it was signed with ----
installer_test_start=$SECONDS
install_failures=()
install_check() { # what, then a command that succeeds when it holds
    local what=$1
    shift
    if "$@"; then echo "installer    $what"; else
        echo "installer    FAILED: $what"
        install_failures+=("$what")
    fi
}
# A real certificate chains to the system's authorities; the test's is its own.
ca_file=${signing_ca:-/etc/ssl/certs/ca-certificates.crt}
signature_check() { # the file, as named in the output
    if [[ -z ${QUILLON_SIGN_PKCS12:-} ]]; then
        echo "signature    $2: not signed (no certificate given)"
    elif osslsigncode verify -CAfile "$ca_file" -in "$1" > "$out/verify.log" 2>&1; then
        echo "signature    $2: verified"
    else
        echo "signature    FAILED: $2 ($(grep -m1 -iE 'fail|error' "$out/verify.log"))"
        failed+=("signature of $2")
    fi
}
for file in quillon.exe quillon-cli.exe quillon-network.dll quillon-sheet.dll; do signature_check "$stage/$file" "$file"; done
signature_check "$installer" "$(basename "$installer")"
# The installer asks for no elevation: a per-user installation needs none.
install_check "the installer's manifest asks for no elevation (asInvoker)" \
    grep -qa 'level="asInvoker"' "$installer"

# ---- the installer in a Wine prefix of its own: install, use, upgrade, move and uninstall the copy ----
export WINEPREFIX=$root/$out/wine-install
# The installed copy finds its DLLs and plugins in its own folder, nowhere else.
unset WINEPATH QT_PLUGIN_PATH QUILLON_WORKSPACE
rm -rf "$WINEPREFIX"
"$wine" wineboot -i > "$out/wineboot-install.log" 2>&1 || true
/usr/lib/wine/wineserver -w
drive=$WINEPREFIX/drive_c
program_files="$drive/Program Files/Quillon"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$start_menu/Quillon.lnk"
wine_user=$(ls "$drive/users" | grep -vx Public | head -1)
workspace=$drive/users/$wine_user/AppData/Local/Quillon
workspace_windows="C:\\users\\$wine_user\\AppData\\Local\\Quillon"
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillon]'
# A key's values as the prefix keeps them (system.reg or user.reg, written once the prefix's last program ended).
registry_key() { key=$1 awk 'index($0, ENVIRON["key"]) == 1 {on = 1; next} on && /^\[/ {on = 0} on' "$2"; }
uninstall_entry() { registry_key "$uninstall_key" "$WINEPREFIX/${1:-system}.reg"; }
machine_path() { registry_key '[System\\CurrentControlSet\\Control\\Session Manager\\Environment]' \
    "$WINEPREFIX/system.reg" | grep -i '^"path"='; }
user_path() { registry_key '[Environment]' "$WINEPREFIX/user.reg" | grep -i '^"path"=' || true; }
# Runs the installer or an uninstaller with its arguments and waits for the prefix to be idle; the exit code in
# $code. An uninstaller copies itself to a temporary folder and returns at once unless _?= names its folder.
run_setup() {
    local log=$1
    shift
    set +e
    "$wine" "$@" > "$out/$log.log" 2>&1
    code=$?
    /usr/lib/wine/wineserver -w
    set -e
}
# The installed files of a folder that are there, and those missing.
count_files() { # folder; prints "present missing"
    local present=0 file
    for file in "${installed[@]}" Uninstall.exe; do [[ -f $1/$file ]] && present=$((present + 1)); done
    echo "$present $((${#installed[@]} + 1 - present))"
}
# A shortcut's target, as Windows or Wine wrote it (UTF-16 or 8-bit).
shortcut_names() { python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); p = sys.argv[2]
sys.exit(0 if p.encode("utf-16-le") in d or p.encode("latin-1") in d else 1)' "$1" "$2"; }
# quillon-cli as a user types it in a new console, from another folder: found through PATH or not at all.
new_console_cli() { (cd "$drive" && "$wine" cmd /c "quillon-cli --version" > "$root/$out/new-console.txt" 2>&1) || true; }

installer_windows=$(winpath "$root/$installer")
run_setup installer-run "$installer_windows" /S
install_check "the silent installation ends with exit code 0 (got $code)" test "$code" -eq 0
read -r present missing < <(count_files "$program_files")
install_check "all ${#installed[@]} files and Uninstall.exe in C:\\Program Files\\Quillon ($missing missing)" \
    test "$missing" -eq 0
install_check "the installed quillon.exe is the zip's" cmp -s "$stage/quillon.exe" "$program_files/quillon.exe"
install_check "the Start-menu shortcut" test -f "$shortcut"
install_check "the Start-menu entry that opens the workspace" test -f "$start_menu/Quillon workspace.lnk"
signature_check "$program_files/Uninstall.exe" Uninstall.exe
entry=$(uninstall_entry)
for value in '"DisplayName"="Quillon"' '"DisplayVersion"="'"$version"'"' '"Publisher"="Velmora"' \
             '"DisplayIcon"="C:\\Program Files\\Quillon\\quillon.exe,0"' '"EstimatedSize"=dword:' \
             '"InstallLocation"="C:\\Program Files\\Quillon"' '"HelpLink"="http' '"URLInfoAbout"="http' \
             '"UninstallString"="\"C:\\Program Files\\Quillon\\Uninstall.exe\""' \
             '"QuietUninstallString"="\"C:\\Program Files\\Quillon\\Uninstall.exe\" /S"'; do
    install_check "uninstall entry $value" grep -qF -- "$value" <<< "$entry"
done
install_check "the machine's PATH names C:\\Program Files\\Quillon" \
    grep -qiF 'C:\\Program Files\\Quillon' <<< "$(machine_path)"
new_console_cli
install_check "quillon-cli --version in a new console, from another folder" \
    grep -qF "$version" "$out/new-console.txt"

# The window program as installed, on Xvfb (Wine hands Qt no plugin path, and the installed copy has only the
# windows platform), until it has made its workspace. While it runs, neither an upgrade nor an uninstallation
# changes anything.
start_xvfb 1024x700x24
(cd "$program_files" && timeout 120 "$wine" quillon.exe > "$root/$out/installed-quillon.log" 2>&1) &
quillon_run=$!
for _ in $(seq 90); do
    [[ -d $workspace/MASTER && -d $workspace/PROJECTS && -d $workspace/LANGUAGE ]] && break
    sleep 1
done
stamp_before=$(stat -c %Y "$program_files/quillon.exe" "$program_files/Qt6Core.dll")
set +e
"$wine" "$installer_windows" /S > "$out/installer-while-running.log" 2>&1
upgrade_code=$?
# In place (_?=, unquoted, last) the uninstaller's exit code is its own; a batch file hands the line over as written.
printf '"C:\\Program Files\\Quillon\\Uninstall.exe" /S _?=C:\\Program Files\\Quillon\r\nexit /b %%errorlevel%%\r\n' \
    > "$drive/uninstall-in-place.bat"
"$wine" cmd /c 'C:\uninstall-in-place.bat' > "$out/uninstaller-while-running.log" 2>&1
uninstall_code=$?
set -e
/usr/lib/wine/wineserver -k || true
wait "$quillon_run" || true
stop_xvfb
unset DISPLAY
/usr/lib/wine/wineserver -w || true
install_check "quillon.exe made its workspace in %LOCALAPPDATA%\\Quillon" \
    test -d "$workspace/MASTER" -a -d "$workspace/PROJECTS" -a -d "$workspace/LANGUAGE"
install_check "none in the installation folder, which Wine lets it write" test ! -e "$program_files/PROJECTS"
install_check "a silent upgrade while quillon.exe runs ends with exit code 3 (got $upgrade_code)" \
    test "$upgrade_code" -eq 3
install_check "a silent uninstallation while quillon.exe runs ends with exit code 3 (got $uninstall_code)" \
    test "$uninstall_code" -eq 3
read -r present missing < <(count_files "$program_files")
install_check "both left every file ($missing missing), quillon.exe and Qt6Core.dll as they were, and the entry" \
    test "$missing" -eq 0 -a "$(stat -c %Y "$program_files/quillon.exe" "$program_files/Qt6Core.dll")" = \
    "$stamp_before" -a -n "$(uninstall_entry)"

set +e
(cd "$program_files" && "$wine" quillon-cli.exe --version > "$root/$out/installed-cli-version.txt" 2>&1)
mkdir -p "$workspace/PROJECTS/Site"
cp tests/windows/pargen/02_ethernet_gateway.xml "$workspace/PROJECTS/Site/ParGen.xml"
(cd "$program_files" && "$wine" quillon-cli.exe build "$workspace_windows\\PROJECTS\\Site" \
    > "$root/$out/installed-cli-build.txt" 2>&1)
code=$?
# An Ethernet update with no Ethernet_Update.exe in either place is refused before any echo request.
(cd "$program_files" && "$wine" quillon-cli.exe update "$workspace_windows\\PROJECTS\\Site" --ip 127.0.0.1 \
    --option 2 > "$root/$out/installed-cli-update.txt" 2>&1)
update_code=$?
set -e
install_check "quillon-cli.exe --version names the workspace $workspace_windows" \
    grep -qiF "$workspace_windows" "$out/installed-cli-version.txt"
install_check "quillon-cli.exe build in that workspace (exit $code)" \
    test "$code" -eq 0 -a -f "$workspace/PROJECTS/Site/bin/bank.bin" -a -f "$workspace/PROJECTS/Site/bin/bankK.bin"
install_check "an update without Ethernet_Update.exe is refused before the echo check, naming both places" \
    test "$update_code" -eq 1 -a -z "$(grep -i echo "$out/installed-cli-update.txt")" -a \
    -n "$(grep -iF "workspace, $workspace_windows, and beside the program, in C:\\Program Files\\Quillon" \
          "$out/installed-cli-update.txt")"

# A newer version installed is not replaced silently.
run_setup reg-newer reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon' /v DisplayVersion \
    /d 9.999 /f
stamp_before=$(stat -c %Y "$program_files/quillon.exe")
run_setup installer-downgrade "$installer_windows" /S
install_check "over a newer version the silent installation ends with exit code 4 (got $code), nothing replaced" \
    test "$code" -eq 4 -a "$(stat -c %Y "$program_files/quillon.exe")" = "$stamp_before"
run_setup reg-back reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon' /v DisplayVersion \
    /d "$version" /f

# Installing into another folder moves the copy: one quillon.exe, one entry and one shortcut remain, all naming
# the new folder, and a file the user put beside the old quillon.exe (an updater) stays there.
other="$drive/Tools/Quillon"
echo "a stand-in updater" > "$program_files/Ser_40926_Update.exe"
run_setup installer-moved "$installer_windows" /S '/D=C:\Tools\Quillon'
install_check "the silent installation into C:\\Tools\\Quillon ends with exit code 0 (got $code)" \
    test "$code" -eq 0
read -r present missing < <(count_files "$other")
install_check "all files there ($missing missing)" test "$missing" -eq 0
install_check "the old folder holds only the user's file" \
    test "$(ls -A "$program_files")" = Ser_40926_Update.exe
entry=$(uninstall_entry)
install_check "the entry's InstallLocation names the new folder" \
    grep -qF '"InstallLocation"="C:\\Tools\\Quillon"' <<< "$entry"
install_check "the shortcut's target is the new quillon.exe" shortcut_names "$shortcut" 'C:\Tools\Quillon\quillon.exe'
install_check "one shortcut and one workspace entry in the Start menu" test "$(ls "$start_menu" | grep -ci quillon)" -eq 2
install_check "PATH names the new folder and not the old" \
    test -n "$(machine_path | grep -iF 'C:\\Tools\\Quillon')" -a -z "$(machine_path | grep -iF 'C:\\Program Files\\Quillon')"

# The silent uninstallation. A file the user put beside quillon.exe stays, and so does the folder that holds it.
echo "another stand-in updater" > "$other/Ethernet_Update.exe"
workspace_before=$(cd "$workspace" && find . -type f -exec md5sum {} + | sort)
run_setup uninstaller-run 'C:\Tools\Quillon\Uninstall.exe' /S
install_check "the silent uninstallation ends with exit code 0 (got $code)" test "$code" -eq 0
read -r present missing < <(count_files "$other")
install_check "no installed file left ($present left), the user's file kept" \
    test "$present" -eq 0 -a "$(ls -A "$other")" = Ethernet_Update.exe
install_check "the shortcuts gone" test -z "$(ls "$start_menu" | grep -i quillon)"
install_check "the uninstall entry gone" test -z "$(uninstall_entry)"
install_check "PATH without it" test -z "$(machine_path | grep -iF 'Quillon')"
new_console_cli
install_check "quillon-cli is no command in a new console any more" test -z "$(grep -F "$version" "$out/new-console.txt")"
install_check "the workspace untouched" \
    test -d "$workspace/MASTER" -a "$(cd "$workspace" && find . -type f -exec md5sum {} + | sort)" = "$workspace_before"

# For the current user only: no elevation, %LOCALAPPDATA%\Programs\Quillon, its own entry and PATH in HKCU.
user_programs=$drive/users/$wine_user/AppData/Local/Programs/Quillon
user_start_menu="$drive/users/$wine_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
run_setup installer-user "$installer_windows" /S /CurrentUser
install_check "the silent installation for the current user ends with exit code 0 (got $code)" test "$code" -eq 0
read -r present missing < <(count_files "$user_programs")
install_check "all files in %LOCALAPPDATA%\\Programs\\Quillon ($missing missing)" test "$missing" -eq 0
install_check "the entry in HKCU, none in HKLM" \
    test -n "$(uninstall_entry user | grep -F "AppData\\\\Local\\\\Programs\\\\Quillon")" -a -z "$(uninstall_entry)"
install_check "the user's Start menu" test -f "$user_start_menu/Quillon.lnk"
install_check "the user's PATH names it" test -n "$(user_path | grep -F 'Programs\\Quillon')"
new_console_cli
install_check "quillon-cli --version in a new console" grep -qF "$version" "$out/new-console.txt"
run_setup uninstaller-user "C:\\users\\$wine_user\\AppData\\Local\\Programs\\Quillon\\Uninstall.exe" /S
read -r present missing < <(count_files "$user_programs")
install_check "its uninstallation leaves no file ($present), entry, shortcut or PATH entry" \
    test "$present" -eq 0 -a -z "$(uninstall_entry user)" -a ! -e "$user_start_menu/Quillon.lnk" -a \
    -z "$(user_path | grep -F 'Quillon')"

((${#install_failures[@]})) && failed+=("installer: ${install_failures[*]}")
echo "Installer: $(stat -c %s "$installer") bytes, made in $installer_seconds s; installed, used, upgraded, moved" \
    "and uninstalled, per machine and per user, in a new Wine prefix in $((SECONDS - installer_test_start)) s"

echo "Windows: ${#suites[@]} suites and $compared of $(ls tests/windows/pargen/*.xml | wc -l) configurations" \
    "compared, in $((SECONDS - start_time)) s"
((${#hung_at_exit[@]})) && echo "Passed, then hung at exit under Wine and ended: ${hung_at_exit[*]}" >&2
if ((${#failed[@]})); then
    echo "Failed under Wine: ${failed[*]} (logs in $logs)" >&2
    exit 1
fi
