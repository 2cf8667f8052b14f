#!/bin/sh
# Makes the TLS certificate of the tests' HTTPS server under http/ with
# openssl (Debian package openssl): self-signed for 127.0.0.1, so that a
# client that verifies certificates refuses it. Valid for 100 years.
set -e
cd "$(dirname "$0")/http"
openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout self-signed.key -out self-signed.pem 2>/dev/null
