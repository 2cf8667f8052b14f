#!/usr/bin/env python3
"""A small HTTP/1.1 file server for the benchmarks: byte ranges (one range
per request), a fixed delay before each answer, loopback only, and a time
limit after which it stops by itself.

    range-server.py ROOT [--delay-ms 20] [--port 0] [--limit-s 1800] [--tls CERT KEY]

It prints its port on the first line of standard output, then serves ROOT.
GET /_requests answers the number of requests per path so far, one
"count<TAB>path" a line (the request for it not counted); GET /_reset sets
every count to zero. Keep-alive is honoured, so clients that reuse a
connection pay the delay but not a new connection. With --tls it speaks
HTTPS with that certificate and key (PEM files).
"""
import argparse
import os
import re
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RANGE = re.compile(r"bytes=(\d*)-(\d*)$")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--delay-ms", type=float, default=20.0)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--limit-s", type=float, default=1800.0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    delay = args.delay_ms / 1000.0
    counts = {}
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body go out in two writes: without this, the body of
        # an answer on a kept-alive connection waits for the client's
        # delayed acknowledgement (40 ms).
        disable_nagle_algorithm = True

        def log_message(self, *_):
            pass

        def answer(self, code, body=b"", headers=()):
            self.send_response(code)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def do_HEAD(self):
            self.do_GET()

        def do_GET(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path == "/_requests":
                with lock:
                    text = "".join("%d\t%s\n" % (n, p) for p, n in sorted(counts.items()))
                self.answer(200, text.encode())
                return
            if path == "/_reset":
                with lock:
                    counts.clear()
                self.answer(200)
                return
            with lock:
                counts[path] = counts.get(path, 0) + 1
            time.sleep(delay)
            full = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if not full.startswith(root + os.sep) or not os.path.isfile(full):
                self.answer(404)
                return
            size = os.path.getsize(full)
            first, last = 0, size - 1
            ranged = False
            match = RANGE.match(self.headers.get("Range", "").strip())
            if match and (match.group(1) or match.group(2)):
                ranged = True
                if match.group(1):
                    first = int(match.group(1))
                    if match.group(2):
                        last = min(int(match.group(2)), size - 1)
                else:
                    first = max(0, size - int(match.group(2)))
                if first >= size or first > last:
                    self.answer(416, headers=[("Content-Range", "bytes */%d" % size)])
                    return
            with open(full, "rb") as f:
                f.seek(first)
                body = f.read(last - first + 1) if size else b""
            headers = [("Accept-Ranges", "bytes"), ("Content-Type", "application/octet-stream")]
            if ranged:
                headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
            self.answer(206 if ranged else 200, body, headers)

    class Server(ThreadingHTTPServer):
        # Clients that hang up mid-answer (on purpose, at a 200) are normal.
        def handle_error(self, request, client_address):
            pass

    server = Server(("127.0.0.1", args.port), Handler)
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    # Stops by itself: at the time limit, or when its parent goes away.
    parent = os.getppid()
    start = time.monotonic()

    def watch():
        while time.monotonic() - start < args.limit_s and os.getppid() == parent:
            time.sleep(0.5)
        server.shutdown()

    threading.Thread(target=watch, daemon=True).start()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
