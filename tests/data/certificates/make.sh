#!/usr/bin/env bash
# Makes the TLS fixtures of the tests once; the results are kept in the repository.
#   selfsigned.*  a server certificate that signs itself: every client reports it untrusted
#   testca.*      a certificate authority of the tests' own
#   casigned.*    a server certificate issued by testca
# All name localhost and 127.0.0.1 and are valid from 2000 for a hundred years, so a machine
# whose clock is off still takes them as valid.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
touch "$work/index.txt"
cat > "$work/ca.cnf" <<CNF
[ ca ]
default_ca = fixtures
[ fixtures ]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[ anything ]
organizationName = optional
commonName = supplied
[ server ]
basicConstraints = critical,CA:FALSE
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost,IP:127.0.0.1
[ authority ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
CNF
echo 1000 > "$work/serial"
dates=(-startdate 20000101000000Z -enddate 21000101000000Z)

# name, subject, extensions, issuer key and certificate (none: signs itself)
make() {
  openssl req -new -newkey rsa:2048 -nodes -subj "$2" -keyout "$1.key" -out "$work/$1.csr"
  if [ -z "${4:-}" ]; then
    openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$1.key" -extensions "$3" \
      "${dates[@]}" -in "$work/$1.csr" -out "$work/$1.pem"
  else
    openssl ca -batch -config "$work/ca.cnf" -keyfile "$4.key" -cert "$4.crt" -extensions "$3" \
      "${dates[@]}" -in "$work/$1.csr" -out "$work/$1.pem"
  fi
  openssl x509 -in "$work/$1.pem" -out "$1.crt"
}

make selfsigned "/O=Lumora Tests/CN=localhost" server
make testca "/O=Lumora Test Authority/CN=Lumora Test CA" authority
make casigned "/O=Lumora Tests/CN=localhost" server testca
