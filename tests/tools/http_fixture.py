#!/usr/bin/env python3
"""A small HTTP server on the loopback address for the download tests.

Usage: http_fixture.py FOLDER. Serves the files of FOLDER and prints
"PORT <n>" once it listens. Special paths:
  /slow/NAME      waits 3 seconds, then sends NAME slowly (one byte a second)
  /stream/NAME    sends NAME without a length, in blocks
  /status/CODE    answers CODE with a small body
  /huge/...       answers 200 with an endless body (no length) of "x"
Stops by itself after 120 seconds."""
import http.server
import os
import sys
import threading
import time

ROOT = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=ROOT, **k)

    def log_message(self, *a):
        pass

    def _file(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        try:
            if self.path.startswith("/slow/"):
                time.sleep(3)
                data = self._file(self.path[6:])
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                for b in data:
                    self.wfile.write(bytes([b]))
                    self.wfile.flush()
                    time.sleep(1)
                return
            if self.path.startswith("/stream/"):
                data = self._file(self.path[8:])
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                for i in range(0, len(data), 4096):
                    self.wfile.write(data[i:i + 4096])
                return
            if self.path.startswith("/huge/"):
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                block = b"x" * 65536
                for _ in range(4096):  # 256 MB at most
                    self.wfile.write(block)
                return
            if self.path.startswith("/status/"):
                code = int(self.path[8:])
                body = b"" if code in (204, 304) else b"<html>error page</html>"
                self.send_response(code)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
        except (BrokenPipeError, ConnectionResetError):
            return
        except OSError:
            self.send_error(404)
            return
        super().do_GET()


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Timer(120, server.shutdown).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
