#!/usr/bin/env bash
# Signs Windows executables in place with Authenticode (osslsigncode), when a certificate is given:
#
#   QUILLON_SIGN_PKCS12          the code-signing certificate with its private key and chain (.pfx / .p12)
#   QUILLON_SIGN_PASSWORD_FILE   a file holding its password (optional; the password never goes on a command line)
#   QUILLON_SIGN_TIMESTAMP       a time-stamping server's URL (optional; a release sets it, so that the signature
#                                outlives the certificate)
#
#   scripts/windows/sign.sh FILE...
#
# Without QUILLON_SIGN_PKCS12 it does nothing. makensis calls it for the uninstaller and the installer
# (!uninstfinalize, !finalize in packaging/windows/quillon.nsi); scripts/windows.sh for the programs.
set -euo pipefail
[[ -n ${QUILLON_SIGN_PKCS12:-} ]] || exit 0
[[ -f $QUILLON_SIGN_PKCS12 ]] || { echo "sign.sh: no certificate at $QUILLON_SIGN_PKCS12" >&2; exit 1; }
# The signature names the program and the maker's site (the program's one constant of it).
site=$(sed -n 's/.*Maker_Site = QStringLiteral("\(.*\)");/\1/p' "$(dirname "$0")/../../ground/UGround.h")
options=(-pkcs12 "$QUILLON_SIGN_PKCS12" -h sha256 -n Quillon -i "$site")
[[ -n ${QUILLON_SIGN_PASSWORD_FILE:-} ]] && options+=(-readpass "$QUILLON_SIGN_PASSWORD_FILE")
[[ -n ${QUILLON_SIGN_TIMESTAMP:-} ]] && options+=(-ts "$QUILLON_SIGN_TIMESTAMP")
for file in "$@"; do
    signed=$file.signed
    rm -f "$signed"
    if ! osslsigncode sign "${options[@]}" -in "$file" -out "$signed" > "$file.sign.log" 2>&1; then
        cat "$file.sign.log" >&2
        rm -f "$signed" "$file.sign.log"
        echo "sign.sh: $file could not be signed" >&2
        exit 1
    fi
    rm -f "$file.sign.log"
    mv -f "$signed" "$file"
done
